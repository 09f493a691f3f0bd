// Any text as one of the numbers the programs take: --base, the command
// line's --offset and --length, and fill's --value for 8- and 16-bit words.
// Each is a thin call, so the harness follows the parsers wherever they go.
#include <cstddef>
#include <cstdint>
#include <string>

#include "chips/Catalogue.h"
#include "cli/ChipOptions.h"
#include "cli/FillValue.h"
#include "hardware/PortChoice.h"
#include "support/RunErrors.h"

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
  Try([&] { lpt::ParsePortBase(text); });
  Try([&] { lpt::cli::ParseCount(text, "--offset"); });
  lpt::cli::ChipPlan plan{*lpt::FindChip("93C66")};
  for (int wordBits : {8, 16}) {
    plan.wordBits = wordBits;
    Try([&] {
      const uint32_t value = lpt::cli::ParseFillValue(text, plan);
      if (value > (wordBits == 16 ? 0xFFFFu : 0xFFu)) __builtin_trap();
    });
  }
  return 0;
}
