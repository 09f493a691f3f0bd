#include "cli/ParseErrors.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <regex>

#include "support/TextParse.h"

namespace lpt::cli {

namespace {

// A mistyped name is at most this many edits from the one meant.
constexpr size_t kMostEdits = 2;

size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// " (did you mean --port?)" for the nearest name, or "" when none is near.
std::string Suggestion(const std::string& given, const std::vector<std::string>& names) {
  std::string best;
  size_t bestEdits = kMostEdits + 1;
  for (const std::string& name : names) {
    const size_t edits = EditDistance(given, name);
    if (edits < bestEdits && edits < name.size() / 2 + 1) {
      best = name;
      bestEdits = edits;
    }
  }
  return best.empty() ? "" : " (did you mean " + best + "?)";
}

std::vector<std::string> OptionNames(const CLI::App& app) {
  std::vector<std::string> names;
  for (const CLI::Option* option : app.get_options()) {
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
    for (const std::string& name : option->get_snames()) names.push_back("-" + name);
  }
  return names;
}

std::string CommandList(const CLI::App& app) {
  std::string list;
  for (const CLI::App* command : app.get_subcommands({})) {
    if (!list.empty()) list += ", ";
    list += command->get_name();
  }
  return list;
}

// "--prot", "-x": what the parser takes for an option's name.
bool LooksLikeOption(const std::string& argument) {
  return argument.size() > 1 && argument[0] == '-';
}

// What the deepest command parsed did not take: an option it lacks, or an
// argument too many.
std::string UnexpectedText(const CLI::App& command) {
  const std::vector<std::string> left = command.remaining();
  if (left.empty()) return "unexpected arguments";
  const auto option = std::find_if(left.begin(), left.end(), LooksLikeOption);
  if (option == left.end()) return "unexpected argument '" + left.front() + "'";
  const std::string name = option->substr(0, option->find('='));
  return "unknown option '" + name + "'" + Suggestion(name, OptionNames(command));
}

// The top level with no command: a mistyped one, an unknown option, or none.
std::string NoCommandText(const CLI::App& app) {
  const std::vector<std::string> left = app.remaining();
  if (left.empty()) return "name a command: " + CommandList(app);
  const std::string& given = left.front();
  if (LooksLikeOption(given)) {
    return "unknown option '" + given + "'" + Suggestion(given, OptionNames(app));
  }
  std::vector<std::string> names;
  for (const CLI::App* command : app.get_subcommands({})) names.push_back(command->get_name());
  return "unknown command '" + given + "'" + Suggestion(given, names);
}

// The parser's own sentences, as the tool says them.
std::string OwnWords(const CLI::App& app, const CLI::App& command, const CLI::Error& error) {
  const std::string what = error.what();
  // The kind by type: CLI11 names some errors after the command instead.
  const bool extras = dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr;
  if (&command == &app && app.get_subcommands().empty() &&
      (extras || dynamic_cast<const CLI::RequiredError*>(&error) != nullptr)) {
    return NoCommandText(app);
  }
  if (extras) return UnexpectedText(command);
  // The parser checks required options before it looks at what it did not
  // take, so "--prot sim" would be reported as --port missing: the
  // mistyped option is the mistake to name.
  if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr) {
    const std::vector<std::string> left = command.remaining();
    if (std::any_of(left.begin(), left.end(), LooksLikeOption)) return UnexpectedText(command);
  }
  std::smatch match;
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
    if (std::regex_match(what, match, std::regex(R"((\S+): \d+ required \S+ missing)"))) {
      return match[1].str() + " needs a value";
    }
    if (std::regex_match(what, match, std::regex(R"((\S+): At Most \d+ required.*)"))) {
      return match[1].str() + " is given more than once";
    }
  }
  if (dynamic_cast<const CLI::ConversionError*>(&error) != nullptr &&
      std::regex_match(what, match, std::regex(R"(Could not convert: (\S+) = (.*))"))) {
    return match[1].str() + ": expected a number, not " + match[2].str();
  }
  return what;
}

bool IsDecimal(const std::string& value) {
  constexpr size_t kMostDigits = 19;  // every such number fits 64 bits
  return !value.empty() && value.size() <= kMostDigits &&
         value.find_first_not_of("0123456789") == std::string::npos;
}

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
    text += names[i];
  }
  return text;
}

}  // namespace

std::string FailureText(const CLI::App* app, const CLI::Error& error) {
  std::string commandName = kProgramName;
  const CLI::App* command = app;
  for (const CLI::App* sub = app; sub != nullptr;) {
    const auto parsed = sub->get_subcommands();
    sub = parsed.empty() ? nullptr : parsed.front();
    if (sub != nullptr) {
      commandName += " " + sub->get_name();
      command = sub;
    }
  }
  std::string what = OwnWords(*app, *command, error);
  while (!what.empty() && what.back() == '\n') what.pop_back();
  std::string text;
  size_t start = 0;
  for (size_t end; (end = what.find('\n', start)) != std::string::npos; start = end + 1) {
    text += std::string(kProgramName) + ": " + what.substr(start, end - start) + "\n";
  }
  text += std::string(kProgramName) + ": " + what.substr(start) + " (see '" + commandName +
          " --help')\n";
  return text;
}

CLI::Validator Choices(const std::vector<std::string>& names) {
  return CLI::Validator(
      [names](std::string& value) -> std::string {
        const std::string word = Lower(value);
        if (std::find(names.begin(), names.end(), word) == names.end()) {
          return "expected " + Joined(names) + ", not " + value;
        }
        value = word;
        return "";
      },
      "");
}

CLI::Validator NumberFrom(unsigned long long first, unsigned long long last) {
  return CLI::Validator(
      [first, last](std::string& value) -> std::string {
        if (IsDecimal(value) && std::stoull(value) >= first && std::stoull(value) <= last)
          return "";
        return "expected a number from " + std::to_string(first) + " to " + std::to_string(last) +
               ", not " + value;
      },
      "");
}

CLI::Validator Number() {
  return CLI::Validator(
      [](std::string& value) -> std::string {
        return IsDecimal(value) ? "" : "expected a number, not " + value;
      },
      "");
}

}  // namespace lpt::cli
