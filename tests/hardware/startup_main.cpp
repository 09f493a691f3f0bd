// lpt-startup: runs the program's start-up chain and nothing else, so that a
// test can watch a whole process get (or fail to get) port access.
//   lpt-startup [--port PORT] [--base N]     (LPT_EEPROM_PORT as the window)
// Prints the port access report, the delay calibration and ExeDir; writes
// one byte to the data register only when start-up succeeded; then shuts
// down and prints the module log. Under the simulated socket it ends with
// "sim accesses: N", the socket's own count of register accesses.
// Exit: 0 started, 2 no port access, 3 bad option.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "hardware/DelUnit.h"
#include "hardware/hard.h"
#include "hardware/nthard.h"
#include "program/ExitCodes.h"
#include "program/Modules.h"
#include "sim/Trace.h"
#include "support/FileUnit.h"

namespace {

lpt::PortChoice ParseOptions(int argc, char** argv) {
  std::string port;
  bool havePort = false;
  std::string base;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&](const std::string& name) {
      if (arg.rfind(name + "=", 0) == 0) return arg.substr(name.size() + 1);
      if (i + 1 >= argc) throw lpt::UsageError(name + ": expected a value");
      return std::string(argv[++i]);
    };
    if (arg == "--port" || arg.rfind("--port=", 0) == 0) {
      port = value("--port");
      havePort = true;
    } else if (arg == "--base" || arg.rfind("--base=", 0) == 0) {
      base = value("--base");
    } else {
      throw lpt::UsageError("unknown argument \"" + arg + "\": expected --port PORT or --base N");
    }
  }
  lpt::PortChoice choice =
      lpt::PortChoiceFrom(havePort ? &port : nullptr, std::getenv("LPT_EEPROM_PORT"));
  if (!base.empty()) choice.base = lpt::ParsePortBase(base);
  return choice;
}

void PrintSimAccesses() {
  if (lpt::sim::Trace* trace = lpt::ActivePort->RegisterTrace()) {
    std::printf("sim accesses: %zu\n", trace->events.size());
  }
}

}  // namespace

int main(int argc, char** argv) {
  try {
    lpt::ConfigurePorts(ParseOptions(argc, argv));
  } catch (const lpt::UsageError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return lpt::kExitUsage;
  }

  lpt::ModuleChain chain(lpt::StandardModules());
  const bool started = chain.StartUp();
  std::printf("%s", lpt::PortAccessReport().c_str());
  int exitCode = lpt::kExitNoPortAccess;
  if (started) {
    std::printf("LoopsPerMicrosecond: %lld\n", static_cast<long long>(lpt::LoopsPerMicrosecond));
    std::printf("ExeDir: %s\n", lpt::ExeDir.c_str());
    exitCode = lpt::kExitOk;
    try {
      lpt::PortWrite(lpt::DataPort, 0x00);
    } catch (const lpt::PortFault& fault) {
      std::fprintf(stderr, "%s\n", fault.what());
      exitCode = lpt::kExitNoPortAccess;
    }
    chain.ShutDown();
  }
  for (const std::string& line : chain.log()) std::printf("%s\n", line.c_str());
  PrintSimAccesses();
  std::fflush(stdout);
  return exitCode;
}
