#pragma once
// The --port option and LPT_EEPROM_PORT: which backend to use.
//   auto | direct | ppdev[:DEVICE] | sim[:CHIP[,KEY=VALUE...]]
#include <cstdint>
#include <string>

#include "support/RunErrors.h"

namespace lpt {

struct PortSpec {
  enum class Kind { Auto, Direct, Ppdev, Sim };
  Kind kind = Kind::Auto;
  std::string device = "/dev/parport0";  // ppdev only
  std::string sim;                        // everything after "sim:", checked by the socket
  uint16_t base = 0x378;                  // direct access: the card's base address
};

// Throws UsageError naming the text and what was expected.
PortSpec ParsePortSpec(const std::string& text);
// "0x378", "0xD010", "888": a port base; throws UsageError.
uint16_t ParsePortBase(const std::string& text);

// The option wins over the environment variable; neither gives auto.
PortSpec PortSpecFrom(const std::string* option, const char* environment);

}  // namespace lpt
