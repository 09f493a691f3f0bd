/*
 * Builds the module list and runs it as a stack. StartUp raises started_ for each module it tries,
 * a failed one included, and ShutDown counts it back to zero; both log a step before making it.
 * The destructor's ShutDown therefore does nothing after an explicit one.
 */
#include "program/Modules.h"

#include "hardware/DelUnit.h"
#include "hardware/NTPort.h"
#include "hardware/hard.h"
#include "hardware/nthard.h"
#include "protocols/lib93.h"
#include "support/BitUnit.h"
#include "support/FileUnit.h"
#include "support/StrUnit.h"

namespace lpt {

namespace {
// Gives a start-up that returns nothing the bool result the chain tests.
template <void (*F)()>
bool Always() {
  F();
  return true;
}
// Under BySession this replaces DelUnit's start-up, so its log entries and shut-down keep their
// place.
bool Nothing() {
  return true;
}
}  // namespace

std::vector<Module> StandardModules(DelayCalibration calibration) {
  return {
      {"StrUnit", Always<StrUnitStartUp>, StrUnitShutDown},
      {"FileUnit", Always<FileUnitStartUp>, FileUnitShutDown},
      {"NTPort", Always<NTPortStartUp>, NTPortShutDown},
      {"nthard", nthardStartUp, nthardShutDown},
      {"BitUnit", Always<BitUnitStartUp>, BitUnitShutDown},
      {"DelUnit", calibration == DelayCalibration::AtStartUp ? Always<DelUnitStartUp> : Nothing,
       DelUnitShutDown},
      {"hard", Always<hardStartUp>, hardShutDown},
      {"lib93", Always<lib93StartUp>, lib93ShutDown},
  };
}

ModuleChain::ModuleChain(std::vector<Module> modules) : modules_(std::move(modules)) {}

ModuleChain::~ModuleChain() {
  ShutDown();
}

bool ModuleChain::StartUp() {
  for (const Module& module : modules_) {
    log_.push_back(std::string("start ") + module.name);
    if (!module.startUp()) {
      // The failed module undoes its own partial start-up; its shut-down
      // still runs, as at any exit, and finds nothing to give back.
      ++started_;
      ShutDown();
      return false;
    }
    ++started_;
  }
  return true;
}

void ModuleChain::ShutDown() {
  while (started_ > 0) {
    // Lowered first, the count is the index: with three started, modules 2, 1, 0 stop.
    --started_;
    log_.push_back(std::string("stop ") + modules_[started_].name);
    modules_[started_].shutDown();
  }
}

}  // namespace lpt
