// The program entry: its options, and the order of modules, window and exit
// codes as its log and the simulated socket show them.
#include <functional>

#include "FormFixture.h"
#include "hardware/DelUnit.h"
#include "hardware/TimeSource.h"
#include "program/Version.h"
#include "ui/ProgramEntry.h"

namespace lpt::test {
namespace {

// Stands in for a toolkit: the "window" is shown, the session runs as the
// operator's clicks, and the window is hidden again as closing does.
class FakeToolkit : public WindowToolkit {
 public:
  std::function<void(TForm1&)> session;
  bool started = false;
  int windows = 0;
  std::vector<std::string> messages;

  void StartUp() override { started = true; }
  void RunWindow(TForm1& form) override {
    ++windows;
    form.FormShow();
    if (session) session(form);
    form.FormHide();
  }
  void ShowMessage(const std::string& text, bool) override { messages.push_back(text); }
};

const std::vector<std::string> kModules = {"StrUnit", "FileUnit", "NTPort", "nthard", "BitUnit",
                                           "DelUnit", "hard",     "lib93",  "main"};

class ProgramEntryTest : public ::testing::Test {
 protected:
  void TearDown() override {
    ExpectTimingKept();
    ResetPorts();
  }
  CurrentFolder folder_;
  FakeToolkit toolkit_;
  std::vector<std::string> log_;
};

TEST_F(ProgramEntryTest, OptionsWinOverTheEnvironment) {
  struct Case {
    std::vector<std::string> args;
    const char* portEnvironment;
    const char* contentEnvironment;
    PortChoice::Kind kind;
    std::string content;  // "" = the default path
  };
  const Case cases[] = {
      {{}, nullptr, nullptr, PortChoice::Kind::Auto, ""},
      {{}, "sim:93c66", "env.bin", PortChoice::Kind::Sim, "env.bin"},
      {{}, "", "", PortChoice::Kind::Auto, ""},
      {{"--port", "direct", "--content", "opt.bin"},
       "sim",
       "env.bin",
       PortChoice::Kind::Direct,
       "opt.bin"},
      {{"--port=sim:25040", "--content=a b.bin"},
       nullptr,
       nullptr,
       PortChoice::Kind::Sim,
       "a b.bin"},
  };
  for (const Case& c : cases) {
    const FrontEndOptions options =
        ParseFrontEndOptions(c.args, c.portEnvironment, c.contentEnvironment);
    EXPECT_EQ(options.port.kind, c.kind);
    EXPECT_EQ(options.contentPath, c.content.empty() ? DefaultContentPath() : c.content);
    EXPECT_FALSE(options.help);
  }
  EXPECT_TRUE(ParseFrontEndOptions({"--help"}, nullptr, nullptr).help);
  // The port values as the command line's help writes them.
  EXPECT_NE(GuiUsageText().find(kPortValues), std::string::npos) << GuiUsageText();
}

TEST_F(ProgramEntryTest, EveryBadValueIsOneLineNamingIt) {
  struct Case {
    std::vector<std::string> args;
    const char* portEnvironment;
    const char* mentions;
  };
  const Case cases[] = {
      {{"--port"}, nullptr, "--port"},
      {{"--content"}, nullptr, "--content"},
      {{"--content", ""}, nullptr, "--content"},
      {{"--port", "sim:24c02"}, nullptr, "24c02"},
      {{"--port", "sim", "--port", "sim"}, nullptr, "more than once"},
      {{"extra"}, nullptr, "'extra'"},
      {{"-x"}, nullptr, "'-x'"},
      {{}, "parallel", "LPT_EEPROM_PORT"},
  };
  for (const Case& c : cases) {
    try {
      ParseFrontEndOptions(c.args, c.portEnvironment, nullptr);
      ADD_FAILURE() << "accepted: " << c.mentions;
    } catch (const UsageError& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find(c.mentions), std::string::npos) << message;
      EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
  }
}

// --version answers before anything starts: a box where there is no console.
TEST_F(ProgramEntryTest, VersionIsShownWithoutStartingAnything) {
  EXPECT_EQ(ProgramMain({"--version"}, "sim:25040,time=virtual", nullptr, toolkit_, &log_),
            kExitOk);
  ASSERT_EQ(toolkit_.messages.size(), 1u);
  EXPECT_EQ(toolkit_.messages[0].rfind(std::string("lpt-eeprom-gui ") + kProjectVersion, 0), 0u)
      << toolkit_.messages[0];
  EXPECT_FALSE(toolkit_.started);
  EXPECT_EQ(toolkit_.windows, 0);
  EXPECT_EQ(ActiveSimPort(), nullptr);
  EXPECT_TRUE(log_.empty());
}

TEST_F(ProgramEntryTest, ABadOptionEndsWith3BeforeAnyPortAccess) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--port", "sim:nochip"},
        std::vector<std::string>{"--port", "sim:25040,image=no-such-folder/missing.bin"},
        std::vector<std::string>{"--content", ""}}) {
    FakeToolkit toolkit;
    EXPECT_EQ(ProgramMain(args, nullptr, nullptr, toolkit, &log_), kExitUsage) << args[1];
    EXPECT_FALSE(toolkit.started);
    EXPECT_EQ(toolkit.messages.size(), 1u);
    EXPECT_EQ(ActiveSimPort(), nullptr);
    EXPECT_TRUE(log_.empty());
  }
}

