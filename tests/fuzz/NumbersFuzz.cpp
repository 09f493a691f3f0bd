// Any text as one of the numbers the programs take: the shared parser
// behind them all, --base, the command line's --offset and --length, and
// fill's --value for 8- and 16-bit words.
// Each is a thin call, so the harness follows the parsers wherever they go.
#include <cstddef>
#include <cstdint>
#include <string>

#include "chips/Catalogue.h"
#include "cli/ChipOptions.h"
#include "cli/FillValue.h"
#include "hardware/PortChoice.h"
#include "support/RunErrors.h"
#include "support/TextParse.h"

namespace {

template <typename Parse>
void Try(Parse parse) {
  try {
    parse();
  } catch (const lpt::UsageError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (uint64_t max : {uint64_t{0}, uint64_t{7}, uint64_t{0xFFFF}, UINT64_MAX}) {
    const std::optional<uint64_t> number = lpt::ParseNumber(text, 0, max);
    if (number && *number > max) __builtin_trap();
  }
  Try([&] { lpt::ParsePortBase(text); });
  Try([&] { lpt::ParseCount(text, "--offset"); });
  lpt::ChipPlan plan{*lpt::FindChip("93C66")};
  for (int wordBits : {8, 16}) {
    plan.wordBits = wordBits;
    Try([&] {
      const uint32_t value = lpt::cli::ParseFillValue(text, plan);
      if (value > (wordBits == 16 ? 0xFFFFu : 0xFFu)) __builtin_trap();
    });
  }
  return 0;
}
