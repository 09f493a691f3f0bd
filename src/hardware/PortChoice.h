#pragma once
// The --port option and LPT_EEPROM_PORT: which backend to use.
//   auto | direct | ppdev[:DEVICE] | sim[:CHIP[,KEY=VALUE...]]
// auto: direct port instructions, granted by the driver where the probe
// faults; on Linux the ppdev device where the kernel refuses the grant.
// The sim keys are the simulated socket's (sim/SimConfig.h), plus
// device=PATH: the ppdev device that the driver chain tries under probe=fault.
#include <cstdint>
#include <string>

#include "support/RunErrors.h"

namespace lpt {

inline constexpr const char* kDefaultPpdevDevice = "/dev/parport0";

struct PortChoice {
  enum class Kind { Auto, Direct, Ppdev, Sim };
  Kind kind = Kind::Auto;
  std::string device = kDefaultPpdevDevice;  // ppdev, and the sim's driver chain
  std::string sim;                           // after "sim:", without device=; checked by the socket
  uint16_t base = 0x378;                     // direct access: the card's base address
};

// Throws UsageError naming the text and what was expected.
PortChoice ParsePortChoice(const std::string& text);
// "0x378", "0xD010", "888": a port base; throws UsageError.
uint16_t ParsePortBase(const std::string& text);

// The option wins over the environment variable; neither (or an empty
// environment value) gives auto.
PortChoice PortChoiceFrom(const std::string* option, const char* environment);

}  // namespace lpt