TEST_F(ProgramEntryTest, WithoutPortAccessItEndsWith2AndNoWindow) {
  LoopsPerMicrosecond = 0;
  const int code =
      ProgramMain({"--port", "sim:25040,time=virtual,probe=fault,device=/nonexistent/parport0"},
                  nullptr, nullptr, toolkit_, &log_);
  if (code == kExitOk) GTEST_SKIP() << "this machine grants port access";
  EXPECT_EQ(code, kExitNoPortAccess);
  EXPECT_EQ(toolkit_.windows, 0);
  EXPECT_EQ(log_, (std::vector<std::string>{"start StrUnit", "start FileUnit", "start NTPort",
                                            "start nthard", "stop nthard", "stop NTPort",
                                            "stop FileUnit", "stop StrUnit"}));
  EXPECT_EQ(LoopsPerMicrosecond, 0);  // never calibrated
#ifdef _WIN32
  EXPECT_TRUE(toolkit_.messages.empty()) << "the start-up chain shows its own box";
#else
  // Only stderr had it: the window shows why in a box.
  ASSERT_EQ(toolkit_.messages.size(), 1u);
  EXPECT_NE(toolkit_.messages[0].find("No access to the parallel port"), std::string::npos);
  EXPECT_NE(toolkit_.messages[0].find("There is no /nonexistent/parport0"), std::string::npos)
      << toolkit_.messages[0];
#endif
  ASSERT_NE(ActiveSimPort(), nullptr);
  for (const sim::TraceEvent& event : ActiveSimPort()->socket().trace().events) {
    EXPECT_FALSE(event.write && event.offset == 0) << "data register written";
  }
}

TEST_F(ProgramEntryTest, ModulesStopInReverseOnlyAfterTheWindowIsGone) {
  const std::filesystem::path content = folder_.path() / "image.bin";
  WriteBytes(content, Pattern(256, 0x61));
  std::vector<uint8_t> chip;
  toolkit_.session = [&](TForm1& form) {
    form.Button1Click();
    form.Button3Click();
    chip = ActiveSimPort()->socket().chip()->Memory();
  };
  EXPECT_EQ(ProgramMain({"--content", content.string()}, "sim:25040,time=virtual", nullptr,
                        toolkit_, &log_),
            kExitOk);

  std::vector<std::string> expected;
  for (const std::string& module : kModules) expected.push_back("start " + module);
  expected.push_back("window created");
  expected.push_back("window destroyed");
  for (auto it = kModules.rbegin(); it != kModules.rend(); ++it) expected.push_back("stop " + *it);
  EXPECT_EQ(log_, expected);

  // The content option reached the write.
  ASSERT_EQ(chip.size(), 512u);
  EXPECT_TRUE(std::equal(chip.begin(), chip.begin() + 256, Pattern(256, 0x61).begin()));
}

