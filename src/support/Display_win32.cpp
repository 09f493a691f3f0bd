#include "support/Display.h"

namespace lpt {

// Every Windows session has its desktop.
bool DisplayAtHand() {
  return true;
}

}  // namespace lpt
