#pragma once
// The port the workbench works on, as its picker holds it: auto, direct
// access at a base, a ppdev device, or the simulated socket with its chip
// and keys.
#include <string>

#include "session/ChipSession.h"

namespace lpt::workbench {

struct PortSetting {
  enum class Kind { Auto, Direct, Ppdev, Sim };
  Kind kind = Kind::Auto;
  // Direct: the base ("0x378" when empty). Ppdev: the device
  // ("/dev/parport0" when empty). Sim: what follows "sim:" (chip and keys;
  // empty simulates the chosen part).
  std::string detail;
};

// The --port text: "auto", "direct", "ppdev:/dev/parport1", "sim:25640,time=virtual".
std::string PortText(const PortSetting& port);
// Reads a --port text back (settings, the command line): a text that is no
// port kind gives auto. The text itself is checked when a session opens it.
PortSetting PortSettingFrom(const std::string& text);
// What a chip session is asked for.
SessionOptions SessionOptionsFor(const PortSetting& port);

}  // namespace lpt::workbench
