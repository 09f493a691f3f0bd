#include "hardware/PortChoice.h"

#include <string_view>

#include "sim/SimConfig.h"

namespace lpt {

namespace {

constexpr const char* kExpectedChoice =
    "expected auto, direct, ppdev[:DEVICE] or sim[:CHIP[,KEY=VALUE...]]";

// The three registers base, base+1, base+2 must all be port numbers.
constexpr uint32_t kHighestBase = 0xFFFF - 2;

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

// Takes device=PATH out of the sim text: it belongs to the driver chain,
// not to the socket.
std::string SplitSimDevice(const std::string& text, std::string& device) {
  std::string rest;
  bool kept = false;
  size_t start = 0;
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    std::string item = text.substr(start, comma - start);
    if (item.rfind("device=", 0) == 0) {
      device = item.substr(7);
      if (device.empty()) {
        throw UsageError("--port sim option device=: expected a device path such as " +
                         std::string(kDefaultPpdevDevice));
      }
    } else {
      // The chip, when given, stays in first place.
      rest += kept ? "," + item : item;
      kept = true;
    }
    start = comma + 1;
  }
  return rest;
}

}  // namespace

PortChoice ParsePortChoice(const std::string& text) {
  PortChoice choice;
  std::string_view view(text);
  std::string_view kind = view.substr(0, view.find(':'));
  bool hasArgument = kind.size() < view.size();
  std::string argument = hasArgument ? text.substr(kind.size() + 1) : std::string();

  if (kind == "auto" || kind == "direct") {
    if (hasArgument) {
      throw UsageError("--port " + Quoted(text) + ": " + std::string(kind) +
                       " takes no argument (the base address is given with --base)");
    }
    choice.kind = kind == "auto" ? PortChoice::Kind::Auto : PortChoice::Kind::Direct;
  } else if (kind == "ppdev") {
    choice.kind = PortChoice::Kind::Ppdev;
    if (hasArgument) {
      if (argument.empty()) {
        throw UsageError("--port " + Quoted(text) + ": expected a device path after ppdev:, " +
                         "such as ppdev:" + kDefaultPpdevDevice);
      }
      choice.device = argument;
    }
  } else if (kind == "sim") {
    choice.kind = PortChoice::Kind::Sim;
    choice.sim = SplitSimDevice(argument, choice.device);
    try {
      sim::ParseSimConfig(choice.sim);
    } catch (const UsageError& error) {
      throw UsageError("--port " + Quoted(text) + ": " + error.what());
    }
  } else {
    throw UsageError("--port " + Quoted(text) + ": " + kExpectedChoice);
  }
  return choice;
}

uint16_t ParsePortBase(const std::string& text) {
  auto fail = [&]() -> uint16_t {
    throw UsageError("port base " + Quoted(text) +
                     ": expected a port number such as 0x378, 0xD010 or 888, from 1 to 0xFFFD");
  };
  std::string_view digits(text);
  int radix = 10;
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    radix = 16;
    digits.remove_prefix(2);
  }
  if (digits.empty()) return fail();
  uint32_t value = 0;
  for (char c : digits) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (radix == 16 && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (radix == 16 && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return fail();
    }
    value = value * radix + digit;
    if (value > kHighestBase) return fail();
  }
  if (value == 0) return fail();
  return static_cast<uint16_t>(value);
}

PortChoice PortChoiceFrom(const std::string* option, const char* environment) {
  if (option != nullptr) return ParsePortChoice(*option);
  if (environment != nullptr && *environment != '\0') {
    try {
      return ParsePortChoice(environment);
    } catch (const UsageError& error) {
      throw UsageError(std::string("LPT_EEPROM_PORT: ") + error.what());
    }
  }
  return PortChoice{};
}

}  // namespace lpt
