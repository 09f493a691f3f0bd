#pragma once
// The workbench presenter: the buffer of the chosen part, its edits, the
// selection, the files, and the chip operations, which run on a worker
// thread that owns the port while they last. Toolkit-neutral: a view draws
// this state, forwards the person's actions and runs what the presenter
// posts back to its thread. Every method is for the view's thread, except
// Cancel, which any thread may call.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "chips/Adapter.h"
#include "formats/ImageFile.h"
#include "session/Cancel.h"
#include "session/ChipPlan.h"
#include "workbench/BusPane.h"
#include "workbench/Failure.h"
#include "workbench/ImageBuffer.h"
#include "workbench/PartRows.h"
#include "workbench/PortSetting.h"
#include "workbench/WorkbenchView.h"

namespace lpt {
struct SessionOptions;
class SessionUi;
}  // namespace lpt

namespace lpt::workbench {

// Detect reads only: it tells what the socket holds and, where it names a
// part, chooses that part.
enum class Operation { Read, Write, Verify, Erase, Detect };
const char* OperationName(Operation operation);  // "read"

struct ProgressState {
  std::string what;  // "write", "verify" (the read-back after a write)
  uint64_t done = 0, total = 0;
  double seconds = 0;
};
// "4096 of 8192 bytes, 2.0 KB/s, 2 s left"
std::string ProgressText(const ProgressState& progress);

struct LogLine {
  std::string text;
  bool failure = false;
};

// A byte range of the buffer; count 0 is none.
struct Selection {
  uint32_t first = 0, count = 0;
};

// The timing profiles the chip operations offer.
std::vector<std::string> TimingProfiles();

class Workbench {
 public:
  explicit Workbench(WorkbenchView& view);
  // Cancels a running operation and waits for the worker.
  ~Workbench();
  // Cancels a running operation and waits for the worker; what it would
  // have posted is dropped. For a view that is closing.
  void Shutdown();
  Workbench(const Workbench&) = delete;
  Workbench& operator=(const Workbench&) = delete;

  // The part, the port and the profile.
  const std::vector<PartRow>& parts() const { return parts_; }
  size_t partRow() const { return partRow_; }
  // A buffer of the new part's size, all 0xFF; asks first about unsaved
  // edits (false: staying with the old part).
  bool ChoosePart(size_t row);
  const ChipPlan& plan() const { return plan_; }
  void SetPort(const PortSetting& port);
  const PortSetting& port() const { return port_; }
  void SetProfile(const std::string& profile);
  const std::string& profile() const { return profile_; }
  // The cable or socket: a built-in adapter's name or a profile file's
  // path; empty or unknown is checked when an operation starts.
  void SetAdapter(const std::string& adapter);
  const std::string& adapter() const { return adapter_; }
  // How many times a read reads the chip (1 to kMostPasses): with more than
  // one, passes that disagree are a failure, the buffer holds their bitwise
  // majority and the unstable bytes are marked as differing.
  void SetPasses(uint32_t passes);
  uint32_t passes() const { return passes_; }
  static constexpr uint32_t kMostPasses = 9;
  // 16-bit 93xx: how files hold each word (false: low byte first).
  void SetBigEndianWords(bool big);
  bool bigEndianWords() const { return plan_.bigEndianWords; }

  // The buffer and its editing.
  const ImageBuffer& buffer() const { return buffer_; }
  uint32_t cursor() const { return cursor_; }
  // extend: the selection runs from where it began to address.
  void MoveCursor(uint32_t address, bool extend = false);
  const Selection& selection() const { return selection_; }
  void Select(uint32_t first, uint32_t count);
  // A hex digit typed on the cursor's byte: the first sets the high nibble,
  // the second the low one and moves to the next byte; both are one undo
  // step. words (16-bit parts): four digits make the cursor's word, high
  // digit first. False for another key.
  bool TypeHexDigit(char digit, bool words = false);
  // "0x1A0" or "416": moves the cursor there; a bad address is logged and boxed.
  bool GoTo(const std::string& address);
  // Fills the selection (or, without one, the cursor's byte) with a byte
  // value, "0xA5" or "165".
  bool FillSelection(const std::string& value);
  void Undo();
  void Redo();
  // Moves the cursor to the next byte that differs; false when none does.
  bool NextDifference();

  // Files: the format from the extension (.hex .ihx .ihex Intel HEX,
  // .s19 .srec ... S-records, else binary).
  bool Open(const std::string& path);  // asks about unsaved edits first
  bool Save();                         // to the file, or where the view says
  bool SaveAs(const std::string& path);
  // Marks the bytes where a file differs from the buffer.
  bool Compare(const std::string& path);
  const std::string& filePath() const { return filePath_; }
  // The unsaved-edit prompt before the window closes: true to close.
  bool MayClose();
  // "chip.bin * - 25640 - lpt-eeprom workbench"
  std::string Title() const;
  // "8192 bytes, CRC-32 0x1C291CA3"
  std::string StatusText() const;
  // "0x01F3: 0xA5", or with a selection "0x0020..0x0027: 8 bytes"
  std::string CursorText() const;

  // Operations on the chip, one at a time, on the worker thread. Start
  // asks about unsaved edits before a read replaces them.
  bool Busy() const { return busy_; }
  bool Start(Operation operation);
  // Raises the cancel flag: the operation stops between chunks and the
  // session powers the socket down. Any thread.
  void Cancel() { cancel_.Raise(); }
  ProgressState progress() const;
  const std::vector<LogLine>& log() const { return log_; }
  const std::vector<BusRow>& bus() const { return bus_; }
  // The Bus pane keeps the frames of parts up to this size: a larger part's
  // trace would hold hundreds of megabytes.
  static constexpr uint32_t kBusTraceMaxBytes = 8192;
  // The failure of the last operation or file command (exit code 0: none).
  const Failure& lastFailure() const { return lastFailure_; }

 private:
  struct Job;
  struct Outcome;
  class WorkerProgress;
  static void Run(Job& job, WorkerProgress& progress, const CancelFlag& cancel, Outcome& outcome);
  static void RunGang(Job& job, const SessionOptions& options, const std::string& change,
                      SessionUi& ui, WorkerProgress& progress, const CancelFlag& cancel,
                      Outcome& outcome);
  void Finish(Job& job, Outcome& outcome);
  std::optional<Failure> FinishGang(Job& job, Outcome& outcome, const std::string& took);
  void Log(const std::string& text, bool failure = false);
  void Fail(const Failure& failure);
  bool Succeed();
  bool AskAboutUnsaved();
  ImageOptions FileOptions() const;
  std::string SimImageFor(const std::string& simText);

  WorkbenchView& view_;
  std::vector<PartRow> parts_;
  size_t partRow_ = 0;
  ChipPlan plan_;
  PortSetting port_;
  std::string profile_;
  std::string adapter_{kDefaultAdapterName};
  uint32_t passes_ = 1;
  ImageBuffer buffer_;
  uint32_t cursor_ = 0, anchor_ = 0;
  int digitsTyped_ = 0;  // of the byte or word under the cursor
  Selection selection_;
  std::string filePath_;
  std::vector<LogLine> log_;
  std::vector<BusRow> bus_;
  Failure lastFailure_;
  std::string simFolder_;  // images that keep a simulated chip's memory between operations

  bool busy_ = false;
  CancelFlag cancel_;
  std::thread worker_;
  std::shared_ptr<WorkerProgress> progress_;
  // Posted tasks check it: they may run after the presenter has gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace lpt::workbench
