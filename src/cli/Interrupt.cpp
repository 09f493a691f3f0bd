#include "cli/Interrupt.h"

#include "cli/InterruptFlag.h"

namespace lpt::cli {

std::atomic<bool> interruptFlag{false};

bool InterruptRequested() {
  return interruptFlag.load();
}

void StopIfInterrupted() {
  if (InterruptRequested()) throw Interrupted();
}

}  // namespace lpt::cli
