#pragma once
// The datasheet timing of the socket's chips, as the models check it in
// virtual time: each limit a named parameter whose default is the
// conservative figure for 4.5 to 5.5 V across makers, per family.
#include <cstdint>
#include <string>

#include "chips/Catalogue.h"

namespace lpt::sim {

enum class TimingRule : uint8_t {
  ClockHigh,         // SCK high, rising to falling edge, while selected (24xx: SCL, always)
  ClockLow,          // SCK low, falling to rising edge, while selected (24xx: SCL, always)
  SelectSetup,       // select active to the first clock edge
  SelectHold,        // last clock edge to select inactive
  SelectInactive,    // select inactive between two instructions
  DataSetup,         // SI steady before a rising edge
  DataHold,          // SI steady after a rising edge
  OutputValid,       // SO sampled too soon after the edge that moves it
  StatusValid,       // 93xx ready/busy sampled too soon after CS rises
  PowerUp,           // supply on to the first clock edge of an instruction
  BusyInstruction,   // an instruction the chip ignored: its cycle was running
  EarlyInstruction,  // an instruction before the cycle's datasheet maximum, no ready seen
  // The two-wire bus (24xx), where SDA changing while SCL is high makes the frames.
  StartSetup,  // SCL high before SDA falls for a START (a repeated START above all)
  StartHold,   // SDA low after a START before SCL falls
  StopSetup,   // SCL high before SDA rises for a STOP
  BusFree,     // from a STOP to the next START
};
inline constexpr int kTimingRuleCount = 16;

// Minimums unless said otherwise; all in nanoseconds.
struct TimingLimits {
  ChipFamily family;
  uint64_t clockHighNs = 0;
  uint64_t clockLowNs = 0;
  uint64_t selectSetupNs = 0;
  uint64_t selectHoldNs = 0;
  uint64_t selectInactiveNs = 0;
  uint64_t dataSetupNs = 0;
  uint64_t dataHoldNs = 0;
  uint64_t outputValidNs =
      0;  // maximum delay from the moving edge (25xx SCK falling, 93xx SK rising)
  uint64_t statusValidNs = 0;  // maximum delay from CS rising to ready/busy on DO; 0: none (25xx)
  uint64_t powerUpNs = 0;
  // 24xx only (0 elsewhere). dataSetupNs is SDA before SCL rises there, and
  // outputValidNs the chip's data valid after SCL falls; the data hold after
  // SCL falls is 0, met by any order of the host's changes (SDA moving
  // before SCL falls is a START or STOP, which the model acts on).
  uint64_t startSetupNs = 0;
  uint64_t startHoldNs = 0;
  uint64_t stopSetupNs = 0;
  uint64_t busFreeNs = 0;
};

// The table's values: 25xx 200/200 clock, 250 set-up and hold, 500 inactive,
// 50/100 data, 250 output; 93xx 500/500 clock, 100 set-up and hold, 250
// inactive, 100/100 data, 500 output and status; both 1 ms from supply on.
// 24xx in standard mode (100 kHz, every part): SCL 4.7 us low / 4.0 us high,
// START set-up 4.7 and hold 4.0 us, data set-up 250 ns, STOP set-up 4.0 us,
// bus free 4.7 us, data valid 3.5 us.
TimingLimits DefaultTimingLimits(ChipFamily family);
// 24xx in fast mode (400 kHz, for the parts that take it): SCL 1.3 / 0.6 us,
// START and STOP 0.6 us, bus free 1.3 us, data set-up 100 ns, valid 0.9 us.
TimingLimits I2cFastModeLimits();

// One broken rule. For the two write-cycle rules the figure is the time since
// the cycle began and the limit the cycle's datasheet maximum (the model's
// own cycle times, not TimingLimits).
struct TimingViolation {
  uint64_t ns;  // clock time at which the rule was broken
  ChipFamily family;
  TimingRule rule;
  uint64_t measuredNs;
  uint64_t limitNs;
};

// "25xx clock high": the rule as the summary and the tests name it.
std::string RuleText(ChipFamily family, TimingRule rule);
// "25xx clock high 150 ns < 200 ns".
std::string Describe(const TimingViolation& violation);
// "150 ns", "12.500 us", "6.000 ms".
std::string FormatDuration(uint64_t ns);
// A point in time, in milliseconds with nanosecond digits: "1.234567 ms".
std::string FormatTime(uint64_t ns);

}  // namespace lpt::sim
