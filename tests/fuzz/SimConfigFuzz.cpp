// Any text after "sim:": the simulated socket's options either parse or are
// refused with a UsageError, and options that parse (without an image file,
// which the harness would have to read) build their chip.
#include <cstddef>
#include <cstdint>
#include <string>

#include "sim/SimConfig.h"
#include "support/RunErrors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    const lpt::sim::SimConfig config = lpt::sim::ParseSimConfig(text);
    if (config.image.empty()) lpt::sim::MakeChip(config);
  } catch (const lpt::UsageError&) {
  }
  return 0;
}
