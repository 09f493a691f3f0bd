#pragma once
// Whether a window can open where the program runs: on Linux a toolkit
// without a display to talk to aborts the program (Qt: "Reinstalling the
// application may fix this problem"), so the window programs ask first and
// say plainly what is missing.
#include <string>

namespace lpt {

// Linux: DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM is set; Windows: always.
bool DisplayAtHand();
// Why no window can open, for an error line and exit code 3.
std::string NoDisplayText();

}  // namespace lpt
