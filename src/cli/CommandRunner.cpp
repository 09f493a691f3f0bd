/*
 * Runs a command's function, turns what it throws into a message and an exit code, and then adds
 * the failures noted while it wound down. The stream for summaries, the start time and the late
 * failures are file-scope state that RunReported resets at each start, so commands must run one at
 * a time and not nested in each other. RunOnParse ties this to CLI11, which calls it once the
 * subcommand has been parsed.
 */
#include "cli/CommandRunner.h"

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <vector>

#include "cli/Interrupt.h"
#include "cli/Terminal.h"
#include "hardware/FastLines.h"
#include "hardware/PortBackend.h"
#include "production/Database.h"
#include "program/ExitCodes.h"
#include "session/Cancel.h"
#include "session/ChipAccess.h"
#include "session/ChipSession.h"
#include "support/RunErrors.h"

namespace lpt::cli {

namespace {

struct LateFailure {
  std::string message;
  int code;
};
std::vector<LateFailure> lateFailures;
FILE* summaries = stdout;
std::chrono::steady_clock::time_point commandStart = std::chrono::steady_clock::now();

// The first matching handler wins, so the named types must stay above std::exception, which would
// otherwise take those that derive from it.
int Reported(const std::function<int()>& run) {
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
  } catch (const ChipNotAnswering& error) {
    ReportError(error.what());
    return kExitChipCheck;
  } catch (const ChipStillBusy& error) {
    ReportError(error.what());
    return kExitNoPortAccess;
  } catch (const PortFault& error) {
    ReportError(std::string("the port failed: ") + error.what());
    return kExitNoPortAccess;
  } catch (const Cancelled& cancelled) {
    // A write says what it left on the chip, so that the person knows
    // whether to run it again.
    ReportError("interrupted by " + InterruptCause() + "; the socket was powered down" +
                (cancelled.left().empty() ? "" : "; " + cancelled.left()));
    return InterruptExitCode();
  } catch (const DatabaseError& error) {
    ReportError(error.what());
    return kExitFileError;
  } catch (const std::exception& error) {
    ReportError(std::string("unexpected failure: ") + error.what());
    return kExitFileError;
  }
}

}  // namespace

void ReportError(const std::string& message) {
  std::fprintf(stderr, "lpt-eeprom: %s\n", message.c_str());
}

void ReportAfterwards(const std::string& message, int code) {
  lateFailures.push_back({message, code});
}

void Say(const ChipOptions& options, const std::string& line) {
  if (!options.quiet) std::fprintf(summaries, "%s\n", line.c_str());
}

void SummariesToStderr() {
  summaries = stderr;
}

bool ShowProgress(const ChipOptions& options) {
  return !options.quiet && StderrIsTerminal();
}

double CommandSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - commandStart).count();
}

int RunReported(const std::function<int()>& run) {
  lateFailures.clear();
  summaries = stdout;
  // Set again here: the initial value dates from program start, before the command line was read.
  commandStart = std::chrono::steady_clock::now();
  int code = Reported(run);
  // run has returned and its locals are gone, so their destructors have had the chance to add to
  // the list. A late code replaces kExitOk; once code holds a failure, later entries only add
  // their message.
  for (const LateFailure& late : lateFailures) {
    ReportError(late.message);
    if (code == kExitOk) code = late.code;
  }
  lateFailures.clear();
  return code;
}

void RunOnParse(CLI::App& command, std::function<int()> run) {
  command.callback([run = std::move(run)]() {
    const int code = RunReported(run);
    // A CLI11 callback returns nothing, so the code can leave only as an exception.
    if (code != kExitOk) throw CLI::RuntimeError(code);
  });
}

}  // namespace lpt::cli
