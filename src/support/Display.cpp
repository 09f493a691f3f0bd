#include "support/Display.h"

#include <cstdlib>

namespace lpt {

namespace {

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

bool DisplayAtHand() {
#if defined(_WIN32)
  return true;
#else
  return Set("DISPLAY") || Set("WAYLAND_DISPLAY") || Set("QT_QPA_PLATFORM");
#endif
}

std::string NoDisplayText() {
  return "no display to open the window on (DISPLAY and WAYLAND_DISPLAY are unset); run it in a "
         "desktop session, or use the command-line tool lpt-eeprom";
}

}  // namespace lpt