// The simulated chip keeps its contents in the image file: one that cannot
// take them back is refused before the window, and one that stops taking
// them while the window is open ends the program with 4 and a box.
TEST_F(ProgramEntryTest, AnImageThatCannotBeStoredIsNeverLostSilently) {
  using std::filesystem::perms;
  const std::filesystem::path image = folder_.path() / "chip.bin";
  WriteBytes(image, Pattern(512));
  const std::string port = "sim:25040,time=virtual,image=" + image.string();
  std::filesystem::permissions(image, perms::owner_read);
  {
    FakeToolkit toolkit;
    EXPECT_EQ(ProgramMain({"--port", port}, nullptr, nullptr, toolkit, &log_), kExitUsage);
    EXPECT_EQ(toolkit.windows, 0);
    ASSERT_EQ(toolkit.messages.size(), 1u);
    EXPECT_NE(toolkit.messages[0].find("chip.bin"), std::string::npos) << toolkit.messages[0];
  }
  std::filesystem::permissions(image, perms::owner_read | perms::owner_write);
  // A session that only reads the chip has nothing to store.
  {
    FakeToolkit toolkit;
    toolkit.session = [&](TForm1& form) {
      std::filesystem::permissions(image, perms::owner_read);
      form.Button1Click();
      form.Button2Click();
    };
    EXPECT_EQ(ProgramMain({"--port", port}, nullptr, nullptr, toolkit, &log_), kExitOk);
    EXPECT_TRUE(toolkit.messages.empty());
    EXPECT_EQ(ReadBytes(image), Pattern(512));
  }
  std::filesystem::permissions(image, perms::owner_read | perms::owner_write);
  const std::filesystem::path content = folder_.path() / "content.bin";
  WriteBytes(content, Pattern(256, 0x61));
  toolkit_.session = [&](TForm1& form) {
    std::filesystem::permissions(image, perms::owner_read);
    form.Button1Click();
    form.Button3Click();
  };
  EXPECT_EQ(ProgramMain({"--port", port, "--content", content.string()}, nullptr, nullptr, toolkit_,
                        &log_),
            kExitFileError);
  EXPECT_EQ(toolkit_.windows, 1);
  ASSERT_EQ(toolkit_.messages.size(), 1u);
  EXPECT_NE(toolkit_.messages[0].find("not stored"), std::string::npos) << toolkit_.messages[0];
  EXPECT_NE(toolkit_.messages[0].find("chip.bin"), std::string::npos) << toolkit_.messages[0];
}

TEST_F(ProgramEntryTest, ShowingTheWindowFirstSwitchesTheSocketOff) {
  std::vector<sim::TraceEvent> events;
  toolkit_.session = [&](TForm1&) { events = ActiveSimPort()->socket().trace().events; };
  ASSERT_EQ(ProgramMain({"--port", "sim:25040,time=virtual"}, nullptr, nullptr, toolkit_, &log_),
            kExitOk);
  // No module touched the socket before the window showed.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].offset, 2);
  EXPECT_EQ(events[0].value, 11);
  EXPECT_EQ(events[1].offset, 0);
  EXPECT_EQ(events[1].value, 0x00);
  EXPECT_GE(events[1].ns - events[0].ns, 200 * kNsPerMs);
}

// The fine timer (Windows: the whole system's timer, on older versions) is
// held while the socket is powered, not for the program's whole life.
TEST_F(ProgramEntryTest, TheFineTimerIsHeldOnlyWhileTheSocketIsPowered) {
  std::vector<bool> held;
  toolkit_.session = [&](TForm1& form) {
    held.push_back(FineTimerHeld());
    form.Button1Click();
    held.push_back(FineTimerHeld());
    form.Button2Click();
    held.push_back(FineTimerHeld());
    form.FormHide();
    held.push_back(FineTimerHeld());
    form.Button1Click();
  };
  ASSERT_EQ(ProgramMain({"--port", "sim:25040,time=virtual"}, nullptr, nullptr, toolkit_, &log_),
            kExitOk);
  EXPECT_EQ(held, (std::vector<bool>{false, true, true, false}));
  EXPECT_FALSE(FineTimerHeld());  // the window's close powered it down
}

}  // namespace
}  // namespace lpt::test
