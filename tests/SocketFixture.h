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

  // Opens "sim:OPTIONS,time=virtual" with the line image at its start value.
  void Open(const std::string& options) {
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
