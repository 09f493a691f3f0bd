// The window's controls at start, showing and hiding, the chip confirmation,
// and the one place where a command's error is reported.
#include <array>
#include <iterator>
#include <set>

#include "FormFixture.h"
#include "ui/RunHandler.h"

namespace lpt::test {
namespace {

using WindowTest = FormTest;

constexpr uint8_t kRestControl = 11;
constexpr uint8_t kPoweredControl = 3;
constexpr uint64_t kPowerPauseNs = 200 * kNsPerMs;

// The window as the operator's manual shows it: every control's kind, place,
// text, state and tab stop, in the order the class declares them.
TEST(WindowLayout, ControlsAreTheFormsOwn) {
  struct Expected {
    const char* name;
    ControlKind kind;
    int left, top, width, height;
    const char* text;
    bool enabled, visible;
    int tabOrder;
  };
  using K = ControlKind;
  const Expected expected[] = {
      {"Button1", K::PushButton, 4, 8, 141, 25, "М/с установлена", true, true, 0},
      {"Button2", K::PushButton, 8, 48, 105, 25, "Чтение в data2.bin", false, true, 1},
      {"Label1", K::Label, 184, 12, 32, 13, "Label1", true, true, kNoTabStop},
      {"Button3", K::PushButton, 128, 48, 101, 25, "Запись из data.bin", false, true, 2},
      {"Button4", K::PushButton, 4, 140, 93, 25, "Чтение 93 в data93r.bin", false, false, 3},
      {"Button5", K::PushButton, 104, 140, 117, 25, "Запись 93 из data93w.bin", false, false, 4},
      {"Edit1", K::Edit, 188, 92, 37, 21, "55", true, false, 5},
      {"Button6", K::PushButton, 8, 92, 69, 21, "Button6", true, false, 6},
      {"Memo1", K::Memo, 240, 4, 409, 173, "Memo1", true, true, 7},
      {"Button7", K::PushButton, 92, 92, 69, 21, "Button7", true, false, 8},
      {"Button8", K::PushButton, 8, 176, 75, 25, "Код квинта", true, false, 9},
      {"Button9", K::PushButton, 200, 184, 45, 17, "КС", true, false, 10},
  };
  const TForm1 form;
  ASSERT_EQ(form.controls().size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const Expected& e = expected[i];
    const Control& c = form.controls()[i];
    SCOPED_TRACE(e.name);
    EXPECT_STREQ(c.name, e.name);
    EXPECT_EQ(c.kind, e.kind);
    EXPECT_EQ((std::array{c.left, c.top, c.width, c.height}),
              (std::array{e.left, e.top, e.width, e.height}));
    EXPECT_EQ(c.text, e.text);
    EXPECT_EQ(c.enabled, e.enabled);
    EXPECT_EQ(c.visible, e.visible);
    EXPECT_EQ(c.tabOrder, e.tabOrder);
    EXPECT_EQ(c.ownFont, e.kind == K::Memo);
    EXPECT_EQ(c.verticalScrollBar, e.kind == K::Memo);
    EXPECT_EQ(c.autoSize, e.kind == K::Label);
  }
  EXPECT_STREQ(kFormCaption, "Form1");
  EXPECT_EQ((std::array{kFormLeft, kFormTop, kFormWidth, kFormHeight}),
            (std::array{72, 149, 670, 267}));
  EXPECT_STREQ(kFormFont.face, "MS Sans Serif");
  EXPECT_EQ(kFormFont.pixelHeight, 11);
  EXPECT_STREQ(kMemoFont.face, "Courier New");
  EXPECT_EQ(kMemoFont.pixelHeight, 11);
  EXPECT_TRUE(kMemoFont.cyrillic);
}

TEST_F(WindowTest, StartsWithOnlyTheSpiControlsShownAndTheirButtonsGreyed) {
  Open("25040");
  std::set<std::string> visible, enabledButtons;
  for (const Control& control : form_.controls()) {
    if (control.visible) visible.insert(control.name);
    if (control.kind == ControlKind::PushButton && control.enabled) {
      enabledButtons.insert(control.name);
    }
  }
  EXPECT_EQ(visible, (std::set<std::string>{"Button1", "Button2", "Button3", "Label1", "Memo1"}));
  EXPECT_EQ(enabledButtons,
            (std::set<std::string>{"Button1", "Button6", "Button7", "Button8", "Button9"}));

  // Greyed or hidden controls take no click, and nothing reaches the port.
  for (ControlId id : {ControlId::Button2, ControlId::Button3, ControlId::Button4,
                       ControlId::Button5, ControlId::Button6, ControlId::Button8,
                       ControlId::Button9, ControlId::Label1, ControlId::Memo1}) {
    EXPECT_FALSE(form_.Click(id)) << form_.control(id).name;
  }
  EXPECT_TRUE(trace().events.empty());
  EXPECT_EQ(label(), "Label1");
  EXPECT_EQ(memo(), "Memo1");
}

TEST_F(WindowTest, ShowingSwitchesTheSocketOff) {
  Open("25040");
  form_.FormShow();
  const auto& events = trace().events;
  ASSERT_EQ(events.size(), 2u);
  EXPECT_TRUE(events[0].write);
  EXPECT_EQ(events[0].offset, 2);
  EXPECT_EQ(events[0].value, kRestControl);
  EXPECT_TRUE(events[1].write);
  EXPECT_EQ(events[1].offset, 0);
  EXPECT_EQ(events[1].value, 0x00);
  EXPECT_GE(events[1].ns - events[0].ns, kPowerPauseNs);
  EXPECT_FALSE(socket().pins().vcc);
}

TEST_F(WindowTest, ConfirmingTheChipPowersUpEveryTime) {
  Open("25040");
  form_.FormShow();
  for (int press = 1; press <= 2; ++press) {
    trace().Clear();
    ASSERT_TRUE(form_.Click(ControlId::Button1));
    EXPECT_EQ(SupplyWrites(), std::vector<uint8_t>{0xFF}) << "press " << press;
    std::vector<uint8_t> control;
    for (const sim::TraceEvent& event : sim::ControlWrites(trace())) control.push_back(event.value);
    // All lines low first (select too, on the second press), then select high.
    EXPECT_EQ(control, (std::vector<uint8_t>{kRestControl, kPoweredControl})) << "press " << press;
    EXPECT_TRUE(socket().pins().vcc);
    EXPECT_TRUE(socket().pins().cs);
    EXPECT_TRUE(form_.control(ControlId::Button2).enabled);
    EXPECT_TRUE(form_.control(ControlId::Button3).enabled);
  }
}

TEST_F(WindowTest, HidingAndShowingSwitchesOffTwiceAndGreysTheSpiButtonsAgain) {
  Open("25040");
  PowerUp();
  form_.FormHide();
  form_.FormShow();
  EXPECT_EQ(SupplyWrites(), (std::vector<uint8_t>{0x00, 0x00}));
  const auto& events = trace().events;
  for (size_t i = 0; i < events.size(); ++i) {
    if (events[i].offset != 0) continue;
    // Each supply change follows the rest value by the full pause.
    ASSERT_GE(i, 1u);
    EXPECT_EQ(events[i - 1].value, kRestControl);
    EXPECT_GE(events[i].ns - events[i - 1].ns, kPowerPauseNs);
  }
  EXPECT_FALSE(socket().pins().vcc);
  EXPECT_FALSE(form_.control(ControlId::Button2).enabled);
  EXPECT_FALSE(form_.control(ControlId::Button3).enabled);

  // No read of the unpowered socket, whose floating data line would store
  // 0xFF bytes as a dump; confirming the chip again brings the buttons back.
  trace().Clear();
  EXPECT_FALSE(form_.Click(ControlId::Button2));
  EXPECT_FALSE(form_.Click(ControlId::Button3));
  EXPECT_TRUE(trace().events.empty());
  EXPECT_FALSE(std::filesystem::exists("codeddata9.bin"));
  EXPECT_EQ(label(), "Label1");
  ASSERT_TRUE(form_.Click(ControlId::Button1));
  EXPECT_TRUE(form_.Click(ControlId::Button2));
  EXPECT_EQ(ReadBytes("codeddata9.bin").size(), 512u);
}

TEST_F(WindowTest, AFailedCommandIsReportedOnceAndTheWindowGoesOn) {
  Open("25040");
  PowerUp();
  std::vector<std::string> reports;
  const ErrorReporter report = [&](const std::string& message) { reports.push_back(message); };

  EXPECT_FALSE(RunHandler([&] { form_.Click(ControlId::Button3); }, report));
  EXPECT_EQ(reports, std::vector<std::string>{"File not found: " + ContentPath});
  EXPECT_EQ(label(), "Label1");
  EXPECT_TRUE(trace().events.empty());

  EXPECT_TRUE(RunHandler([&] { form_.Click(ControlId::Button2); }, report));
  EXPECT_EQ(reports.size(), 1u);
  EXPECT_EQ(ReadBytes("codeddata9.bin").size(), 512u);
}

}  // namespace
}  // namespace lpt::test
