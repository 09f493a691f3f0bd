/*
 * Checks direct port access, and how its refusal is reported, against what the kernel really
 * allows this process, so the tests hold with or without port rights. A forked child and a bare
 * ioperm call supply the expected answers, and a test whose premise does not hold here skips
 * itself. The port configuration is shared by the whole process, so the fixture resets it after
 * each test.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/io.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "hardware/NTPort.h"
#include "hardware/nthard.h"

namespace lpt {
namespace {

// Whether this process may run port instructions, found out independently
// of the probe: a child runs the bare instruction and either survives it or
// dies of the fault.
bool ChildSurvivesPortRead() {
  pid_t child = fork();
  if (child == 0) {
    // The child inherits the parent's signal handlers; with the default action a refused read
    // kills it.
    signal(SIGSEGV, SIG_DFL);
    uint8_t value;
    asm volatile("inb $0x71, %0" : "=a"(value));
    (void)value;
    // Skips the exit handlers and buffered output copied from the parent, which would otherwise
    // run or be written twice.
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // True only if the child reached _exit; death by a signal gives false.
  return WIFEXITED(status);
}

// "" when the kernel grants the range, otherwise its reason.
std::string IopermRefusal() {
  if (ioperm(0x378, 3, 1) != 0) return std::strerror(errno);
  // Hands the grant back at once, so that asking does not leave rights behind that would change a
  // later probe.
  ioperm(0x378, 3, 0);
  return "";
}

bool KernelGrantsPorts() {
  return IopermRefusal().empty();
}

void MarkerHandler(int) {}

class PortProbeTest : public ::testing::Test {
 protected:
  void TearDown() override { ResetPorts(); }
};

TEST_F(PortProbeTest, DirectProbeMatchesWhatTheProcessMayDo) {
  ConfigurePorts(ParsePortChoice("direct"));
  // Whatever handled SIGSEGV before the probe handles it again afterwards.
  struct sigaction marker = {}, before = {}, after = {};
  marker.sa_handler = MarkerHandler;
  sigemptyset(&marker.sa_mask);
  sigaction(SIGSEGV, &marker, &before);

  const bool faulted = PortIoFaults();
  const bool faultedAgain = PortIoFaults();

  // One call puts the earlier handler back and fetches the one the probes left in force.
  sigaction(SIGSEGV, &before, &after);
  EXPECT_EQ(after.sa_handler, MarkerHandler);

  const bool allowed = ChildSurvivesPortRead();
  EXPECT_EQ(faulted, !allowed);
  EXPECT_EQ(faultedAgain, faulted);
  if (allowed) GTEST_SKIP() << "this process may run port instructions";
  EXPECT_TRUE(faulted);
}

TEST_F(PortProbeTest, RefusedGrantLoadsNothingAndSaysWhy) {
  if (KernelGrantsPorts()) GTEST_SKIP() << "the kernel grants ioperm here";
  EXPECT_FALSE(LoadPortDriver());
  EXPECT_EQ(PortDriverHandle, nullptr);
  EXPECT_EQ(EnablePortsEntry, nullptr);
  EXPECT_EQ(DisablePortsEntry, nullptr);
  EXPECT_EQ(PortDriverSource, "");
  // rfind with position 0 can match only at the start, so this tests the prefix; the kernel's
  // reason follows it.
  EXPECT_EQ(PortDriverFailure.rfind("ioperm(0x378, 3): ", 0), 0u) << PortDriverFailure;
}

TEST_F(PortProbeTest, GrantedRangeIsHeldOnceAndGivenBack) {
  if (!KernelGrantsPorts()) GTEST_SKIP() << "the kernel refuses ioperm here";
  ASSERT_TRUE(LoadPortDriver());
  void* handle = PortDriverHandle;
  PortRangeEntry enable = EnablePortsEntry;
  // False here means nothing new was loaded, not that access was lost: the handle and entry stay
  // as they were.
  EXPECT_FALSE(LoadPortDriver());
  EXPECT_EQ(PortDriverHandle, handle);
  EXPECT_EQ(EnablePortsEntry, enable);
  UnloadPortDriver();
  EXPECT_EQ(PortDriverHandle, nullptr);
}

TEST_F(PortProbeTest, DirectKindWithoutRightsFailsWithoutTryingPpdev) {
  ConfigurePorts(ParsePortChoice("direct"));
  const std::string refusal = IopermRefusal();
  // Both routes must be closed, the bare instruction and the ioperm grant, or the test's premise
  // fails.
  if (!PortIoFaults() || refusal.empty()) GTEST_SKIP() << "this process has port rights";
  ::testing::internal::CaptureStderr();
  const bool started = nthardStartUp();
  const std::string message = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(started);
  EXPECT_TRUE(NeedsPortDriver);
  EXPECT_FALSE(PortsEnabled);
  EXPECT_NE(message.find("ioperm(0x378, 3): " + refusal), std::string::npos) << message;
  EXPECT_EQ(message.find("ppdev /"), std::string::npos) << message;
  // Only direct access was tried: the advice points to ppdev.
  EXPECT_NE(message.find("--port ppdev"), std::string::npos) << message;
  EXPECT_NE(PortAccessReport().find("driver: failed"), std::string::npos);
  nthardShutDown();
  EXPECT_FALSE(PortsEnabled);
}

TEST_F(PortProbeTest, MovedBaseMovesTheGrantedRange) {
  PortChoice choice = ParsePortChoice("direct");
  choice.base = 0xD010;
  ConfigurePorts(choice);
  EXPECT_EQ(PortRangeFirst, 0xD010u);
  // The last port is inclusive: three registers from 0xD010 end at 0xD010 + 2 = 0xD012.
  EXPECT_EQ(PortRangeLast, 0xD012u);
  if (KernelGrantsPorts()) GTEST_SKIP() << "the kernel grants ioperm here";
  EXPECT_FALSE(LoadPortDriver());
  EXPECT_EQ(PortDriverFailure.rfind("ioperm(0xD010, 3): ", 0), 0u) << PortDriverFailure;
}

TEST_F(PortProbeTest, PpdevThatIsNoParallelPortIsRefusedAtTheClaim) {
  // A plain file opens but is no parport device: the exclusive claim fails,
  // and the report says at which step.
  const std::string path =
      (std::filesystem::temp_directory_path() / ("lpt-not-a-port-" + std::to_string(getpid())))
          .string();
  // The process id in the name keeps test programs running at the same time off each other's file.
  std::ofstream(path) << "x";
  ConfigurePorts(ParsePortChoice("ppdev:" + path));
  ::testing::internal::CaptureStderr();
  const bool started = nthardStartUp();
  const std::string message = ::testing::internal::GetCapturedStderr();
  std::filesystem::remove(path);
  EXPECT_FALSE(started);
  EXPECT_FALSE(NeedsPortDriver);
  EXPECT_NE(message.find("ppdev " + path + ": PPEXCL: "), std::string::npos) << message;
  EXPECT_EQ(message.find("ioperm"), std::string::npos) << message;
  EXPECT_NE(PortAccessReport().find("probe: not run"), std::string::npos);
  // After the failed start-up a write must throw rather than be silently dropped.
  EXPECT_THROW(PortWrite(0x378, 0), PortFault);
}

}  // namespace
}  // namespace lpt
