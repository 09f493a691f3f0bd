// The interface every port backend passes, run over the simulated socket and
// over the direct backend on an emulated card at a moved base. The ppdev
// backend runs it over an emulated device (PpdevEmulationTest_linux.cpp).
#include <array>
#include <map>
#include <memory>

#include "PortBackendSuite.h"
#include "hardware/DirectPort.h"
#include "hardware/SimPort.h"
#include "sim/FaultChips.h"
#include "sim/SimConfig.h"

namespace lpt::test {
namespace {

// The program's addresses of the first port; each backend maps them.
constexpr uint16_t kData = 0x378;
constexpr uint16_t kStatus = 0x379;
constexpr uint16_t kControl = 0x37A;

TEST_P(PortBackendSuite, WritesReachTheirRegisterAndReadBack) {
  std::unique_ptr<BackendRig> rig = GetParam().make(std::nullopt);
  PortBackend& port = rig->port();
  for (uint8_t value = 0; value <= 0x0F; ++value) {
    SCOPED_TRACE(int{value});
    port.Write(kControl, value);
    EXPECT_EQ(port.Read(kControl), value);
    EXPECT_EQ(rig->Held(Reg::Control), value);
  }
  for (uint8_t supply : {0xFF, 0x00}) {
    port.Write(kData, supply);
    EXPECT_EQ(port.Read(kData), supply);
    EXPECT_EQ(rig->Held(Reg::Data), supply);
  }
}

TEST_P(PortBackendSuite, StatusShowsTheChipsOutput) {
  std::unique_ptr<BackendRig> rig = GetParam().make(std::nullopt);
  PortBackend& port = rig->port();
  port.Write(kControl, 0x03);
  port.Write(kData, 0xFF);
  for (bool high : {true, false, true}) {
    SCOPED_TRACE(high);
    rig->DriveDataIn(high);
    const uint8_t status = port.Read(kStatus);
    EXPECT_EQ(status, rig->StatusWhile(high));
    // Busy (bit 7) is inverted by the port: it reads 0 while the pin is high.
    EXPECT_EQ((status & 0x80) == 0, high);
  }
  // Writing the status register, an input, changes none of the others.
  port.Write(kStatus, 0x00);
  EXPECT_EQ(rig->Held(Reg::Control), 0x03);
  EXPECT_EQ(rig->Held(Reg::Data), 0xFF);
}

TEST_P(PortBackendSuite, PortsOutsideTheThreeRegistersReachNone) {
  std::unique_ptr<BackendRig> rig = GetParam().make(std::nullopt);
  PortBackend& port = rig->port();
  port.Write(kControl, 0x05);
  port.Write(kData, 0xFF);
  for (uint16_t other : {0x377, 0x37B, 0x37F, 0x278, 0x71, 0x0000, 0xFFFF}) {
    SCOPED_TRACE(other);
    EXPECT_EQ(port.Read(other), 0xFF);  // nothing answers: a floating bus
    port.Write(other, 0x0A);
  }
  EXPECT_EQ(rig->Held(Reg::Control), 0x05);
  EXPECT_EQ(rig->Held(Reg::Data), 0xFF);
}

TEST_P(PortBackendSuite, AnAccessThatCannotCompleteIsAPortFault) {
  std::unique_ptr<BackendRig> rig = GetParam().make(3);
  if (!rig) GTEST_SKIP() << GetParam().name << " cannot emulate a failing access";
  PortBackend& port = rig->port();
  port.Write(kControl, 0x0B);
  port.Write(kData, 0xFF);
  port.Read(kStatus);
  EXPECT_THROW(port.Write(kControl, 0x03), PortFault);
  EXPECT_THROW(port.Read(kStatus), PortFault);
  EXPECT_THROW(port.Write(kData, 0x00), PortFault);
  // What could not complete did not land either.
  EXPECT_EQ(rig->Held(Reg::Control), 0x0B);
  EXPECT_EQ(rig->Held(Reg::Data), 0xFF);
}

// The simulated socket, empty but for a chip whose output the rig sets.
class SimRig final : public BackendRig {
 public:
  explicit SimRig(std::optional<uint64_t> failAfter) : port_(Config(failAfter)) {}
  PortBackend& port() override { return port_; }
  uint8_t Held(Reg reg) override {
    // Read from the socket itself, past the backend and its access count.
    return port_.socket().ReadRegister(reg == Reg::Data ? 0 : reg == Reg::Status ? 1 : 2);
  }
  void DriveDataIn(bool high) override {
    port_.socket().Insert(std::make_unique<sim::StuckChip>(high));
  }
  // The other status inputs are pulled up on the board.
  uint8_t StatusWhile(bool high) const override { return high ? 0x7F : 0xFF; }

