// A write whose result reads back the same from a blank chip and from no
// chip at all (a floating data line reads 0xFF) is stopped by the check
// before the command, with exit code 5, instead of ending "verified".
#include <gtest/gtest.h>

#include "CliFixture.h"

namespace lpt::test {

TEST_F(CliTest, ErasingOrBlankingWithoutAChipFails) {
  struct Part {
    const char* chip;
    size_t size;
    const char* blankValue;
  };
  struct Command {
    const char* name;
    std::vector<std::string> arguments;
  };
  for (const Part& part : {Part{"25040", 512, "FF"}, Part{"93C46", 128, "FFFF"}}) {
    MakeFile("blank.bin", std::vector<uint8_t>(part.size, 0xFF));
    const std::vector<Command> commands = {
        {"erase", {"erase"}},
        {"fill", {"fill", "--value", part.blankValue}},
        {"write", {"write", "-i", "blank.bin"}},
    };
    for (const char* socket : {"empty", "stuck-high", "stuck-low"}) {
      const bool low = std::string(socket) == "stuck-low";
      for (const Command& command : commands) {
        SCOPED_TRACE(std::string(part.chip) + " " + command.name + " on " + socket);
        std::vector<std::string> arguments = command.arguments;
        arguments.insert(arguments.end(), {"-c", part.chip, "--port",
                                           std::string("sim:") + socket + ",time=virtual"});
        const ToolRun run = Run(arguments);
        EXPECT_EQ(run.exitCode, 5) << Said(run);
        EXPECT_EQ(run.out.find("verified"), std::string::npos) << Said(run);
        EXPECT_NE(run.err.find(low ? "lpt-eeprom: data-out stuck low"
                                   : "lpt-eeprom: no chip answers: the data-out line reads high; "
                                     "check the chip's seating and the socket's supply"),
                  std::string::npos)
            << Said(run);
      }
    }
  }
}

TEST_F(CliTest, AChipThatNeverFinishesItsEraseFailsAtOnce) {
  for (const char* command : {"erase", "fill"}) {
    SCOPED_TRACE(command);
    MakeChip(Pattern(128));
    std::vector<std::string> arguments = {command, "-c", "93C46", "--port",
                                          Sim("93c46", ",fault=never-ready")};
    if (std::string(command) == "fill") arguments.insert(arguments.end(), {"--value", "0"});
    const ToolRun run = Run(arguments);
    // A chip that answers the check but never finishes: the port-failure code.
    EXPECT_EQ(run.exitCode, 2) << Said(run);
    EXPECT_NE(run.err.find("chip still busy after 75 ms after ERAL"), std::string::npos)
        << Said(run);
    EXPECT_EQ(run.out.find("verified"), std::string::npos) << Said(run);
  }
}

}  // namespace lpt::test
