#pragma once
// Chip sessions in-process on the simulated socket in virtual time, with a
// person's side that records what it was told, and the chip's timing
// checked when each socket closes.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "hardware/SimPort.h"
#include "hardware/nthard.h"
#include "session/ChipSession.h"

namespace lpt::test {

class RecordingUi : public SessionUi {
 public:
  std::vector<std::string> questions;
  std::vector<std::string> warnings;
  std::vector<std::string> late;

  std::string WhyNoQuestion() override { return ""; }
  bool Confirm(const std::string& question) override {
    questions.push_back(question);
    return true;
  }
  void Note(const std::string&) override {}
  void Warn(const std::string& message) override { warnings.push_back(message); }
  void ReportAfterwards(const std::string& message, int) override { late.push_back(message); }
};

class SessionTest : public ::testing::Test {
 protected:
  void TearDown() override { Close(); }

  // "sim:SOCKET,time=virtual".
  static SessionOptions Simulated(const std::string& socket) {
    SessionOptions options;
    options.port = "sim:" + socket + ",time=virtual";
    return options;
  }
  static SimPort& sim() { return *ActiveSimPort(); }
  static std::vector<uint8_t>& memory() { return sim().socket().chip()->Memory(); }

  // Closes the port after checking that the chip saw every datasheet timing.
  static void Close() {
    if (SimPort* port = ActiveSimPort()) {
      if (sim::TimingLog* log = port->timing()) {
        EXPECT_TRUE(log->empty()) << log->Summary();
        log->Clear();
      }
    }
    ResetPorts();
  }

  // The same bytes for the same seed, with no period of their own.
  static std::vector<uint8_t> Random(size_t size, uint32_t seed = 1) {
    std::mt19937 generator(seed);
    std::vector<uint8_t> bytes(size);
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(generator());
    return bytes;
  }

  RecordingUi ui;
};

}  // namespace lpt::test
