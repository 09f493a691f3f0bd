#pragma once
// The main window without a toolkit: every control's state and the command
// handlers behind the buttons. A view draws the controls from this state,
// forwards events to the handlers and shows what changed afterwards.
// Handlers catch nothing: a FileError or RangeError leaves the command at
// the failing step, and the view reports it (see RunHandler).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace lpt {

enum class ControlKind { PushButton, Label, Edit, Memo };

// The controls in the order the window class declares them.
enum class ControlId {
  Button1,
  Button2,
  Label1,
  Button3,
  Button4,
  Button5,
  Edit1,
  Button6,
  Memo1,
  Button7,
  Button8,
  Button9,
};
inline constexpr size_t kControlCount = 12;

struct FontStyle {
  const char* face;
  int pointSize;
  int pixelHeight;  // at 96 pixels per inch
  bool cyrillic;    // the face's Cyrillic character set is asked for
};

// Every control takes the window's font unless it names its own.
inline constexpr FontStyle kFormFont{"MS Sans Serif", 8, 11, false};
inline constexpr FontStyle kMemoFont{"Courier New", 8, 11, true};

// The window itself: caption, screen place and outer size, in pixels at 96
// pixels per inch.
inline constexpr const char* kFormCaption = "Form1";
inline constexpr int kFormLeft = 72;
inline constexpr int kFormTop = 149;
inline constexpr int kFormWidth = 670;
inline constexpr int kFormHeight = 267;

inline constexpr int kNoTabStop = -1;

struct Control {
  ControlId id;
  const char* name;  // "Button1", ...
  ControlKind kind;
  int left, top, width, height;  // client coordinates, pixels at 96 dpi
  std::string text;              // UTF-8; the memo's lines end in CR LF
  bool enabled;
  bool visible;
  int tabOrder;            // kNoTabStop for the label
  bool ownFont;            // the memo's Courier New
  bool autoSize;           // the label fits its width to its text
  bool verticalScrollBar;  // the memo: vertical only, long lines wrap
  uint32_t revision = 0;   // bumped by every change a view must show
};

class TForm1 {
 public:
  TForm1();

  const Control& control(ControlId id) const { return controls_[static_cast<size_t>(id)]; }
  const std::array<Control, kControlCount>& controls() const { return controls_; }

  // The operator typed into the edit box or the memo. The view already
  // shows the text, so the control's revision stays.
  void TextEdited(ControlId id, std::string text);
  // A click as the operator makes one: a control that is disabled, hidden or
  // has no handler takes none. True when a handler ran.
  bool Click(ControlId id);

  // The window became visible: the socket goes off and the SPI buttons grey.
  void FormShow();
  // The window became hidden: the socket goes off.
  void FormHide();
  // "М/с установлена": powers the socket and enables the two SPI buttons.
  void Button1Click();
  // "Чтение в data2.bin": status digits into Label1, chip bytes 0..255 into codeddata9.bin.
  void Button2Click();
  // "Запись из data.bin": the content file's first 256 bytes into the chip, read back.
  void Button3Click();
  // "Чтение 93 в data93r.bin": 256 words of 16 bits from the chip into data93r.bin.
  void Button4Click();
  // "Запись 93 из data93w.bin": the chip erased, then every word set to Edit1's hex value.
  void Button5Click();
  // "Button6": the 16 x 16 byte table into Memo1.
  void Button6Click();
  // "Button7": does nothing.
  void Button7Click();
  // "Код квинта": the first 18 bytes of data.bin into Memo1.
  void Button8Click();
  // "КС": bytes 0..31 of uncoded8.bin and 32..255 of uncoded.bin into modif3.bin.
  void Button9Click();

 private:
  Control& mutableControl(ControlId id) { return controls_[static_cast<size_t>(id)]; }
  void SetText(ControlId id, std::string text);
  void SetEnabled(ControlId id, bool enabled);
  // Edit1's text as a hexadecimal number; 2^31 or more is a RangeError.
  int32_t EditValue() const;

  std::array<Control, kControlCount> controls_;
};

}  // namespace lpt
