/*
 * Keeps an editable byte image with undo and redo, plus two mark arrays that stay as long as the
 * image. Put records the old bytes, new bytes and old edit marks of a range as one history step;
 * Undo and Redo replay those steps by moving done_, the number of steps in effect. Each state of
 * the buffer gets a number from nextState_, and comparing the current number with the saved one
 * tells whether there are unsaved edits.
 */
#include "workbench/ImageBuffer.h"

#include <algorithm>
#include <utility>

namespace lpt::workbench {

void ImageBuffer::Reset(std::vector<uint8_t> bytes) {
  bytes_ = std::move(bytes);
  edited_.assign(bytes_.size(), false);
  differs_.assign(bytes_.size(), false);
  history_.clear();
  done_ = 0;
  // The base state is what CurrentState gives with no edits in effect, so undoing back to here
  // counts as saved again.
  baseState_ = savedState_ = nextState_++;
}

void ImageBuffer::Put(uint32_t first, std::vector<uint8_t> bytes, bool merge) {
  if (first >= size()) return;
  // The check above keeps this subtraction from wrapping. With 8 bytes held, 4 bytes put at 6 are
  // cut to 2.
  bytes.resize(std::min<size_t>(bytes.size(), size() - first));
  const auto count = static_cast<uint32_t>(bytes.size());
  // Merging needs the newest step to be in effect; after an undo, history_.back() is a step that
  // is not.
  if (merge && done_ > 0 && done_ == history_.size()) {
    Edit& last = history_.back();
    if (last.first == first && last.after.size() == count) {
      last.after = std::move(bytes);
      // A new number, since a save may have recorded the old one. The step's before bytes stay, so
      // one undo reverts both changes.
      last.state = nextState_++;
      Apply(first, last.after);
      std::fill(edited_.begin() + first, edited_.begin() + first + count, true);
      return;
    }
  }
  Edit edit;
  edit.first = first;
  edit.before.assign(bytes_.begin() + first, bytes_.begin() + first + count);
  edit.after = std::move(bytes);
  // Leaving before the history is cut keeps the undone steps available to Redo.
  if (edit.before == edit.after) return;
  edit.editedBefore.assign(edited_.begin() + first, edited_.begin() + first + count);
  edit.state = nextState_++;
  // A new edit after undos drops the steps that were undone.
  history_.resize(done_);
  history_.push_back(std::move(edit));
  ++done_;
  // edit has been moved from, so the bytes are taken from the history.
  Apply(first, history_.back().after);
  std::fill(edited_.begin() + first, edited_.begin() + first + count, true);
}

void ImageBuffer::Fill(uint32_t first, uint32_t count, uint8_t value) {
  if (first >= size()) return;
  Put(first, std::vector<uint8_t>(std::min(count, size() - first), value));
}

void ImageBuffer::Apply(uint32_t first, const std::vector<uint8_t>& bytes) {
  std::copy(bytes.begin(), bytes.end(), bytes_.begin() + first);
}

bool ImageBuffer::Undo() {
  if (!CanUndo()) return false;
  const Edit& edit = history_[--done_];
  Apply(edit.first, edit.before);
  // Restores the earlier marks instead of clearing them, as a byte may have been marked by an
  // earlier step too.
  std::copy(edit.editedBefore.begin(), edit.editedBefore.end(), edited_.begin() + edit.first);
  return true;
}

bool ImageBuffer::Redo() {
  if (!CanRedo()) return false;
  const Edit& edit = history_[done_++];
  Apply(edit.first, edit.after);
  std::fill(edited_.begin() + edit.first, edited_.begin() + edit.first + edit.after.size(), true);
  return true;
}

uint32_t ImageBuffer::EditedCount() const {
  return static_cast<uint32_t>(std::count(edited_.begin(), edited_.end(), true));
}

void ImageBuffer::MarkWritten() {
  edited_.assign(bytes_.size(), false);
}

void ImageBuffer::MarkSaved() {
  savedState_ = CurrentState();
  MarkWritten();
}

void ImageBuffer::SetDifferences(const std::vector<uint8_t>& other) {
  differs_.assign(bytes_.size(), false);
  const size_t common = std::min(other.size(), bytes_.size());
  for (size_t i = 0; i < common; ++i) differs_[i] = bytes_[i] != other[i];
}

void ImageBuffer::ClearDifferences() {
  differs_.assign(bytes_.size(), false);
}

void ImageBuffer::MarkDifferences(const std::vector<uint32_t>& addresses) {
  ClearDifferences();
  for (uint32_t address : addresses) {
    if (address < differs_.size()) differs_[address] = true;
  }
}

uint32_t ImageBuffer::DifferenceCount() const {
  return static_cast<uint32_t>(std::count(differs_.begin(), differs_.end(), true));
}

std::optional<uint32_t> ImageBuffer::NextDifference(uint32_t address) const {
  const uint32_t n = size();
  // The last step comes back to address itself, so a lone difference is found again. With 8 bytes,
  // address 6 and a difference at 2, step 4 gives 10 % 8 = 2. An empty buffer never reaches the
  // modulo.
  for (uint32_t step = 1; step <= n; ++step) {
    const uint32_t at = (address + step) % n;
    if (differs_[at]) return at;
  }
  return std::nullopt;
}

}  // namespace lpt::workbench