 private:
  static sim::SimConfig Config(std::optional<uint64_t> failAfter) {
    sim::SimConfig config = sim::ParseSimConfig("empty,time=virtual");
    config.failAfter = failAfter;
    return config;
  }
  SimPort port_;
};

// A card at 0xD010 on an emulated I/O bus in place of the processor's port
// instructions: the direct backend's own code, mapping included, runs.
// With accessesLeft set, each access uses one up; once none are left every
// access faults, as an instruction does once the right to the port is gone.
struct EmulatedBus {
  struct FaultGuard {};
  static constexpr uint16_t kCardBase = 0xD010;
  static inline std::map<uint16_t, uint8_t> ports;  // what each port holds
  static inline std::optional<uint64_t> accessesLeft;
  static bool Faults() {
    if (!accessesLeft) return false;
    if (*accessesLeft == 0) return true;
    --*accessesLeft;
    return false;
  }
  static bool In(uint16_t port, uint8_t& value) {
    if (Faults()) return true;
    auto it = ports.find(port);
    value = it == ports.end() ? 0xFF : it->second;
    return false;
  }
  static bool Out(uint16_t port, uint8_t value) {
    if (Faults()) return true;
    // Only the card decodes addresses; its status register is an input.
    if (port == kCardBase || port == kCardBase + 2) ports[port] = value;
    return false;
  }
  static bool ProbeFaults() { return false; }
};

class DirectRig final : public BackendRig {
 public:
  explicit DirectRig(std::optional<uint64_t> failAfter)
      : port_(EmulatedBus::kCardBase, DriverFallback::None) {
    EmulatedBus::accessesLeft = failAfter;
    EmulatedBus::ports = {{EmulatedBus::kCardBase, 0x00},
                          {EmulatedBus::kCardBase + 1, 0x00},
                          {EmulatedBus::kCardBase + 2, 0x00}};
  }
  PortBackend& port() override { return port_; }
  uint8_t Held(Reg reg) override {
    return EmulatedBus::ports[EmulatedBus::kCardBase + static_cast<uint16_t>(reg)];
  }
  void DriveDataIn(bool high) override {
    EmulatedBus::ports[EmulatedBus::kCardBase + 1] = StatusWhile(high);
  }
  // Not a pulled-up pattern: every bit must pass through as it is.
  uint8_t StatusWhile(bool high) const override { return high ? 0x47 : 0xB8; }

 private:
  BasicDirectPort<EmulatedBus> port_;
};

INSTANTIATE_TEST_SUITE_P(
    Backends, PortBackendSuite,
    ::testing::Values(
        RigMaker{"Sim",
                 [](std::optional<uint64_t> failAfter) -> std::unique_ptr<BackendRig> {
                   return std::make_unique<SimRig>(failAfter);
                 }},
        RigMaker{"DirectAtMovedBase",
                 [](std::optional<uint64_t> failAfter) -> std::unique_ptr<BackendRig> {
                   return std::make_unique<DirectRig>(failAfter);
                 }}),
    RigName);

}  // namespace
}  // namespace lpt::test
