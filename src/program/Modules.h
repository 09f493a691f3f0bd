#pragma once
// The program's modules, started in a fixed order and shut down in exactly
// the reverse order. A start-up that fails (port access) stops the chain:
// the modules already started are shut down and the program exits with 2.
#include <string>
#include <vector>

namespace lpt {

struct Module {
  const char* name;
  bool (*startUp)();  // false stops the chain
  void (*shutDown)();
};

// When the busy-wait delay is measured (some milliseconds of spinning): at
// DelUnit's start-up, for the window, whose commands all spin on it, and for
// info, which reports it; or by the chip session itself, only where its path
// spins on it (the fast path never does).
enum class DelayCalibration { AtStartUp, BySession };

// StrUnit, FileUnit, NTPort, nthard, BitUnit, DelUnit, hard, lib93; the
// window appends its own module, main.
std::vector<Module> StandardModules(DelayCalibration calibration = DelayCalibration::AtStartUp);

class ModuleChain {
 public:
  explicit ModuleChain(std::vector<Module> modules);
  ~ModuleChain();  // shuts down whatever is still started
  // Starts each module in order; on a failure shuts the started ones down in
  // reverse and returns false.
  bool StartUp();
  // Shuts the started modules down in reverse order; runs once.
  void ShutDown();
  // "start StrUnit", ..., "stop StrUnit": what happened, in order.
  const std::vector<std::string>& log() const { return log_; }

 private:
  std::vector<Module> modules_;
  size_t started_ = 0;
  std::vector<std::string> log_;
};

}  // namespace lpt
