#pragma once
// --retry-slower: a command whose reads came back wrong (passes that
// disagree, a verify that fails, a check before the command that finds no
// chip answering as the part) runs again with the clock half period
// doubled, up to session/AccessProfile.h's kSlowestRetryClockUs, until it
// reads right: a socket behind long leads or a clip often reads right at a
// slower clock.
#include <functional>
#include <optional>
#include <string>

#include "cli/ChipOptions.h"

namespace CLI {
class App;
}

namespace lpt::cli {

// The flag, with its help naming the clocks it tries.
void AddRetrySlowerOption(CLI::App& command, bool& retrySlower);
// Refuses --retry-slower on the reference path, whose timing is fixed.
void CheckRetrySlower(const ChipOptions& options, bool retrySlower);

// "the datasheet clock", "--clock-us 4".
std::string ClockText(uint32_t clockUs);

// One run of the command at the clock of options. It returns what came back
// wrong to be tried again slower, or nothing when it is done. On the last
// run (last: no slower clock is left, or no retry asked) it ends the command
// itself, successful or not, and returns nothing.
using SlowerAttempt =
    std::function<std::optional<std::string>(const ChipOptions& options, bool last)>;

// Runs attempt at the options' clock, then while it asks and retry is on at
// each slower clock, saying on stderr what came back wrong and which clock
// comes next. The check before the command failing counts as a reason too,
// but for the last run. Returns the clock of the run that ended the command.
uint32_t RunRetryingSlower(const ChipOptions& options, bool retry, const SlowerAttempt& attempt);

}  // namespace lpt::cli
