#pragma once
// A fresh folder per test, the tool run inside it, and the simulated chip's
// image file "chip.img" there: the socket loads it at start and stores the
// chip's memory back into it when the tool ends.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "RunTool.h"
#include "support/TempFolder.h"

namespace lpt::test {

inline constexpr const char* kChipImage = "chip.img";

class CliTest : public TempFolderTest {
 protected:
  ToolRun Run(const std::vector<std::string>& arguments,
              const std::map<std::string, std::string>& environment = {}) {
    return RunTool(arguments, folder_.string(), environment);
  }

  // --port value for a simulated chip on the image file, in virtual time.
  static std::string Sim(const std::string& chip, const std::string& extra = "") {
    return "sim:" + chip + ",time=virtual,image=" + kChipImage + extra;
  }

  void MakeChip(const std::vector<uint8_t>& memory) const { MakeFile(kChipImage, memory); }
  void MakeBlankChip(size_t size) const { MakeChip(std::vector<uint8_t>(size, 0xFF)); }
  std::vector<uint8_t> ChipMemory() const { return Contents(PathOf(kChipImage)); }
  std::vector<uint8_t> FileBytes(const std::string& name) const { return Contents(PathOf(name)); }
};

// Both bytes of every 16-bit word swapped.
inline std::vector<uint8_t> Swapped(std::vector<uint8_t> bytes) {
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
  return bytes;
}

// Readable in a failure message: what the tool said.
inline std::string Said(const ToolRun& run) {
  return "stdout: " + run.out + "\nstderr: " + run.err;
}

}  // namespace lpt::test
