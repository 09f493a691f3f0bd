/*
 * Holds the limit figures for each chip family and the wording of rules, times and violations.
 * Describe joins RuleText and FormatDuration into one line, which TimingLog::Summary takes apart
 * again and the VCD writer puts in its comments. Nothing here keeps state.
 */
#include "sim/TimingRules.h"

#include <cstdio>

namespace lpt::sim {

namespace {

constexpr uint64_t kSupplySettleNs = 1'000'000;  // supply on to the first instruction, both

const char* FamilyText(ChipFamily family) {
  switch (family) {
    case ChipFamily::Spi25:
      return "25xx";
    case ChipFamily::Microwire93:
      return "93xx";
    case ChipFamily::I2c24:
      break;
  }
  return "24xx";
}

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// new rule without a name; "?" is left for values outside the enum.
const char* Name(TimingRule rule) {
  switch (rule) {
    case TimingRule::ClockHigh:
      return "clock high";
    case TimingRule::ClockLow:
      return "clock low";
    case TimingRule::SelectSetup:
      return "select set-up";
    case TimingRule::SelectHold:
      return "select hold";
    case TimingRule::SelectInactive:
      return "select inactive";
    case TimingRule::DataSetup:
      return "data-in set-up";
    case TimingRule::DataHold:
      return "data-in hold";
    case TimingRule::OutputValid:
      return "data-out sampled";
    case TimingRule::StatusValid:
      return "ready/busy sampled";
    case TimingRule::PowerUp:
      return "supply on to first instruction";
    case TimingRule::BusyInstruction:
      return "instruction to a busy chip";
    case TimingRule::EarlyInstruction:
      return "instruction with no ready status read";
    case TimingRule::StartSetup:
      return "START set-up";
    case TimingRule::StartHold:
      return "START hold";
    case TimingRule::StopSetup:
      return "STOP set-up";
    case TimingRule::BusFree:
      return "bus free";
  }
  return "?";
}

}  // namespace

TimingLimits DefaultTimingLimits(ChipFamily family) {
  if (family == ChipFamily::I2c24) {
    // The select, data hold and status limits are not named, so they keep the struct's 0.
    return {.family = family,
            .clockHighNs = 4000,
            .clockLowNs = 4700,
            .dataSetupNs = 250,
            .outputValidNs = 3500,
            .powerUpNs = kSupplySettleNs,
            .startSetupNs = 4700,
            .startHoldNs = 4000,
            .stopSetupNs = 4000,
            .busFreeNs = 4700};
  }
  if (family == ChipFamily::Spi25) {
    // Positional, so the order of the fields in TimingLimits matters: clock high and low, select
    // set-up, hold and inactive, data set-up and hold, output, status, power-up. Reordering the
    // uint64_t fields would still compile but shift the figures. The four START, STOP and bus
    // fields stay 0.
    return {family, 200, 200, 250, 250, 500, 50, 100, 250, 0, kSupplySettleNs};
  }
  return {family, 500, 500, 100, 100, 250, 100, 100, 500, 500, kSupplySettleNs};
}

TimingLimits I2cFastModeLimits() {
  return {.family = ChipFamily::I2c24,
          .clockHighNs = 600,
          .clockLowNs = 1300,
          .dataSetupNs = 100,
          .outputValidNs = 900,
          .powerUpNs = kSupplySettleNs,
          .startSetupNs = 600,
          .startHoldNs = 600,
          .stopSetupNs = 600,
          .busFreeNs = 1300};
}

std::string RuleText(ChipFamily family, TimingRule rule) {
  return std::string(FamilyText(family)) + " " + Name(rule);
}

std::string FormatDuration(uint64_t ns) {
  char text[32];
  // Below 1 ms no digit is lost: 999,999 ns gives "999.999 us". From there on the figure is
  // rounded to whole microseconds, so 1,234,567 ns gives "1.235 ms".
  if (ns < 1000) {
    std::snprintf(text, sizeof text, "%llu ns", static_cast<unsigned long long>(ns));
  } else if (ns < 1'000'000) {
    std::snprintf(text, sizeof text, "%.3f us", static_cast<double>(ns) / 1e3);
  } else {
    std::snprintf(text, sizeof text, "%.3f ms", static_cast<double>(ns) / 1e6);
  }
  return text;
}

std::string FormatTime(uint64_t ns) {
  char text[40];
  // Integer arithmetic keeps every nanosecond however long the run. The remainder needs its
  // leading zeros: 1,000,050 ns is "1.000050 ms", not "1.50 ms".
  std::snprintf(text, sizeof text, "%llu.%06llu ms",
                static_cast<unsigned long long>(ns / 1'000'000),
                static_cast<unsigned long long>(ns % 1'000'000));
  return text;
}

std::string Describe(const TimingViolation& v) {
  // Every branch must begin with this text and one space, since TimingLog::Summary cuts off
  // exactly that many characters.
  const std::string rule = RuleText(v.family, v.rule);
  const std::string measured = FormatDuration(v.measuredNs), limit = FormatDuration(v.limitNs);
  switch (v.rule) {
    case TimingRule::OutputValid:
      return rule + " " + measured + " after the clock edge < " + limit;
    case TimingRule::StatusValid:
      return rule + " " + measured + " after CS rose < " + limit;
    case TimingRule::BusyInstruction:
      return rule + " " + measured + " into its cycle (maximum " + limit + ")";
    case TimingRule::EarlyInstruction:
      return rule + " " + measured + " into the cycle < its maximum " + limit;
    default:
      return rule + " " + measured + " < " + limit;
  }
}

}  // namespace lpt::sim
