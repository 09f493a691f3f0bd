// lpt-eeprom-gui as a whole process on Linux: a signal from its terminal or
// from kill closes the window as the operator's own close does (the socket
// powered down, the simulated chip stored) and ends the program with 128 +
// the signal's number, instead of killing it with the socket left powered.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "WindowProcess_linux.h"

namespace lpt::test {
namespace {

TEST(GuiSignal, ASignalClosesTheWindowAndEndsWith128PlusItsNumber) {
  for (const EndingSignal& c : kEndingSignals) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("lpt-gui-signal-" + std::to_string(getpid()) + "-" + std::to_string(c.signal));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "chip.img", std::ios::binary) << std::string(512, '\xFF');
    WindowProcess gui(LPT_GUI_EXE, {"--port", "sim:25040,image=chip.img"}, folder.string(),
                      {{"QT_QPA_PLATFORM", "offscreen"}});
    // Long enough for the window to be up and the handler in place.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    gui.Signal(c.signal);
    EXPECT_EQ(gui.Wait(10), 128 + c.signal) << gui.Err();
    EXPECT_NE(gui.Err().find(std::string("interrupted by ") + c.name), std::string::npos)
        << gui.Err();
    EXPECT_NE(gui.Err().find("the socket was powered down"), std::string::npos) << gui.Err();
    std::filesystem::remove_all(folder);
  }
}

}  // namespace
}  // namespace lpt::test
