// --port is written one way: every command's help, and the README's table of
// port values and its simulated-socket section, say what the parser takes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "CliFixture.h"
#include "hardware/PortChoice.h"

namespace lpt::test {

namespace {

std::string Readme() {
  std::ifstream in(LPT_README);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(CliTest, EveryHelpWritesThePortValuesOneWay) {
  for (const char* command : {"read", "write", "verify", "erase", "fill", "status", "info"}) {
    SCOPED_TRACE(command);
    const ToolRun run = Run({command, "--help"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find(kPortValues), std::string::npos) << run.out;
  }
}

TEST(PortSyntax, TheReadmeWritesTheSimulatedSocketAsTheHelpDoes) {
  const std::string readme = Readme();
  ASSERT_FALSE(readme.empty()) << LPT_README;
  const std::string values = kPortValues;
  const std::string sim = values.substr(values.find("sim["));
  size_t uses = 0;
  for (size_t at = readme.find("sim["); at != std::string::npos; at = readme.find("sim[", at + 1)) {
    EXPECT_EQ(readme.compare(at, sim.size(), sim), 0) << readme.substr(at, 40);
    ++uses;
  }
  EXPECT_GE(uses, 2u);  // the table of port values and the section's first line
  // The table of port values has a row for each of them.
  for (size_t begin = 0; begin < values.size();) {
    size_t end = values.find(" | ", begin);
    if (end == std::string::npos) end = values.size();
    const std::string row = "\n| `" + values.substr(begin, end - begin) + "`";
    EXPECT_NE(readme.find(row), std::string::npos) << row;
    begin = end + 3;
  }
}

}  // namespace
}  // namespace lpt::test
