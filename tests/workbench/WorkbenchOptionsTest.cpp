// The workbench program's options, as both its entries read them: what a
// good line gives, and one line naming what is wrong for a bad one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/RunErrors.h"
#include "workbench/WorkbenchOptions.h"

namespace lpt::workbench {
namespace {

// Feeds argument lists straight to ParseWorkbenchOptions and checks either the options it returns
// or the UsageError it throws. Good lines are compared field by field, help and version are tried
// beside arguments that would otherwise be refused, and bad lines go through a table of expected
// message fragments. The tests share no state and can run in any order.
TEST(WorkbenchOptions, AGoodLineGivesThePartThePortAndTheFile) {
  // A value may follow its option as the next argument or after an equals sign, so both spellings
  // are mixed here; the bare chip.hex is the image.
  const WorkbenchOptions options =
      ParseWorkbenchOptions({"-c", "93C66", "--org=8", "--port", "direct", "--base", "0xD010",
                             "--read", "--settings", "my.ini", "chip.hex"});
  ASSERT_TRUE(options.part);
  EXPECT_EQ(options.part->chip, "93C66");
  EXPECT_EQ(options.part->org, 8);
  ASSERT_TRUE(options.port);
  EXPECT_EQ(options.port->kind, PortSetting::Kind::Direct);
  // The base is kept as the text typed, not as a number.
  EXPECT_EQ(options.port->detail, "0xD010");
  EXPECT_TRUE(options.read);
  EXPECT_EQ(options.settings, "my.ini");
  EXPECT_EQ(options.image, "chip.hex");

  const WorkbenchOptions none = ParseWorkbenchOptions({});
  // Absent options stay unset, so a caller can tell them from ones given.
  EXPECT_FALSE(none.part);
  EXPECT_FALSE(none.port);
  EXPECT_FALSE(none.read || none.help || none.version);
}

// Help and version are answered whatever else the line holds, before
// anything is checked.
TEST(WorkbenchOptions, HelpAndVersionNeedNothingElseToBeRight) {
  EXPECT_TRUE(ParseWorkbenchOptions({"--help"}).help);
  // 24C02 alone is refused as unknown in the table of bad lines below; with -h beside it the line
  // must still parse.
  EXPECT_TRUE(ParseWorkbenchOptions({"-c", "24C02", "-h"}).help);
  EXPECT_TRUE(ParseWorkbenchOptions({"--org", "12", "--version"}).version);
  const std::string usage = WorkbenchUsageText();
  EXPECT_EQ(usage.rfind("Usage: lpt-eeprom-workbench ", 0), 0u) << usage;
  for (const char* option :
       {"--port", "--base", "--chip", "--org", "--read", "--settings", "--help", "--version"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
}

TEST(WorkbenchOptions, EveryBadLineIsOneLineSayingWhatIsWrong) {
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"-c", "93C66", "--org", "12"}, "--org \"12\": expected 8 or 16"},
      {{"-c", "93C66", "--org", "x"}, "--org \"x\": expected 8 or 16"},
      {{"--org", "8"}, "--org needs -c CHIP"},
      {{"--base", "0x278"}, "--base needs --port direct"},
      {{"--port", "sim:25040", "--base", "0x278"}, "--base applies to --port direct only"},
      {{"--port", "auto", "--base", "0x278"}, "--base applies to --port direct only"},
      {{"--port", "direct", "--base", "0x10000"}, "port base \"0x10000\""},
      {{"-c", "25040", "--org", "8"}, "--org applies to 93-series chips"},
      {{"-c", "93C46A", "--org", "16"}, "the 93C46A has no ORG pin; it is x8"},
      {{"-c", "24C02"}, "unknown chip \"24C02\""},
      {{"--port", "serial"}, "serial"},
      {{"--port"}, "--port: expected a value after it"},
      {{"-c", "25040", "--chip", "25020"}, "-c/--chip given more than once"},
      {{"--colour"}, "unknown option '--colour'"},
      {{"a.bin", "b.bin"}, "one image file only"},
  };
  for (const auto& c : cases) {
    // A return without a throw reaches ADD_FAILURE, which names the case by its expected text; an
    // exception of another type escapes the catch and fails the test.
    try {
      ParseWorkbenchOptions(c.args);
      ADD_FAILURE() << "accepted: " << c.says;
    } catch (const UsageError& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find(c.says), std::string::npos) << message;
      EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
  }
}

}  // namespace
}  // namespace lpt::workbench
