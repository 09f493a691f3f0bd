#include "support/Display.h"

namespace lpt {

std::string NoDisplayText() {
  return "no display to open the window on (DISPLAY and WAYLAND_DISPLAY are unset); run it in a "
         "desktop session, or use the command-line tool lpt-eeprom";
}

}  // namespace lpt
