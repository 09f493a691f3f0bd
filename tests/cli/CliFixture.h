#pragma once
// A fresh folder per test, the tool run inside it, and the simulated chip's
// image file "chip.img" there: the socket loads it at start and stores the
// chip's memory back into it when the tool ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "RunTool.h"
#include "sim/TimingFindings.h"
#include "support/TempFolder.h"

namespace lpt::test {

inline constexpr const char* kChipImage = "chip.img";

// Readable in a failure message: what the tool said.
inline std::string Said(const ToolRun& run) {
  return "stdout: " + run.out + "\nstderr: " + run.err;
}

class CliTest : public TempFolderTest {
 protected:
  // Every run keeps the datasheet timing: the simulated port reports any
  // violation on stderr when the tool ends.
  ToolRun Run(const std::vector<std::string>& arguments,
              const std::map<std::string, std::string>& environment = {}) {
    ToolRun run = RunTool(arguments, folder_.string(), environment);
    ExpectTimingKept(run);
    return run;
  }
  // A test whose runs break a rule on purpose, or meet a known finding of
  // the path they drive, names it: its runs may report that rule (and the
  // test asserts where it expects it).
  void Allow(const TimingFinding& finding) { allowed_.push_back(RuleOf(finding)); }

  // --port value for a simulated chip on the image file, in virtual time.
  static std::string Sim(const std::string& chip, const std::string& extra = "") {
    return "sim:" + chip + ",time=virtual,image=" + kChipImage + extra;
  }

  void MakeChip(const std::vector<uint8_t>& memory) const { MakeFile(kChipImage, memory); }
  void MakeBlankChip(size_t size) const { MakeChip(std::vector<uint8_t>(size, 0xFF)); }
  std::vector<uint8_t> ChipMemory() const { return Contents(PathOf(kChipImage)); }
  std::vector<uint8_t> FileBytes(const std::string& name) const { return Contents(PathOf(name)); }

  // For runs started another way (a copy of the tool elsewhere).
  void ExpectTimingKept(const ToolRun& run) const {
    const std::vector<std::string> rules = ViolatedRules(run.err);
    if (allowed_.empty() || rules.empty()) {
      EXPECT_FALSE(ReportsViolations(run.err)) << Said(run);
    }
    for (const std::string& rule : rules) {
      EXPECT_NE(std::find(allowed_.begin(), allowed_.end(), rule), allowed_.end())
          << "timing rule broken: " << rule << "\n"
          << Said(run);
    }
  }

 private:
  std::vector<std::string> allowed_;
};

// Both bytes of every 16-bit word swapped.
inline std::vector<uint8_t> Swapped(std::vector<uint8_t> bytes) {
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
  return bytes;
}

}  // namespace lpt::test
