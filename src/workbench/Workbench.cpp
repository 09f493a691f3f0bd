/*
 * Keeps the state behind the window: the plan of the chosen part, a buffer of that part's size,
 * the cursor, the selection and the file path. Commands change this state and then tell the view
 * through Changed which areas to redraw. File commands and typed values end in Succeed or Fail,
 * which also set lastFailure_. Editing, opening a file and choosing another part are refused while
 * busy_ is set, and the last two first go through AskAboutUnsaved. For simulated sockets,
 * SimImageFor prepares image files that carry the chip's memory from one operation to the next,
 * and the destructor removes them.
 */
#include "workbench/Workbench.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

#include "chips/Catalogue.h"
#include "formats/WordOrder.h"
#include "hardware/nthard.h"
#include "program/ExitCodes.h"
#include "sim/SimConfig.h"
#include "support/RunErrors.h"
#include "support/TextParse.h"

namespace lpt::workbench {

namespace {

constexpr const char* kProgramName = "lpt-eeprom workbench";
constexpr const char* kDefaultPart = "25040";

const char* FormatName(ImageFormat format) {
  switch (format) {
    case ImageFormat::IntelHex:
      return "Intel HEX";
    case ImageFormat::SRecord:
      return "S-record";
    case ImageFormat::Binary:
      break;
  }
  return "binary";
}

// Makes a new folder under the system's temporary folder and returns its path. Throws FileError
// when sixteen random names in a row could not be created.
std::string TempFolder() {
  namespace fs = std::filesystem;
  std::random_device random;
  for (int attempt = 0; attempt < 16; ++attempt) {
    const fs::path folder =
        fs::temp_directory_path() / ("lpt-eeprom-workbench-" + std::to_string(random()));
    std::error_code error;
    // create_directory returns false both for a name that exists already and for an error, so a
    // folder left by another run is not shared: the loop tries another name.
    if (fs::create_directory(folder, error)) return folder.string();
  }
  throw FileError(FileErrorKind::IoError, fs::temp_directory_path().string());
}

}  // namespace

Workbench::Workbench(WorkbenchView& view) : view_(view), parts_(PartRows()) {
  profile_ = TimingProfiles().front();
  // An index past the end means the default part is not listed; the first row then stands in, so
  // parts_ must not be empty.
  size_t row = RowOf(parts_, {kDefaultPart, {}});
  partRow_ = row < parts_.size() ? row : 0;
  plan_ = PlanChip(parts_[partRow_].part);
  buffer_.Reset(std::vector<uint8_t>(plan_.length, kErasedByte));
}

Workbench::~Workbench() {
  // The worker has to end first: it may still be using the port and the image files that are
  // dropped below.
  Shutdown();
  if (!simFolder_.empty()) {
    // The simulated socket holds its image open until it is dropped.
    ResetPorts();
    // With an error code, a folder that cannot be removed is left behind; an exception leaving a
    // destructor would end the program.
    std::error_code error;
    std::filesystem::remove_all(simFolder_, error);
  }
}

void Workbench::Shutdown() {
  // Raised before the join, which would otherwise wait for the operation to run to its natural
  // end.
  cancel_.Raise();
  *alive_ = false;
  // Tasks that hold the old flag now read false; a new flag serves whatever is posted later.
  alive_ = std::make_shared<bool>(true);
  // A thread that never started or was already joined is not joinable, so the destructor can call
  // this again after a closing view has.
  if (worker_.joinable()) worker_.join();
  busy_ = false;
}

void Workbench::Log(const std::string& text, bool failure) {
  log_.push_back({text, failure});
  view_.Changed(kChangedLog);
}

// Records the failure before the view hears of it, then logs it and shows the box.
void Workbench::Fail(const Failure& failure) {
  lastFailure_ = failure;
  Log(failure.message, true);
  view_.ShowFailure(failure.message);
}

// Clears the last failure and returns true, so that a command can end with "return Succeed()".
bool Workbench::Succeed() {
  lastFailure_ = {};
  return true;
}

// Returns true when the part asked for is the chosen one afterwards. Choosing the current row
// again changes nothing, so its edits and undo steps stay.
bool Workbench::ChoosePart(size_t row) {
  if (busy_ || row >= parts_.size()) return false;
  if (row == partRow_) return true;
  // Asked before anything changes: staying, or a save that fails, leaves the old part and its
  // buffer whole.
  if (!AskAboutUnsaved()) return false;
  // Read before plan_ is replaced. The word order carries over between 16-bit parts only; passing
  // through a part with another word size turns it off for good.
  const bool big = plan_.bigEndianWords;
  partRow_ = row;
  plan_ = PlanChip(parts_[row].part);
  plan_.bigEndianWords = big && plan_.wordBits == 16;
  buffer_.Reset(std::vector<uint8_t>(plan_.length, kErasedByte));
  filePath_.clear();
  bus_.clear();
  cursor_ = anchor_ = 0;
  selection_ = {};
  digitsTyped_ = 0;
  view_.Changed(kChangedAll);
  return true;
}

void Workbench::SetPort(const PortSetting& port) {
  port_ = port;
  view_.Changed(kChangedState);
}

// A name that is not among TimingProfiles() leaves the current profile in place.
void Workbench::SetProfile(const std::string& profile) {
  for (const std::string& known : TimingProfiles()) {
    if (known == profile) profile_ = profile;
  }
  view_.Changed(kChangedState);
}

void Workbench::SetAdapter(const std::string& adapter) {
  adapter_ = adapter.empty() ? std::string(kDefaultAdapterName) : adapter;
  view_.Changed(kChangedState);
}

void Workbench::SetPasses(uint32_t passes) {
  // 0 becomes 1 and 20 becomes 9.
  passes_ = std::clamp(passes, uint32_t{1}, kMostPasses);
  view_.Changed(kChangedState);
}

// The buffer's bytes stay as they are: the flag lives in the plan, which loading, saving and the
// checksum text are given.
void Workbench::SetBigEndianWords(bool big) {
  plan_.bigEndianWords = big && plan_.wordBits == 16;
  view_.Changed(kChangedBuffer | kChangedState);
}

// An address past the end lands on the last byte. The anchor stays put while extending, so a
// selection can grow either way: anchor 0x20 and address 0x18 give first 0x18 and count 9, both
// ends included.
void Workbench::MoveCursor(uint32_t address, bool extend) {
  if (buffer_.size() == 0) return;
  cursor_ = std::min(address, buffer_.size() - 1);
  if (!extend) anchor_ = cursor_;
  const uint32_t first = std::min(anchor_, cursor_);
  selection_ = {first, extend ? std::max(anchor_, cursor_) - first + 1 : 0};
  // Drops a half-typed byte or word: the next digit starts again at the highest one.
  digitsTyped_ = 0;
  view_.Changed(kChangedBuffer);
}

void Workbench::Select(uint32_t first, uint32_t count) {
  if (first >= buffer_.size()) return;
  // Cut to what is left of the buffer: 10 bytes from 250 in a buffer of 256 become 6, with the
  // cursor on 255. The check above keeps the subtraction from wrapping.
  count = std::min(count, buffer_.size() - first);
  anchor_ = first;
  cursor_ = count == 0 ? first : first + count - 1;
  selection_ = {first, count};
  digitsTyped_ = 0;
  view_.Changed(kChangedBuffer);
}

// Replaces one nibble per call and leaves the rest of the byte or word as it was. On 0x3C, typing
// A gives 0xAC (shift 4), then 5 gives 0xA5 (shift 0).
bool Workbench::TypeHexDigit(char digit, bool words) {
  int value = -1;
  if (digit >= '0' && digit <= '9') value = digit - '0';
  if (digit >= 'a' && digit <= 'f') value = digit - 'a' + 10;
  if (digit >= 'A' && digit <= 'F') value = digit - 'A' + 10;
  if (value < 0 || busy_ || buffer_.size() == 0) return false;
  words = words && plan_.wordBits == 16;
  // A word starts at an even address, so a cursor on its odd byte still edits the whole word.
  const uint32_t first = words ? cursor_ & ~1u : cursor_;
  const int digits = words ? 4 : 2;
  // Chip order: a word's low byte first.
  uint32_t old = buffer_.at(first);
  if (words) old |= uint32_t{buffer_.at(first + 1)} << 8;
  // Counts down from the highest digit: 12, 8, 4, 0 for a word and 4, 0 for a byte.
  const int shift = (digits - 1 - digitsTyped_) * 4;
  const uint32_t now = (old & ~(0xFu << shift)) | (static_cast<uint32_t>(value) << shift);
  std::vector<uint8_t> bytes = {static_cast<uint8_t>(now)};
  if (words) bytes.push_back(static_cast<uint8_t>(now >> 8));
  // The digits of one byte or word are one undo step.
  buffer_.Put(first, bytes, digitsTyped_ > 0);
  // The cursor moves only after the last digit. On the final byte or word it stays, and the next
  // digit starts that one over.
  if (++digitsTyped_ == digits) {
    digitsTyped_ = 0;
    const uint32_t next = first + static_cast<uint32_t>(bytes.size());
    if (next < buffer_.size()) {
      cursor_ = anchor_ = next;
      selection_ = {cursor_, 0};
    }
  }
  view_.Changed(kChangedBuffer | kChangedState);
  return true;
}

bool Workbench::GoTo(const std::string& address) {
  const std::optional<uint64_t> at = ParseNumber(address, 0, buffer_.size() - 1);
  if (!at) {
    Fail({"address \"" + address + "\": " + NumberExpected(0, buffer_.size() - 1, true) +
              " for the " + std::string(plan_.chip.name),
          kExitUsage});
    return false;
  }
  MoveCursor(static_cast<uint32_t>(*at));
  return Succeed();
}

bool Workbench::FillSelection(const std::string& value) {
  // Parsed before the busy check, so a bad value is reported even while an operation runs.
  const std::optional<uint64_t> byte = ParseNumber(value, 0, 0xFF);
  if (!byte) {
    Fail({"fill value \"" + value + "\": " + NumberExpected(0, 0xFF), kExitUsage});
    return false;
  }
  if (busy_) return false;
  const Selection range = selection_.count > 0 ? selection_ : Selection{cursor_, 1};
  buffer_.Fill(range.first, range.count, static_cast<uint8_t>(*byte));
  view_.Changed(kChangedBuffer | kChangedState);
  return Succeed();
}

void Workbench::Undo() {
  if (busy_ || !buffer_.Undo()) return;
  // Without this the next digit would carry on in the middle of a byte whose earlier digits may
  // just have been undone.
  digitsTyped_ = 0;
  view_.Changed(kChangedBuffer | kChangedState);
}

void Workbench::Redo() {
  if (busy_ || !buffer_.Redo()) return;
  digitsTyped_ = 0;
  view_.Changed(kChangedBuffer | kChangedState);
}

bool Workbench::NextDifference() {
  const std::optional<uint32_t> next = buffer_.NextDifference(cursor_);
  if (!next) return false;
  MoveCursor(*next);
  return true;
}

ImageOptions Workbench::FileOptions() const {
  // A binary file of another size is taken as far as it goes (the rest
  // 0xFF) or cut, and the log says so; a HEX file's gaps are 0xFF.
  ImageOptions options;
  options.pad = true;
  options.truncate = true;
  return options;
}

// True means the buffer may be replaced or dropped.
bool Workbench::AskAboutUnsaved() {
  if (!buffer_.Modified()) return true;
  const std::string name =
      filePath_.empty() ? "the buffer" : std::filesystem::path(filePath_).filename().string();
  switch (view_.AskUnsaved("Save the changes to " + name + " first?")) {
    case UnsavedAnswer::Save:
      // A save that fails or is called off counts as staying, so the edits are not lost.
      return Save();
    case UnsavedAnswer::Discard:
      return true;
    case UnsavedAnswer::Stay:
      break;
  }
  return false;
}

bool Workbench::MayClose() {
  return AskAboutUnsaved();
}

bool Workbench::Open(const std::string& path) {
  if (busy_ || !AskAboutUnsaved()) return false;
  try {
    const ImageFormat format = FormatFor({}, path);
    // Loaded completely before any member changes: if this throws, the old buffer, path and cursor
    // remain.
    LoadedImage image = LoadImage(path, FileOptions(), plan_);
    std::string note;
    // Only a binary file's size on disk equals its count of data bytes, so only there can it be
    // held against the part's length.
    if (format == ImageFormat::Binary) {
      std::error_code error;
      const uintmax_t size = std::filesystem::file_size(path, error);
      // The size serves the note alone, so failing to get it does not fail the opening.
      if (!error && size < plan_.length) {
        note = "; the file is " + std::to_string(size) + " bytes, the rest is 0xFF";
      } else if (!error && size > plan_.length) {
        note = "; the file is " + std::to_string(size) + " bytes, only the first " +
               std::to_string(plan_.length) + " were taken";
      }
    }
    buffer_.Reset(std::move(image.bytes));
    filePath_ = path;
    cursor_ = anchor_ = 0;
    selection_ = {};
    digitsTyped_ = 0;
    Log("opened " + path + " (" + FormatName(format) + "): " + std::to_string(plan_.length) +
        " bytes for " + ChipLabel(plan_) + note + "; " + ChecksumText(plan_, buffer_.bytes()));
    view_.Changed(kChangedAll);
    return Succeed();
  } catch (...) {
    Fail(FailureOf(std::current_exception()));
    return false;
  }
}

bool Workbench::Save() {
  std::string path = filePath_;
  if (path.empty()) path = view_.AskSavePath();
  // No path means the person called it off: false, but no failure is logged or shown.
  if (path.empty()) return false;
  return SaveAs(path);
}

bool Workbench::SaveAs(const std::string& path) {
  try {
    CheckOutputFile(path, "file");
    SaveImage(path, FileOptions(), plan_, buffer_.bytes());
    // Only once the file is written. After an exception the buffer still counts as modified and
    // the unsaved question still comes.
    buffer_.MarkSaved();
    filePath_ = path;
    Log("saved " + path + " (" + FormatName(FormatFor({}, path)) +
        "): " + std::to_string(buffer_.size()) + " bytes; " + ChecksumText(plan_, buffer_.bytes()));
    view_.Changed(kChangedBuffer | kChangedState);
    return Succeed();
  } catch (...) {
    Fail(FailureOf(std::current_exception()));
    return false;
  }
}

// Leaves the buffer's bytes alone and only sets the marks, so it needs no question about unsaved
// edits. A short binary file is filled up with 0xFF, so the bytes past its end differ wherever the
// buffer holds something else.
bool Workbench::Compare(const std::string& path) {
  try {
    const LoadedImage image = LoadImage(path, FileOptions(), plan_);
    buffer_.SetDifferences(image.bytes);
    const uint32_t count = buffer_.DifferenceCount();
    std::string text = path + " differs from the buffer in " + std::to_string(count) + " of " +
                       std::to_string(buffer_.size()) + " bytes";
    if (count > 0) {
      // Relies on the search going on from the start of the buffer after its last byte, which
      // makes the result the lowest address that differs. The count check ensures there is one to
      // dereference.
      const uint32_t first = *buffer_.NextDifference(buffer_.size() - 1);
      text += "; first at " + HexText(first, 4);
    }
    Log(text);
    view_.Changed(kChangedBuffer | kChangedState);
    return Succeed();
  } catch (...) {
    Fail(FailureOf(std::current_exception()));
    return false;
  }
}

std::string Workbench::Title() const {
  const std::string name =
      filePath_.empty() ? "untitled" : std::filesystem::path(filePath_).filename().string();
  return name + (buffer_.Modified() ? " *" : "") + " - " + std::string(plan_.chip.name) + " - " +
         kProgramName;
}

std::string Workbench::StatusText() const {
  std::string text =
      std::to_string(buffer_.size()) + " bytes, " + ChecksumText(plan_, buffer_.bytes());
  if (const uint32_t edited = buffer_.EditedCount())
    text += ", " + std::to_string(edited) + " edited";
  if (const uint32_t differ = buffer_.DifferenceCount()) {
    text += ", " + std::to_string(differ) + " differ";
  }
  return text;
}

std::string Workbench::CursorText() const {
  if (buffer_.size() == 0) return "";
  // A selection of one byte falls through to the cursor's form, which shows the byte's value.
  if (selection_.count > 1) {
    return HexText(selection_.first, 4) + ".." +
           HexText(selection_.first + selection_.count - 1, 4) + ": " +
           std::to_string(selection_.count) + " bytes";
  }
  return HexText(cursor_, 4) + ": " + HexText(buffer_.at(cursor_), 2);
}

// Completes the text that describes a simulated socket: puts the chosen part's name in front if
// the text names no chip, and adds an image file for each socket that has none. An empty text
// becomes the part's name followed by ",image=" and a path.
std::string Workbench::SimImageFor(const std::string& simText) {
  sim::SimConfig config;
  bool namesChip = true;
  try {
    config = sim::ParseSimConfig(simText, plan_.chip.name);
    // Parsed with two different default chips: a text that names its own gives the same chip both
    // times, one that does not gives 25010 and then 93c46.
    namesChip =
        sim::ParseSimConfig(simText, "25010").chip == sim::ParseSimConfig(simText, "93c46").chip;
  } catch (const UsageError&) {
    return simText;  // the session says what is wrong with it
  }
  // A text without a chip simulates the chosen part; detect, which has no
  // part, is told it by name.
  std::string text = simText;
  if (!namesChip) text = std::string(plan_.chip.name) + (simText.empty() ? "" : "," + simText);
  // Each session builds its simulated chip afresh: an image file of the
  // workbench's own keeps the chip's memory from one operation to the next.
  const std::optional<ChipInfo> chip = FindChip(config.chip);
  if (!chip) return text;
  // A gang board's other sockets keep theirs alike (image2=, ...).
  std::size_t sockets = 1;
  try {
    // The text's own adapter goes before the workbench's. If loading fails, the count stays at 1.
    sockets = config.adapter ? config.adapter->sockets() : LoadAdapter(adapter_).sockets();
  } catch (const std::exception&) {
    // A profile with a mistake is named when the operation starts.
  }
  for (std::size_t n = 1; n <= sockets; ++n) {
    // The first socket's key is plain "image", the second's "image2".
    const std::string suffix = n == 1 ? "" : std::to_string(n);
    const bool given = n == 1 ? !config.image.empty()
                              : std::any_of(config.socketKeys.begin(), config.socketKeys.end(),
                                            [n](const sim::SimConfig::SocketKey& key) {
                                              return key.socket == n && key.key == "image";
                                            });
    // An image the person named is used as it is.
    if (given) continue;
    if (simFolder_.empty()) simFolder_ = TempFolder();
    const std::filesystem::path image =
        std::filesystem::path(simFolder_) / (std::string(chip->name) + suffix + ".bin");
    // Only a missing file is written, as a blank chip; an existing one holds what earlier
    // operations left. Files are named by chip, so returning to a part finds its memory again.
    if (!std::filesystem::exists(image)) {
      std::ofstream file(image, std::ios::binary);
      const std::vector<char> blank(chip->sizeBytes, static_cast<char>(kErasedByte));
      file.write(blank.data(), static_cast<std::streamsize>(blank.size()));
    }
    text += ",image" + suffix + "=" + image.string();
  }
  return text;
}

}  // namespace lpt::workbench
