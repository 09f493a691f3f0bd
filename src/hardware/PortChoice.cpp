#include "hardware/PortChoice.h"

#include <string_view>

#include "support/TextParse.h"

namespace lpt {

namespace {

constexpr const char* kExpectedChoice =
    "expected auto, direct, inpout, ppdev[:DEVICE] or sim[:CHIP[,KEY=VALUE...]]";

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

// The sim text without its device= items, which belong to the driver chain
// rather than to the socket.
std::string WithoutDevice(const std::string& text) {
  std::string rest;
  bool kept = false;
  size_t start = 0;
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    const std::string item = text.substr(start, comma - start);
    const size_t equals = item.find('=');
    if (equals == std::string::npos || Lower(item.substr(0, equals)) != "device") {
      rest += kept ? "," + item : item;
      kept = true;
    }
    start = comma + 1;
  }
  return rest;
}

}  // namespace

PortChoice ParsePortChoice(const std::string& text, std::string_view simChip) {
  PortChoice choice;
  // The kind in any case, as the chip of -c; what follows it is the
  // device's path or the socket's text, each with its own rule.
  const size_t colon = text.find(':');
  const std::string kind = Lower(text.substr(0, colon));
  bool hasArgument = colon != std::string::npos;
  std::string argument = hasArgument ? text.substr(colon + 1) : std::string();

  if (kind == "auto" || kind == "direct" || kind == "inpout") {
    if (hasArgument) {
      throw UsageError("--port " + Quoted(text) + ": " + kind +
                       " takes no argument (the base address is given with --base)");
    }
    choice.kind = kind == "auto"     ? PortChoice::Kind::Auto
                  : kind == "direct" ? PortChoice::Kind::Direct
                                     : PortChoice::Kind::InpOut;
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
    try {
      choice.simConfig = sim::ParseSimConfig(argument, simChip);
    } catch (const UsageError& error) {
      throw UsageError("--port " + Quoted(text) + ": " + error.what());
    }
    if (choice.simConfig.device) choice.device = *choice.simConfig.device;
    choice.sim = WithoutDevice(argument);
  } else {
    throw UsageError("--port " + Quoted(text) + ": " + kExpectedChoice);
  }
  return choice;
}

uint16_t ParsePortBase(const std::string& text) {
  const std::optional<uint64_t> base = ParseNumber(text, 1, kHighestPortBase);
  if (!base) {
    throw UsageError("port base " + Quoted(text) + ": " +
                     NumberExpected(1, kHighestPortBase, true) + ", such as 0x378 or 0xD010");
  }
  return static_cast<uint16_t>(*base);
}

PortChoice PortChoiceFrom(const std::string* option, const char* environment,
                          std::string_view simChip) {
  if (option != nullptr) return ParsePortChoice(*option, simChip);
  if (environment != nullptr && *environment != '\0') {
    try {
      return ParsePortChoice(environment, simChip);
    } catch (const UsageError& error) {
      throw UsageError(std::string("LPT_EEPROM_PORT: ") + error.what());
    }
  }
  return PortChoice{};
}

}  // namespace lpt
