// Any text as an adapter profile: it parses or is refused with a
// UsageError; a profile that parses puts each signal on a bit of its own,
// its input on the status register and its outputs elsewhere, and builds
// its line map and its description.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "chips/Adapter.h"
#include "hardware/LineMap.h"
#include "support/RunErrors.h"

namespace {

void Require(bool property) {
  if (!property) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lpt;
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    const Adapter adapter = ParseAdapter(text, "fuzz.adapter");
    uint8_t used[3] = {0, 0, 0};
    auto claim = [&used](PortBit bit) {
      uint8_t& bits = used[static_cast<int>(bit.reg)];
      Require(bit.mask != 0 && (bits & bit.mask) == 0);
      bits = static_cast<uint8_t>(bits | bit.mask);
    };
    for (size_t i = 0; i < kProgrammerLineCount; ++i) {
      const auto& line = adapter.lines[i];
      Require(line.has_value() || static_cast<ProgrammerLine>(i) == ProgrammerLine::Aux);
      if (!line) continue;
      const bool input = KindOf(static_cast<ProgrammerLine>(i)) == LineKind::Input;
      Require(input == (line->bit.reg == PortRegister::Status));
      claim(line->bit);
    }
    for (const EnableLine& enable : adapter.enables) {
      Require(enable.bit.reg != PortRegister::Status);
      claim(enable.bit);
    }
    if (adapter.supply == SupplyKind::DataLines) {
      Require((used[0] & adapter.supplyMask) == 0);
    }
    LineMapOf(adapter);
    Require(!DescribeAdapter(adapter).empty());
  } catch (const UsageError&) {
  }
  return 0;
}
