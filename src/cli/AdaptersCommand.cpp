#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <string>

#include "chips/Adapter.h"
#include "cli/CommandRunner.h"
#include "cli/Commands.h"
#include "program/ExitCodes.h"

namespace lpt::cli {

namespace {

void Print(const Adapter& adapter) {
  std::string head = adapter.name;
  if (head.size() < 12) head.resize(12, ' ');
  std::printf("%s %s%s\n", head.c_str(), adapter.summary.c_str(),
              adapter.isDefault() ? " (default)" : "");
  for (const std::string& line : DescribeAdapter(adapter)) std::printf("  %s\n", line.c_str());
}

// Every built-in adapter with its lines; or the one named, which checks a
// profile file.
int run_adapters(const std::string& which) {
  if (!which.empty()) {
    Print(LoadAdapter(which));
    return kExitOk;
  }
  bool first = true;
  for (const Adapter& adapter : BuiltInAdapters()) {
    if (!first) std::printf("\n");
    first = false;
    Print(adapter);
  }
  return kExitOk;
}

}  // namespace

void setup_adapters(CLI::App& app) {
  auto which = std::make_shared<std::string>();
  CLI::App* command = app.add_subcommand(
      "adapters", "List the built-in adapters (cables and the socket) with their lines");
  command->add_option("adapter", *which,
                      "Show only this one: a built-in name, or a profile file (which checks it)");
  command->footer(
      "Examples:\n"
      "  lpt-eeprom adapters\n"
      "  lpt-eeprom adapters my-cable.adapter\n"
      "Bits: D0..D7 data (pins 2-9), C0 pin 1, C1 pin 14, C2 pin 16, C3 pin 17,\n"
      "S3 pin 15, S4 pin 13, S5 pin 12, S6 pin 10, S7 pin 11. data-in is the chip's\n"
      "serial input (SI, DI), data-out its output (SO, DO); ~ marks a line the cable\n"
      "inverts. scl and sda are the two-wire lines of 24-series parts: sda is pulled low\n"
      "through an open-drain stage and read back on the status bit named after it.\n"
      "The README's Wiring section shows each with its self-test loopback.");
  RunOnParse(*command, [which] { return run_adapters(*which); });
}

}  // namespace lpt::cli
