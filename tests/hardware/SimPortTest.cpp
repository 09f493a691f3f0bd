/*
 * Exercises the simulated parallel port from the option text down to the register accesses that
 * reach the simulated socket. Most tests make a port active through the fixture, drive it with the
 * free functions PortWrite and PortRead, and then check the recorded events, the virtual clock or
 * the thrown error. Two tests build SimPort objects directly instead, since they need two sockets
 * on their own terms. The active port and the current time source are shared by the whole process,
 * so the fixture resets them after each test, and no test uses its SimPort reference after a
 * reset.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "hardware/NTPort.h"
#include "hardware/SimPort.h"
#include "hardware/nthard.h"
#include "sim/SimConfig.h"

namespace lpt {
namespace {

class SimPortTest : public ::testing::Test {
 protected:
  // Runs even when an ASSERT ends a test early, so a port left active cannot reach the next test.
  void TearDown() override { ResetPorts(); }

  SimPort& Configure(const std::string& text) {
    ConfigurePorts(ParsePortChoice(text));
    SimPort* sim = ActiveSimPort();
    // The text must select a simulated port: this check records a failure but does not return, and
    // the pointer is dereferenced next.
    EXPECT_NE(sim, nullptr);
    return *sim;
  }
};

TEST_F(SimPortTest, RegisterWriteReachesTheSocketAsOneAccess) {
  SimPort& sim = Configure("sim:25040,time=virtual");
  PortWrite(0x37A, 0x0B);
  ASSERT_EQ(sim.socket().trace().events.size(), 1u);
  const sim::TraceEvent& event = sim.socket().trace().events[0];
  EXPECT_TRUE(event.write);
  // The offset counts from the base 0x378, so 0x37A gives 2.
  EXPECT_EQ(event.offset, 2);
  EXPECT_EQ(event.value, 0x0B);
}

TEST_F(SimPortTest, MapsTheThreeRegistersByTheLow16Bits) {
  SimPort& sim = Configure("sim:25040,time=virtual");
  // Bound once as a reference to the live trace, so the sizes checked below include accesses made
  // after this line.
  const std::vector<sim::TraceEvent>& events = sim.socket().trace().events;

  PortWrite(0x378, 0xFF);
  PortRead(0x379);
  PortWrite(0x1037A, 0x04);  // above 0xFFFF: the low 16 bits select 0x37A
  PortRead(0xFFFF0378);
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].offset, 0);
  EXPECT_TRUE(events[0].write);
  EXPECT_EQ(events[1].offset, 1);
  EXPECT_FALSE(events[1].write);
  EXPECT_EQ(events[2].offset, 2);
  EXPECT_EQ(events[2].value, 0x04);
  EXPECT_EQ(events[3].offset, 0);
  EXPECT_FALSE(events[3].write);

  // Ports outside the socket's three registers read as a floating bus and
  // reach nothing.
  for (uint32_t port : {0x377u, 0x37Bu, 0x278u, 0x71u}) {
    SCOPED_TRACE(port);
    EXPECT_EQ(PortRead(port), 0xFF);
    PortWrite(port, 0x00);
  }
  // The loop made eight accesses, a read and a write for each of four ports, and none of them left
  // an event.
  EXPECT_EQ(events.size(), 4u);
}

TEST_F(SimPortTest, FailAfterStopsTheNextAccess) {
  SimPort& sim = Configure("sim:25040,time=virtual,fail-after=3");
  PortWrite(0x37A, 0x0B);
  PortRead(0x379);
  PortWrite(0x378, 0xFF);
  // Reads and writes share one count, so the read above used up one of the three. A refused access
  // is not recorded either, which is why the trace stays at three events.
  EXPECT_THROW(PortWrite(0x37A, 0x00), PortFault);
  EXPECT_THROW(PortRead(0x379), PortFault);
  EXPECT_EQ(sim.socket().trace().events.size(), 3u);
}

TEST_F(SimPortTest, VirtualTimeMovesTheSocketClock) {
  SimPort& sim = Configure("sim:25040,time=virtual");
  EXPECT_EQ(&CurrentTime(), &sim.time());
  Sleep(7);
  EXPECT_EQ(sim.clock().NowNs(), 7'000'000u);
  EXPECT_EQ(CurrentTime().TickCount(), 7u);
  // The clock counts nanoseconds: 7 ms is 7,000,000, and 250 microseconds add 250,000. The true
  // result tells the caller that the time source did the waiting itself.
  EXPECT_TRUE(CurrentTime().AdvanceMicroseconds(250));
  EXPECT_EQ(sim.clock().NowNs(), 7'250'000u);

  ResetPorts();
  EXPECT_EQ(&CurrentTime(), &RealTime());
}

TEST_F(SimPortTest, RealTimeKeepsTheRealSource) {
  Configure("sim:25040,time=real");
  EXPECT_EQ(&CurrentTime(), &RealTime());
}

TEST_F(SimPortTest, TwoSocketsRunSideBySide) {
  // ParseSimConfig takes the text without the "sim:" prefix that ParsePortChoice expects.
  SimPort first(sim::ParseSimConfig("25040,time=virtual"));
  SimPort second(sim::ParseSimConfig("93c66,time=virtual"));
  first.Write(0x37A, 0x01);
  second.Write(0x378, 0xFF);
  second.Write(0x37A, 0x02);
  // Moves one clock by 3 ms; the other must still read 0, which shows that virtual time belongs to
  // a socket and not to the process.
  first.time().Sleep(3);
  ASSERT_EQ(first.socket().trace().events.size(), 1u);
  ASSERT_EQ(second.socket().trace().events.size(), 2u);
  EXPECT_EQ(first.socket().trace().events[0].value, 0x01);
  EXPECT_EQ(first.clock().NowNs(), 3'000'000u);
  EXPECT_EQ(second.clock().NowNs(), 0u);
}

TEST_F(SimPortTest, BadOptionsFailBeforeAnyPortAccess) {
  const std::string small =
      (std::filesystem::temp_directory_path() / "lpt-small-image.bin").string();
  // The temporary stream is destroyed at the end of this statement, so the three bytes are on disk
  // before the port tries to load them.
  std::ofstream(small, std::ios::binary) << "abc";
  EXPECT_THROW(ConfigurePorts(ParsePortChoice("sim:25040,image=" + small)), UsageError);
  std::filesystem::remove(small);
  // Nothing was configured: an access is refused, never sent anywhere.
  EXPECT_EQ(ActiveSimPort(), nullptr);
  EXPECT_THROW(PortWrite(0x378, 0), PortFault);
}

TEST_F(SimPortTest, StartUpWithoutProbeFaultTouchesNoPort) {
  SimPort& sim = Configure("sim:25040,time=virtual");
  ASSERT_TRUE(nthardStartUp());
  EXPECT_FALSE(NeedsPortDriver);
  EXPECT_FALSE(PortsEnabled);
  EXPECT_EQ(PortDriverHandle, nullptr);
  EXPECT_TRUE(sim.socket().trace().events.empty());
  const std::string report = PortAccessReport();
  EXPECT_NE(report.find("port: sim 25040"), std::string::npos) << report;
  EXPECT_NE(report.find("probe: not needed (simulated socket)"), std::string::npos) << report;
  EXPECT_NE(report.find("driver: not needed"), std::string::npos) << report;
  nthardShutDown();
  // Shutting down must not touch a register either, so the trace is checked a second time.
  EXPECT_TRUE(sim.socket().trace().events.empty());
}

TEST_F(SimPortTest, ShutDownStoresTheImageBack) {
  const std::string image =
      (std::filesystem::temp_directory_path() /
       ("lpt-simport-image-" +
        std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + ".bin"))
          .string();
  {
    // The stream closes with this inner scope, so all 512 bytes are written before the port loads
    // the file.
    std::ofstream out(image, std::ios::binary);
    out << std::string(512, '\x11');
  }
  SimPort& sim = Configure("sim:25040,time=virtual,image=" + image);
  ASSERT_NE(sim.socket().chip(), nullptr);
  ASSERT_EQ(sim.socket().chip()->Memory().size(), 512u);
  EXPECT_EQ(sim.socket().chip()->Memory()[100], 0x11);
  // Changes the model's memory directly, without bus traffic, so the byte can reach the file only
  // by being stored back.
  sim.socket().chip()->Memory()[100] = 0x5A;
  ASSERT_TRUE(nthardStartUp());
  nthardShutDown();

  std::ifstream in(image, std::ios::binary);
  std::vector<char> stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Closed before the removal because Windows does not delete a file that is still open.
  in.close();
  std::filesystem::remove(image);
  ASSERT_EQ(stored.size(), 512u);
  EXPECT_EQ(stored[100], 0x5A);
  EXPECT_EQ(stored[99], 0x11);
}

// The image is claimed for as long as its socket exists: a second socket on
// it, here or in another process, is refused by name; once the first is
// gone the image is free again.
TEST_F(SimPortTest, AnImageHasOneSocketAtATime) {
  const std::filesystem::path image =
      std::filesystem::temp_directory_path() /
      ("lpt-simport-claim-" +
       std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + ".bin");
  {
    std::ofstream out(image, std::ios::binary);
    out << std::string(512, '\x11');
  }
  const sim::SimConfig config = sim::ParseSimConfig("25040,time=virtual,image=" + image.string());
  {
    SimPort first(config);
    try {
      SimPort second(config);
      ADD_FAILURE() << "a second socket took the image";
    } catch (const UsageError& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find("\"" + image.string() + "\" is in use"), std::string::npos) << message;
    }
  }
  // The object lives only inside this statement, so its claim has ended before the file is
  // removed.
  EXPECT_NO_THROW(SimPort again(config));
  std::filesystem::remove(image);
}

}  // namespace
}  // namespace lpt
