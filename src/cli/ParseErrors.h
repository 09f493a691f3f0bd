#pragma once
// The option parser's complaints in the tool's own words: every line starts
// with the program's name, an unknown option or command comes with the
// nearest real one ("did you mean --port?"), a value with the values the
// option takes, and the hint names the command whose options were wrong.
#include <string>
#include <vector>

namespace CLI {
class App;
class Error;
class Validator;
}  // namespace CLI

namespace lpt::cli {

inline constexpr const char* kProgramName = "lpt-eeprom";

// For CLI::App::failure_message.
std::string FailureText(const CLI::App* app, const CLI::Error& error);

// Checks for option values, saying what is expected: "expected fast or
// reference, not slow". Choices takes any case and leaves the value lower-case.
CLI::Validator Choices(const std::vector<std::string>& names);
CLI::Validator NumberFrom(unsigned long long first, unsigned long long last);
CLI::Validator Number();

}  // namespace lpt::cli
