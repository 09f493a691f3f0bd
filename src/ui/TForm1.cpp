#include "ui/TForm1.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "hardware/TimeSource.h"
#include "hardware/hard.h"
#include "protocols/lib93.h"
#include "support/BinaryFile.h"
#include "support/DumpText.h"
#include "support/RunErrors.h"
#include "support/StrUnit.h"
#include "ui/main.h"

namespace lpt {

namespace {

// SPI commands: chip addresses 0..255 in a zeroed buffer of twice that.
constexpr int32_t kSpiChipBytes = 256;
constexpr size_t kSpiBufferBytes = 512;
constexpr const char* kSpiDumpFile = "codeddata9.bin";
constexpr uint32_t kStatusBase = 2;
constexpr int32_t kStatusDigits = 8;
constexpr const char* kVerifyOkText = "OK";
constexpr const char* kVerifyFailedText = "Ошибка";

// Microwire commands: a buffer of 4096 words, of which a whole-chip command
// fills MwWordCount.
constexpr size_t kMwBufferBytes = 4096 * 2;
// The chip is left deselected this long before anything is sent.
constexpr uint32_t kMwDeselectPauseMs = 100;
constexpr const char* kMwDumpFile = "data93r.bin";
constexpr const char* kMwInputFile = "data2.bin";
constexpr size_t kMwInputRecordBytes = 2;
constexpr int32_t kEditRadix = 16;

// Dump utilities.
constexpr const char* kQuintCodeFile = "data.bin";
constexpr size_t kDumpFileBytes = 256;
constexpr size_t kQuintCodeShownBytes = 18;
constexpr const char* kMergeHeadFile = "uncoded8.bin";
constexpr const char* kMergeTailFile = "uncoded.bin";
constexpr const char* kMergeOutFile = "modif3.bin";
constexpr size_t kMergeHeadBytes = 32;

// Memo1's lines end as the Windows edit control wants them.
constexpr const char* kMemoLineBreak = "\r\n";

Control Make(ControlId id, const char* name, ControlKind kind, int left, int top, int width,
             int height, const char* text, bool enabled, bool visible, int tabOrder) {
  Control control{};
  control.id = id;
  control.name = name;
  control.kind = kind;
  control.left = left;
  control.top = top;
  control.width = width;
  control.height = height;
  control.text = text;
  control.enabled = enabled;
  control.visible = visible;
  control.tabOrder = tabOrder;
  control.ownFont = kind == ControlKind::Memo;
  control.autoSize = kind == ControlKind::Label;
  control.verticalScrollBar = kind == ControlKind::Memo;
  return control;
}

using Handler = void (TForm1::*)();

struct ClickBinding {
  ControlId id;
  Handler handler;
};

// The buttons' click handlers; the label, the edit box and the memo take no
// clicks.
constexpr ClickBinding kClickHandlers[] = {
    {ControlId::Button1, &TForm1::Button1Click}, {ControlId::Button2, &TForm1::Button2Click},
    {ControlId::Button3, &TForm1::Button3Click}, {ControlId::Button4, &TForm1::Button4Click},
    {ControlId::Button5, &TForm1::Button5Click}, {ControlId::Button6, &TForm1::Button6Click},
    {ControlId::Button7, &TForm1::Button7Click}, {ControlId::Button8, &TForm1::Button8Click},
    {ControlId::Button9, &TForm1::Button9Click},
};

Handler ClickHandlerFor(ControlId id) {
  for (const ClickBinding& binding : kClickHandlers) {
    if (binding.id == id) return binding.handler;
  }
  return nullptr;
}

}  // namespace

TForm1::TForm1()
    : controls_{{
          Make(ControlId::Button1, "Button1", ControlKind::PushButton, 4, 8, 141, 25,
               "М/с установлена", true, true, 0),
          Make(ControlId::Button2, "Button2", ControlKind::PushButton, 8, 48, 105, 25,
               "Чтение в data2.bin", false, true, 1),
          Make(ControlId::Label1, "Label1", ControlKind::Label, 184, 12, 32, 13, "Label1", true,
               true, kNoTabStop),
          Make(ControlId::Button3, "Button3", ControlKind::PushButton, 128, 48, 101, 25,
               "Запись из data.bin", false, true, 2),
          Make(ControlId::Button4, "Button4", ControlKind::PushButton, 4, 140, 93, 25,
               "Чтение 93 в data93r.bin", false, false, 3),
          Make(ControlId::Button5, "Button5", ControlKind::PushButton, 104, 140, 117, 25,
               "Запись 93 из data93w.bin", false, false, 4),
          Make(ControlId::Edit1, "Edit1", ControlKind::Edit, 188, 92, 37, 21, "55", true, false, 5),
          Make(ControlId::Button6, "Button6", ControlKind::PushButton, 8, 92, 69, 21, "Button6",
               true, false, 6),
          Make(ControlId::Memo1, "Memo1", ControlKind::Memo, 240, 4, 409, 173, "Memo1", true, true,
               7),
          Make(ControlId::Button7, "Button7", ControlKind::PushButton, 92, 92, 69, 21, "Button7",
               true, false, 8),
          Make(ControlId::Button8, "Button8", ControlKind::PushButton, 8, 176, 75, 25, "Код квинта",
               true, false, 9),
          Make(ControlId::Button9, "Button9", ControlKind::PushButton, 200, 184, 45, 17, "КС", true,
               false, 10),
      }} {}

void TForm1::SetText(ControlId id, std::string text) {
  Control& control = mutableControl(id);
  control.text = std::move(text);
  ++control.revision;
}

void TForm1::SetEnabled(ControlId id, bool enabled) {
  Control& control = mutableControl(id);
  control.enabled = enabled;
  ++control.revision;
}

void TForm1::TextEdited(ControlId id, std::string text) {
  mutableControl(id).text = std::move(text);
}

bool TForm1::Click(ControlId id) {
  const Control& target = control(id);
  const Handler handler = ClickHandlerFor(id);
  if (handler == nullptr || !target.enabled || !target.visible) return false;
  (this->*handler)();
  return true;
}

// Showing or hiding the window always switches the socket off, even when it
// is off already.
void TForm1::FormShow() {
  // The SPI buttons go back to their start-up state: the socket is off from
  // here on, and a read of it (its data line floats high) would store 0xFF
  // bytes as a good dump. They grey first, so that they do even when
  // switching off fails; "М/с установлена" enables them again.
  SetEnabled(ControlId::Button2, false);
  SetEnabled(ControlId::Button3, false);
  PowerOff();
}
void TForm1::FormHide() {
  PowerOff();
}

void TForm1::Button1Click() {
  PowerOn();
  SetEnabled(ControlId::Button2, true);
  SetEnabled(ControlId::Button3, true);
}

void TForm1::Button2Click() {
  FileOpenMode = OpenMode::ReadOnly;
  const uint8_t status = SpiReadStatus();
  SetText(ControlId::Label1, IntToBase(status, kStatusBase, kStatusDigits));
  std::vector<uint8_t> buffer(kSpiBufferBytes, 0);
  SpiRead(buffer.data(), 0, kSpiChipBytes);
  WriteFileAtomically(kSpiDumpFile, buffer);
}

void TForm1::Button3Click() {
  FileOpenMode = OpenMode::ReadOnly;
  std::vector<uint8_t> buffer(kSpiBufferBytes, 0);
  // The whole image is in hand before any line changes.
  const std::vector<uint8_t> image = ReadFileBytes(ContentPath, kSpiChipBytes, FileOpenMode);
  std::copy(image.begin(), image.end(), buffer.begin());

  SetAuxLine(true);  // releases write protection
  SpiWriteStatus(0);
  // This enable and the status read after it change nothing the chip ends up
  // holding: the WRSR cycle has cleared WEL, and SpiWriteVerify sends its own
  // WREN before every byte. They keep the write's fixed bus sequence (WREN,
  // WRSR 0, WREN, RDSR, then the bytes). On a trace the RDSR's answer shows
  // whether the chip took the enable (WEL, bit 1); the command has no use
  // for it.
  SpiWriteEnable();
  SpiReadStatus();
  const bool ok = SpiWriteVerify(buffer.data(), 0, kSpiChipBytes);
  SetText(ControlId::Label1, ok ? kVerifyOkText : kVerifyFailedText);
  SpiWriteDisable();
  SetAuxLine(false);
  const uint8_t status = SpiReadStatus();
  if (ok) SetText(ControlId::Label1, IntToBase(status, kStatusBase, kStatusDigits));
}

void TForm1::Button4Click() {
  SetMicrowireGeometry();
  SetSelect(false);
  Sleep(kMwDeselectPauseMs);
  SetAuxLine(MwWordBits == 16);  // ORG high: 16-bit words
  MwEraseWriteDisable();
  std::vector<uint8_t> buffer(kMwBufferBytes, 0);
  MwRead(0, MwWordCount, buffer.data());
  const size_t recordBytes = static_cast<size_t>((MwWordBits + 2) / 8);
  WriteFileAtomically(kMwDumpFile, buffer.data(), static_cast<size_t>(MwWordCount) * recordBytes);
}

int32_t TForm1::EditValue() const {
  const uint32_t value = BaseToInt(control(ControlId::Edit1).text, kEditRadix);
  if (value > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) {
    throw RangeError("Edit1 value 0x" + IntToBase(value, kEditRadix, 0) +
                     " is above the largest fill value 0x7FFFFFFF");
  }
  return static_cast<int32_t>(value);
}

void TForm1::Button5Click() {
  SetSelect(false);
  Sleep(kMwDeselectPauseMs);
  SetMicrowireGeometry();
  FileOpenMode = OpenMode::ReadOnly;
  // Loaded and then left alone: every word gets the edit box value.
  [[maybe_unused]] const std::vector<uint8_t> words = ReadFileBytes(
      kMwInputFile, static_cast<size_t>(MwWordCount) * kMwInputRecordBytes, FileOpenMode);
  // The value is checked before the chip is touched, so a bad one leaves
  // the chip neither enabled nor erased.
  const int32_t value = EditValue();
  SetAuxLine(MwWordBits == 16);
  // One EWEN would do: the chip stays enabled until EWDS or power-off. The
  // second changes nothing on the chip and keeps the fill's fixed bus
  // sequence: EWEN, EWEN, ERAL, WRAL.
  MwEraseWriteEnable();
  MwEraseWriteEnable();
  MwEraseAll();
  MwWriteAll(static_cast<uint32_t>(value));
}

void TForm1::Button6Click() {
  SetText(ControlId::Memo1, ByteTableText(kMemoLineBreak));
}

void TForm1::Button7Click() {}

void TForm1::Button8Click() {
  const std::vector<uint8_t> bytes = ReadFileBytes(kQuintCodeFile, kDumpFileBytes, FileOpenMode);
  // One line of entries with no break after it.
  SetText(ControlId::Memo1, BytesText(std::span(bytes).first(kQuintCodeShownBytes), 0, ""));
}

void TForm1::Button9Click() {
  std::vector<uint8_t> merged = ReadFileBytes(kMergeHeadFile, kDumpFileBytes, FileOpenMode);
  const std::vector<uint8_t> tail = ReadFileBytes(kMergeTailFile, kDumpFileBytes, FileOpenMode);
  std::copy(tail.begin() + kMergeHeadBytes, tail.end(), merged.begin() + kMergeHeadBytes);
  WriteFileAtomically(kMergeOutFile, merged);
}

}  // namespace lpt
