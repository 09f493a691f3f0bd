#include "cli/CommandRunner.h"

#include <CLI/CLI.hpp>
#include <cstdio>

#include "cli/ChipSession.h"
#include "cli/Interrupt.h"
#include "cli/Terminal.h"
#include "hardware/PortBackend.h"
#include "program/Modules.h"
#include "support/RunErrors.h"

namespace lpt::cli {

void ReportError(const std::string& message) {
  std::fprintf(stderr, "lpt-eeprom: %s\n", message.c_str());
}

void Say(const ChipOptions& options, const std::string& line) {
  if (!options.quiet) std::printf("%s\n", line.c_str());
}

bool ShowProgress(const ChipOptions& options) {
  return !options.quiet && StderrIsTerminal();
}

int RunReported(const std::function<int()>& run) {
  try {
    return run();
  } catch (const UsageError& error) {
    ReportError(error.what());
    return kExitUsage;
  } catch (const RangeError& error) {
    ReportError(error.what());
    return kExitUsage;
  } catch (const FileError& error) {
    ReportError(error.what());
    return kExitFileError;
  } catch (const NoPortAccess&) {
    return kExitNoPortAccess;  // the start-up chain has shown why
  } catch (const PortFault& error) {
    ReportError(std::string("the port failed: ") + error.what());
    return kExitNoPortAccess;
  } catch (const Interrupted&) {
    ReportError("interrupted; the socket was powered down");
    return kExitInterrupted;
  } catch (const std::exception& error) {
    ReportError(error.what());
    return kExitFileError;
  }
}

void RunOnParse(CLI::App& command, std::function<int()> run) {
  command.callback([run = std::move(run)]() {
    const int code = RunReported(run);
    if (code != kExitOk) throw CLI::RuntimeError(code);
  });
}

}  // namespace lpt::cli
