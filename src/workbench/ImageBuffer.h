#pragma once
// The workbench's copy of a chip's memory: the bytes (the part's size
// exactly, in chip order), the edit history, which bytes were edited since
// the last write or save, and which differ from the chip or a compared file.
#include <cstdint>
#include <optional>
#include <vector>

namespace lpt::workbench {

class ImageBuffer {
 public:
  // New contents (a read, an opened file, another part): the history and
  // the marks start again, and the buffer counts as saved.
  void Reset(std::vector<uint8_t> bytes);

  uint32_t size() const { return static_cast<uint32_t>(bytes_.size()); }
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  uint8_t at(uint32_t address) const { return bytes_[address]; }

  // One undo step each. Bytes past the end are left out; an edit that
  // changes nothing is no step.
  // merge: a change of the same bytes that the last step changed joins
  // that step (the second hex digit typed on a byte).
  void Put(uint32_t first, std::vector<uint8_t> bytes, bool merge = false);
  void Set(uint32_t address, uint8_t value, bool merge = false) { Put(address, {value}, merge); }
  void Fill(uint32_t first, uint32_t count, uint8_t value);
  bool Undo();
  bool Redo();
  bool CanUndo() const { return done_ > 0; }
  bool CanRedo() const { return done_ < history_.size(); }

  // Edited since the last write or save.
  bool Edited(uint32_t address) const { return edited_[address]; }
  uint32_t EditedCount() const;
  // The chip or a file holds the buffer now: the marks go, the history stays.
  void MarkWritten();
  // Unsaved edits: the buffer is not what was last opened, read or saved.
  bool Modified() const { return CurrentState() != savedState_; }
  void MarkSaved();

  // Bytes where other differs (a verify's read-back, a compared file);
  // other shorter than the buffer leaves the rest unmarked.
  void SetDifferences(const std::vector<uint8_t>& other);
  void ClearDifferences();
  // Marks these bytes alone (the unstable bytes of a read in passes).
  void MarkDifferences(const std::vector<uint32_t>& addresses);
  bool Differs(uint32_t address) const { return differs_[address]; }
  uint32_t DifferenceCount() const;
  // The first difference after address, wrapping round; nullopt without any.
  std::optional<uint32_t> NextDifference(uint32_t address) const;

 private:
  struct Edit {
    uint32_t first = 0;
    std::vector<uint8_t> before, after;
    std::vector<bool> editedBefore;
    uint64_t state = 0;  // identifies the buffer once this edit is done
  };
  void Apply(uint32_t first, const std::vector<uint8_t>& bytes);
  uint64_t CurrentState() const { return done_ == 0 ? baseState_ : history_[done_ - 1].state; }

  std::vector<uint8_t> bytes_;
  std::vector<bool> edited_, differs_;
  std::vector<Edit> history_;
  size_t done_ = 0;  // edits of history_ in effect
  uint64_t nextState_ = 1, baseState_ = 0, savedState_ = 0;
};

}  // namespace lpt::workbench
