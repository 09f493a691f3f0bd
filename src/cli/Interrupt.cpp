#include "cli/Interrupt.h"

#include "cli/InterruptFlag.h"

namespace lpt::cli {

CancelFlag interruptFlag;

const CancelFlag& InterruptFlag() {
  return interruptFlag;
}

void StopIfInterrupted() {
  interruptFlag.StopIfRaised();
}

}  // namespace lpt::cli
