#pragma once
// The --port option and LPT_EEPROM_PORT: which backend to use.
//   auto | direct | inpout | ppdev[:DEVICE] | sim[:CHIP[,KEY=VALUE...]]
// auto: direct port instructions, granted by the driver where the probe
// faults; on Linux the ppdev device where the kernel refuses the grant; on
// Windows, where the choice says so, inpout32.dll where ntport.dll fails.
// inpout: every access through inpout32.dll's Inp32 and Out32 (Windows).
// The sim text is parsed here, once, into the socket's configuration
// (sim/SimConfig.h); its device=PATH is the ppdev device that the driver
// chain tries under probe=fault.
#include <cstdint>
#include <string>
#include <string_view>

#include "chips/Wiring.h"
#include "sim/SimConfig.h"
#include "support/RunErrors.h"

namespace lpt {

inline constexpr const char* kDefaultPpdevDevice = "/dev/parport0";
// The values of --port as every help text writes them (the README too).
// CHIP may be left out: "sim:time=virtual" simulates the default chip.
inline constexpr const char* kPortValues =
    "auto | direct | inpout | ppdev[:DEVICE] | sim[:CHIP[,KEY=VALUE...]]";

struct PortChoice {
  enum class Kind { Auto, Direct, InpOut, Ppdev, Sim };
  Kind kind = Kind::Auto;
  std::string device = kDefaultPpdevDevice;  // ppdev, and the sim's driver chain
  std::string sim;                           // after "sim:", as given without device=
  sim::SimConfig simConfig;                  // the sim text, parsed and checked
  uint16_t base = kLptBase;                  // direct access: the card's base address
  // Windows: whether the driver chain tries inpout32.dll after ntport.dll
  // (auto, and the simulated socket's probe=fault). The command line and
  // the workbench set it; the operator window keeps its one driver.
  bool inpoutAfterNtport = false;
};

// Throws UsageError naming the text and what was expected. simChip is the
// chip simulated when a sim text names none.
PortChoice ParsePortChoice(const std::string& text,
                           std::string_view simChip = sim::kDefaultSimChip);
// "0x378", "0xD010", "888": a port base; throws UsageError.
uint16_t ParsePortBase(const std::string& text);
// The highest base that leaves room for all the registers below 0x10000.
inline constexpr uint32_t kHighestPortBase = 0xFFFF - (kPortRegisterCount - 1);

// The option wins over the environment variable; neither (or an empty
// environment value) gives auto.
PortChoice PortChoiceFrom(const std::string* option, const char* environment,
                          std::string_view simChip = sim::kDefaultSimChip);

}  // namespace lpt
