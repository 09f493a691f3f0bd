#include "support/OptionArgs.h"

#include "support/RunErrors.h"

namespace lpt {

std::optional<std::string> OptionValue(const std::vector<std::string>& args, size_t& at,
                                       const std::string& name) {
  const std::string& arg = args[at];
  if (arg == name) {
    if (at + 1 >= args.size()) throw UsageError(name + ": expected a value after it");
    return args[++at];
  }
  // "-c=25040" is no way to give a short option.
  const bool longName = name.rfind("--", 0) == 0;
  if (longName && arg.rfind(name + "=", 0) == 0) return arg.substr(name.size() + 1);
  return std::nullopt;
}

void StoreOnce(std::optional<std::string>& slot, std::string value, const std::string& name) {
  if (slot) throw UsageError(name + " given more than once");
  slot = std::move(value);
}

}  // namespace lpt
