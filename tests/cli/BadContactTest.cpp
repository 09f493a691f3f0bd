// Reads through a bad contact (the simulated socket's flip-rate, open-rate
// and settle-ns): read --passes, --majority and --retry-slower, judged by
// the files the tool leaves and what it says, against the chip's image.
#include <gtest/gtest.h>

#include <filesystem>

#include "CliFixture.h"
#include "chips/Catalogue.h"

namespace lpt::test {

namespace {

struct Part {
  const char* chip;
  std::vector<std::string> org;  // extra options
};
const Part kParts[] = {{"25040", {}}, {"93C66", {}}, {"93C66", {"--org", "8"}}};

class BadContactTest : public CliTest {
 protected:
  // Reads the part through the socket's faults into out.bin.
  ToolRun Read(const Part& part, const std::string& faults, std::vector<std::string> extra) {
    MakeChip(Pattern(FindChip(part.chip)->sizeBytes));
    std::vector<std::string> arguments = {"read",
                                          "-c",
                                          part.chip,
                                          "-o",
                                          "out.bin",
                                          "--port",
                                          Sim(part.chip, ",access-ns=1000" + faults)};
    arguments.insert(arguments.end(), part.org.begin(), part.org.end());
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return Run(arguments);
  }
  bool Written() const { return std::filesystem::exists(PathOf("out.bin")); }
};

}  // namespace

// Passes that disagree leave no dump, whichever way the bits flip, and the
// map names the way: an opening contact only ever reads the pull-up.
TEST_F(BadContactTest, AnUnstableSocketIsNeverWrittenAsADump) {
  struct Fault {
    const char* keys;
    const char* way;
    const char* verdict;
  } faults[] = {
      {",flip-rate=0.002", "1 to 0", "both ways"},
      {",open-rate=0.001,open-samples=3,seed=7", "one way only, 0 to 1", "a contact that opens"},
  };
  for (const Part& part : kParts) {
    for (const Fault& fault : faults) {
      SCOPED_TRACE(std::string(part.chip) + fault.keys);
      for (const char* passes : {"2", "3"}) {
        const ToolRun run = Read(part, fault.keys, {"--passes", passes});
        EXPECT_EQ(run.exitCode, 1) << Said(run);
        EXPECT_FALSE(Written());
        EXPECT_NE(run.err.find("the passes disagree"), std::string::npos) << Said(run);
        EXPECT_NE(run.err.find("stability map of " + std::string(passes) + " passes"),
                  std::string::npos)
            << Said(run);
        if (std::string(passes) == "3") {
          EXPECT_NE(run.err.find(fault.way), std::string::npos) << Said(run);
          EXPECT_NE(run.err.find(fault.verdict), std::string::npos) << Said(run);
        }
        EXPECT_EQ(run.out, "");
      }
    }
  }
}

// Flips rare enough that no bit flips in two of five passes: the majority is
// the chip's image, and the tool names every byte it decided.
TEST_F(BadContactTest, TheMajorityRestoresTheImageWhereFlipsAreRare) {
  for (const Part& part : kParts) {
    SCOPED_TRACE(part.chip + std::string(part.org.empty() ? "" : " x8"));
    const ToolRun run = Read(part, ",flip-rate=0.0005", {"--passes", "5", "--majority"});
    ASSERT_EQ(run.exitCode, 0) << Said(run);
    EXPECT_EQ(FileBytes("out.bin"), ChipMemory());
    EXPECT_NE(run.err.find("stability map of 5 passes"), std::string::npos) << Said(run);
    EXPECT_NE(run.err.find("holds the bitwise majority of the 5 passes, which decided"),
              std::string::npos)
        << Said(run);
    EXPECT_NE(run.out.find("the majority of 5 passes"), std::string::npos) << Said(run);
  }
}

// A line that settles 3 us late reads the bit before at the datasheet
// clock; doubling the half period from 1 us, the first clock at which it
// reads right is 4 us, and both read and verify say so.
TEST_F(BadContactTest, TheSlowerRetryFindsTheClockAtWhichALateLineReadsRight) {
  for (const Part& part : kParts) {
    SCOPED_TRACE(part.chip + std::string(part.org.empty() ? "" : " x8"));
    // Passes cannot tell a line that is wrong the same way each time: only
    // the check before the command sees it (forced past here).
    const ToolRun plain = Read(part, ",settle-ns=3000", {"--passes", "2", "--force"});
    EXPECT_NE(plain.err.find("going on regardless"), std::string::npos) << Said(plain);
    EXPECT_NE(FileBytes("out.bin"), ChipMemory());

    const ToolRun read = Read(part, ",settle-ns=3000", {"--passes", "2", "--retry-slower"});
    ASSERT_EQ(read.exitCode, 0) << Said(read);
    EXPECT_EQ(FileBytes("out.bin"), ChipMemory());
    EXPECT_NE(read.out.find("the 2 passes agreed at --clock-us 4 (use --clock-us 4"),
              std::string::npos)
        << Said(read);
    EXPECT_NE(read.err.find("trying again at --clock-us 2"), std::string::npos) << Said(read);
    EXPECT_EQ(read.err.find("trying again at --clock-us 8"), std::string::npos) << Said(read);

    std::vector<std::string> verify = {"verify",
                                       "-c",
                                       part.chip,
                                       "-i",
                                       kChipImage,
                                       "--port",
                                       Sim(part.chip, ",access-ns=1000,settle-ns=3000"),
                                       "--retry-slower",
                                       "--force"};
    verify.insert(verify.end(), part.org.begin(), part.org.end());
    const ToolRun verified = Run(verify);
    ASSERT_EQ(verified.exitCode, 0) << Said(verified);
    EXPECT_NE(verified.out.find("matches chip.img (" + std::to_string(ChipMemory().size()) +
                                " bytes) at --clock-us 4"),
              std::string::npos)
        << Said(verified);
    EXPECT_NE(verified.err.find("verify failed"), std::string::npos) << Said(verified);
  }
}

// A marginal line, each change settling up to 3 us late: at the datasheet
// clock some bits read early and others not, so the passes disagree and
// nothing is written; the retry finds the clock at which they agree, and
// the dump is the chip's.
TEST_F(BadContactTest, PassesThatDisagreeAtAFastClockAgreeAtTheSlowerOneTheRetryFinds) {
  for (const Part& part : kParts) {
    SCOPED_TRACE(part.chip + std::string(part.org.empty() ? "" : " x8"));
    const std::string marginal = ",settle-spread-ns=3000";
    std::filesystem::remove(PathOf("out.bin"));
    const ToolRun fast = Read(part, marginal, {"--passes", "3", "--force"});
    EXPECT_EQ(fast.exitCode, 1) << Said(fast);
    EXPECT_NE(fast.err.find("the passes disagree: "), std::string::npos) << Said(fast);
    EXPECT_FALSE(Written());

    const ToolRun read = Read(part, marginal, {"--passes", "3", "--retry-slower"});
    ASSERT_EQ(read.exitCode, 0) << Said(read);
    EXPECT_EQ(FileBytes("out.bin"), ChipMemory());
    EXPECT_NE(read.out.find("the 3 passes agreed at --clock-us 4"), std::string::npos)
        << Said(read);
  }
}

// A write through the same late line: its first read and its verify read
// wrong at the datasheet clock; --retry-slower writes again at 4 us what
// still differs, and the chip ends holding the file.
TEST_F(BadContactTest, AWriteWhoseVerifyFailsIsRunAgainSlowerUntilItVerifies) {
  for (const Part& part : kParts) {
    SCOPED_TRACE(part.chip + std::string(part.org.empty() ? "" : " x8"));
    const std::vector<uint8_t> image = Pattern(FindChip(part.chip)->sizeBytes);
    MakeChip(std::vector<uint8_t>(image.size(), 0xFF));
    MakeFile("in.bin", image);
    std::vector<std::string> write = {"write",
                                      "-c",
                                      part.chip,
                                      "-i",
                                      "in.bin",
                                      "--port",
                                      Sim(part.chip, ",access-ns=1000,settle-ns=3000"),
                                      "--force"};
    write.insert(write.end(), part.org.begin(), part.org.end());
    const ToolRun once = Run(write);
    EXPECT_NE(once.exitCode, 0) << Said(once);

    write.push_back("--retry-slower");
    const ToolRun retried = Run(write);
    ASSERT_EQ(retried.exitCode, 0) << Said(retried);
    EXPECT_EQ(ChipMemory(), image);
    EXPECT_NE(retried.out.find("verified at --clock-us 4 (use --clock-us 4"), std::string::npos)
        << Said(retried);
    EXPECT_NE(retried.err.find("trying again at --clock-us 2"), std::string::npos) << Said(retried);
  }
  const ToolRun unverified = Run({"write", "-c", "25040", "-i", "in.bin", "--port", Sim("25040"),
                                  "--retry-slower", "--no-verify"});
  EXPECT_EQ(unverified.exitCode, 3) << Said(unverified);
  EXPECT_NE(unverified.err.find("--no-verify leaves none"), std::string::npos) << Said(unverified);
}

// A socket that reads wrong at every clock: the retries stop at the
// slowest the help names and the command fails as without them.
TEST_F(BadContactTest, TheRetriesEndAtTheSlowestClock) {
  const ToolRun run =
      Read(kParts[0], ",flip-rate=0.01", {"--passes", "3", "--retry-slower", "--force"});
  EXPECT_EQ(run.exitCode, 1) << Said(run);
  EXPECT_FALSE(Written());
  EXPECT_NE(run.err.find("trying again at --clock-us 128"), std::string::npos) << Said(run);
  EXPECT_EQ(run.err.find("trying again at --clock-us 256"), std::string::npos) << Said(run);
  EXPECT_NE(run.err.find("the passes disagree"), std::string::npos) << Said(run);

  const ToolRun help = Run({"read", "--help"});
  EXPECT_NE(help.out.find("up to 128 us"), std::string::npos) << Said(help);
}

TEST_F(BadContactTest, PassOptionsAreCheckedBeforeTheChipIsRead) {
  struct Case {
    std::vector<std::string> extra;
    const char* says;
  } cases[] = {
      {{"--passes", "3", "--majority", "--passes", "4"}, "--passes"},
      {{"--passes", "4", "--majority"}, "--majority needs an odd number of passes"},
      {{"--majority"}, "--majority needs an odd number of passes"},
      {{"--retry-slower"}, "--retry-slower compares passes"},
      {{"--passes", "2", "--retry-slower", "--timing", "reference"}, "fixed timing"},
      {{"--passes", "0"}, "--passes"},
      {{"--passes", "100"}, "--passes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    const ToolRun run = Read(kParts[0], "", c.extra);
    EXPECT_EQ(run.exitCode, 3) << Said(run);
    EXPECT_NE(run.err.find(c.says), std::string::npos) << Said(run);
    EXPECT_FALSE(Written());
  }
}

}  // namespace lpt::test
