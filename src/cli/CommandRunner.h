#pragma once
// Runs one subcommand and turns its failure into one line on stderr and its
// exit code (program/ExitCodes.h).
#include <functional>
#include <string>

#include "cli/ChipOptions.h"

namespace CLI {
class App;
}

namespace lpt::cli {

// The exit code of run, with every failure reported.
int RunReported(const std::function<int()>& run);

// Sets command's callback to run it; a non-zero exit code leaves the parse
// as a CLI::RuntimeError carrying that code (see main).
void RunOnParse(CLI::App& command, std::function<int()> run);

// "lpt-eeprom: message" on stderr.
void ReportError(const std::string& message);
// A failure found while a command winds down (powering down, storing the
// simulated chip, writing the trace): reported after the command's own
// outcome, and the command ends with code unless it fails already.
void ReportAfterwards(const std::string& message, int code);
// A summary line on stdout, unless -q.
void Say(const ChipOptions& options, const std::string& line);
// For the rest of the command, summary lines go to stderr: stdout carries
// the file (-o -).
void SummariesToStderr();
// The bar is for a person watching: on a terminal, and not with -q.
bool ShowProgress(const ChipOptions& options);
// Seconds since the command began: the whole command, the socket's power
// pauses and the file work included, as a stopwatch would time it.
double CommandSeconds();

}  // namespace lpt::cli
