#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "cli/CommandRunner.h"
#include "cli/Commands.h"
#include "cli/Interrupt.h"
#include "cli/Terminal.h"
#include "cli/TerminalUi.h"
#include "program/ExitCodes.h"
#include "session/ChipSession.h"
#include "session/SelfTest.h"
#include "support/RunErrors.h"

namespace lpt::cli {

namespace {

struct SelfTestOptions {
  SessionOptions session;
  bool noLoopback = false;
  bool guided = false;
};

// The instruction on stderr, then Enter on stdin; with --yes the jumper is
// taken to be where it should be (a fixture, a script).
class TerminalBridge : public BridgeUi {
 public:
  explicit TerminalBridge(bool yes) : yes_(yes) {}
  bool Bridge(const std::string& instruction) override {
    std::fprintf(stderr, "%s\n", instruction.c_str());
    if (yes_) return true;
    InterruptsBreakWaits(true);
    std::string line;
    const bool read = static_cast<bool>(std::getline(std::cin, line));
    InterruptsBreakWaits(false);
    StopIfInterrupted();
    return read;
  }

 private:
  bool yes_;
};

int run_selftest(SelfTestOptions& options) {
  if (options.guided && !options.session.yes && !StdinIsTerminal()) {
    throw UsageError(
        "selftest --guided asks for jumpers to be moved: there is no terminal to "
        "ask (add --yes where a fixture has them in place)");
  }
  // Nothing is asked before it starts: it changes no chip, it only moves
  // lines ("sim" alone: the loopback jumper on an empty socket).
  ChipSession session(options.session, "", TerminalUi(), "loopback");
  TerminalBridge bridge(options.session.yes);
  SelfTestRequest request;
  request.loopback = !options.noLoopback;
  request.guided = options.guided;
  const SelfTestResult result = RunSelfTest(session.adapter(), request, bridge);
  session.Close();
  std::printf("adapter %s (%s)\n", session.adapter().name.c_str(),
              session.adapter().origin.c_str());
  for (const std::string& line : result.findings) std::printf("  %s\n", line.c_str());
  for (const std::string& line : result.notes) std::printf("  note: %s\n", line.c_str());
  for (const std::string& line : result.problems) std::printf("  FAULT: %s\n", line.c_str());
  std::printf("%s\n", result.passed() ? "self-test passed" : "self-test FAILED");
  return result.passed() ? kExitOk : kExitVerifyMismatch;
}

}  // namespace

void setup_selftest(CLI::App& app) {
  auto options = std::make_shared<SelfTestOptions>();
  CLI::App* command = app.add_subcommand(
      "selftest", "Check an adapter's wiring before a chip goes in (a jumper, no chip)");
  command->add_option("--port", options->session.port,
                      "auto | direct | ppdev[:DEVICE] | sim[:CHIP,KEY=VALUE...]; "
                      "default: $LPT_EEPROM_PORT, else auto");
  command->add_option("--base", options->session.base,
                      "Base address of the parallel port (default 0x378), e.g. 0xD010");
  AddAdapterOption(*command, options->session);
  command->add_flag("--no-loopback", options->noLoopback,
                    "No jumper in: only the outputs' read-back and data-out's idle level");
  command->add_flag("--guided", options->guided,
                    "Then bridge clock, select and aux to data-out in turn, as asked");
  command->add_flag("--yes", options->session.yes,
                    "--guided: do not wait for Enter (the jumpers are in place)");
  command->add_option("--trace", options->session.trace,
                      "Write the simulated socket's line trace to FILE.vcd at the end");
  command->add_flag("-v,--verbose", options->session.verbose, "Also the port start-up report");
  command->footer(
      "Examples:\n"
      "  lpt-eeprom selftest --adapter stk200\n"
      "  lpt-eeprom selftest --adapter my-cable.adapter --guided\n"
      "  lpt-eeprom selftest --port sim:loopback,adapter=dt006,invert=data-out\n"
      "Put a jumper from the chip's data-in pin to its data-out pin (the README's\n"
      "Wiring section shows where, for each adapter), no chip. The test drives\n"
      "patterns on data-in and reads them back on data-out; a wrong inversion,\n"
      "two crossed lines or an open line is named. A two-wire adapter (i2c) needs\n"
      "no jumper: with no chip in, it pulls SDA low and lets it go, and moves SCL,\n"
      "and reads each back itself. Exit code 0 when the wiring\n"
      "matches the profile, 1 when a fault was found.");
  RunOnParse(*command, [options] { return run_selftest(*options); });
}

}  // namespace lpt::cli
