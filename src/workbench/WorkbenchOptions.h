#pragma once
// The workbench program's own options, read the same way by its Qt and its
// Win32 entry, before any window or display is needed: --help and --version
// are answered without one, and a bad option is one line naming what was
// wrong, as the command line says it.
#include <optional>
#include <string>
#include <vector>

#include "session/ChipPlan.h"
#include "workbench/PortSetting.h"

namespace lpt::workbench {

inline constexpr const char* kWorkbenchProgram = "lpt-eeprom-workbench";

struct WorkbenchOptions {
  std::optional<PortSetting> port;  // with --base in its detail
  std::optional<PartChoice> part;
  std::string settings;  // empty: the view's default file
  std::string image;     // empty: none to open
  bool read = false;
  bool help = false;
  bool version = false;
};

// args are the arguments after the program name. The part and the port are
// checked as a chip command checks them. Throws UsageError.
WorkbenchOptions ParseWorkbenchOptions(const std::vector<std::string>& args);
std::string WorkbenchUsageText();

}  // namespace lpt::workbench
