// Any text as --port or LPT_EEPROM_PORT: a port choice or a UsageError.
#include <cstddef>
#include <cstdint>
#include <string>

#include "hardware/PortChoice.h"
#include "support/RunErrors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    lpt::ParsePortChoice(text);
  } catch (const lpt::UsageError&) {
  }
  return 0;
}
