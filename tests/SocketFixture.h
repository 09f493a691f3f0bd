#pragma once
// A simulated socket in virtual time for the tests of the line layer and the
// protocols on it, with helpers that read back what reached the chip's pins.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hardware/SimPort.h"
#include "hardware/hard.h"
#include "hardware/nthard.h"
#include "protocols/lib93.h"
#include "sim/Decoder.h"
#include "sim/TimingFindings.h"

namespace lpt::test {

inline constexpr uint64_t kNsPerUs = 1000;
inline constexpr uint64_t kNsPerMs = 1000 * 1000;

class SocketTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetLineState(); }
  void TearDown() override {
    ResetPorts();
    ResetLineState();
  }
  // Closes the port as lpt::ResetPorts does, after checking the timing of
  // the socket it closes: tests that open one socket after another call
  // this one by its plain name.
  static void ResetPorts() {
    ExpectTimingKept();
    lpt::ResetPorts();
  }

  // Opens "sim:OPTIONS,time=virtual" with the line image at its start value.
  void Open(const std::string& options) {
    ExpectTimingKept();  // of the socket this one replaces
    ConfigurePorts(ParsePortChoice("sim:" + options + ",time=virtual"));
    ASSERT_NE(ActiveSimPort(), nullptr);
    ResetLineState();
  }
  // Powers the socket and starts the trace afresh.
  void PowerUp() {
    PowerOn();
    trace().Clear();
  }

  sim::Socket& socket() { return ActiveSimPort()->socket(); }
  sim::Trace& trace() { return socket().trace(); }
  sim::Chip& chip() { return *socket().chip(); }
  std::vector<uint8_t>& memory() { return chip().Memory(); }
  uint64_t now() { return ActiveSimPort()->clock().NowNs(); }

  // The chip's timing log; nullptr with no socket open or no checked chip.
  static sim::TimingLog* Timing() {
    SimPort* sim = ActiveSimPort();
    return sim ? sim->timing() : nullptr;
  }
  // Every datasheet timing held, unless the test took the violations it meant.
  static void ExpectTimingKept() {
    if (sim::TimingLog* log = Timing()) {
      EXPECT_TRUE(log->empty()) << log->Summary();
      log->Clear();
    }
  }
  // For a test that breaks a rule on purpose: the rules broken so far, each
  // once, and the log emptied.
  static std::vector<sim::TimingRule> TakeViolations() {
    sim::TimingLog* log = Timing();
    if (log == nullptr) return {};
    std::vector<sim::TimingRule> rules = log->Rules();
    log->Clear();
    return rules;
  }
  // A known finding of the reference path: exactly count violations of its
  // rule (and no other), taken from the log.
  static void ExpectFinding(const TimingFinding& finding, uint64_t count) {
    sim::TimingLog* log = Timing();
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->count(finding.rule), count) << finding.what << "\n" << log->Summary();
    EXPECT_EQ(log->count(), log->count(finding.rule)) << log->Summary();
    log->Clear();
  }

  std::vector<uint8_t> ControlValues() {
    std::vector<uint8_t> values;
    for (const sim::TraceEvent& event : sim::ControlWrites(trace())) values.push_back(event.value);
    return values;
  }
  std::vector<sim::LineChange> Changes(sim::Line line) {
    std::vector<sim::LineChange> changes;
    for (const sim::LineChange& change : sim::LineChanges(trace())) {
      if (change.line == line) changes.push_back(change);
    }
    return changes;
  }

 private:
  static void ResetLineState() {
    ControlImage = 0;
    SpiAddressBytes = 1;
    MwAddressBits = 6;
    MwWordBits = 16;
    MwWordCount = 256;
  }
};

}  // namespace lpt::test
