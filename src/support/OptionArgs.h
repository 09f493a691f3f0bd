#pragma once
// The small option readers of the window programs, which take a handful of
// options and no commands (the command-line tool has its own parser): one
// value per option, given once, as "--name VALUE" or "--name=VALUE".
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace lpt {

// The value when args[at] is the option name: "--name VALUE" (advances at
// past the value) or, for a long name, "--name=VALUE". Nothing for another
// argument. A name with no value after it throws UsageError.
std::optional<std::string> OptionValue(const std::vector<std::string>& args, size_t& at,
                                       const std::string& name);
// Takes an option's value into slot; given twice it throws UsageError.
void StoreOnce(std::optional<std::string>& slot, std::string value, const std::string& name);

}  // namespace lpt
