// The direct backend in a process without the right to the port (no grant,
// or a driver that opened nothing): every access is a PortFault naming the
// port, for as long as a backend lives, and other faults are left alone.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "hardware/DirectPort.h"
#include "hardware/nthard.h"

#if !defined(_WIN32)
#include <signal.h>

#include "hardware/PortInstructions.h"
#endif

namespace lpt {
namespace {

class DirectPortFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!DirectReadFaults()) GTEST_SKIP() << "this process may run port instructions";
  }
  void TearDown() override { ResetPorts(); }
};

// The fault's message, or "" when the access completed.
std::string FaultOf(const std::function<void()>& access) {
  try {
    access();
  } catch (const PortFault& fault) {
    return fault.what();
  }
  return "";
}

TEST_F(DirectPortFaultTest, EveryAccessIsAPortFaultNamingThePort) {
  DirectPort port(0x378, DriverFallback::None);
  const struct {
    const char* what;
    std::function<void()> access;
    const char* names;
  } cases[] = {
      {"control write", [&] { port.Write(0x37A, 0x0B); }, "port 0x37A"},
      {"status read", [&] { port.Read(0x379); }, "port 0x379"},
      {"data write", [&] { port.Write(0x378, 0x00); }, "port 0x378"},
  };
  // Twice round: a fault leaves the handler ready for the next one.
  for (int round = 0; round < 2; ++round) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      const std::string fault = FaultOf(c.access);
      EXPECT_NE(fault.find(c.names), std::string::npos) << "fault: \"" << fault << "\"";
    }
  }
}

TEST_F(DirectPortFaultTest, TheConfiguredBackendFaultsThroughPortReadAndWrite) {
  ConfigurePorts(ParsePortChoice("direct"));
  EXPECT_THROW(PortWrite(0x37A, 0x0B), PortFault);
  EXPECT_THROW(PortRead(0x379), PortFault);
  // Shutting down gives nothing back here; a later backend faults the same.
  ResetPorts();
  ConfigurePorts(ParsePortChoice("direct"));
  EXPECT_THROW(PortWrite(0x378, 0x00), PortFault);
}

#if !defined(_WIN32)
void MarkerHandler(int) {}

TEST_F(DirectPortFaultTest, OtherFaultsStillEndTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  DirectPort port(0x378, DriverFallback::None);
  // A bare port instruction is not the backend's; nor is a null write.
  EXPECT_EXIT(InByte(0x379), ::testing::KilledBySignal(SIGSEGV), "");
  EXPECT_EXIT(*static_cast<volatile int*>(nullptr) = 1, ::testing::KilledBySignal(SIGSEGV), "");
  EXPECT_THROW(port.Read(0x379), PortFault);
}

TEST_F(DirectPortFaultTest, TheLastBackendGivesTheSignalHandlerBack) {
  struct sigaction marker = {}, saved = {}, now = {};
  marker.sa_handler = MarkerHandler;
  sigemptyset(&marker.sa_mask);
  sigaction(SIGSEGV, &marker, &saved);
  {
    DirectPort first(0x378, DriverFallback::None);
    {
      DirectPort second(0x278, DriverFallback::None);
      EXPECT_THROW(second.Write(0x37A, 0), PortFault);
    }
    EXPECT_THROW(first.Write(0x37A, 0), PortFault);
  }
  sigaction(SIGSEGV, nullptr, &now);
  EXPECT_EQ(now.sa_handler, MarkerHandler);
  sigaction(SIGSEGV, &saved, nullptr);
}
#endif

}  // namespace
}  // namespace lpt
