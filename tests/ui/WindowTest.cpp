// The window's controls at start, showing and hiding, the chip confirmation,
// and the one place where a command's error is reported.
#include <set>

#include "FormFixture.h"
#include "ui/RunHandler.h"

namespace lpt::test {
namespace {

using WindowTest = FormTest;

constexpr uint8_t kRestControl = 11;
constexpr uint8_t kPoweredControl = 3;
constexpr uint64_t kPowerPauseNs = 200 * kNsPerMs;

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

TEST_F(WindowTest, HidingAndShowingSwitchesOffTwiceAndKeepsTheButtons) {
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
  EXPECT_TRUE(form_.control(ControlId::Button2).enabled);
  EXPECT_TRUE(form_.control(ControlId::Button3).enabled);

  // The read still runs, on an unpowered socket whose data line floats high.
  EXPECT_TRUE(form_.Click(ControlId::Button2));
  EXPECT_EQ(label(), "11111111");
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
