// The ppdev backend over an emulated device: this program's own ioctl()
// answers the parport requests for one file, as the kernel's ppdev driver
// would for /dev/parportN, and passes every other call on to the C library.
// The backend's real code (open, claim, the register requests, release)
// runs; no parallel port is needed.
#include <dlfcn.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <filesystem>
#include <fstream>
#include <string>

#include "PortBackendSuite.h"
#include "hardware/PortFactory.h"
#include "hardware/PpdevPort.h"
#include "hardware/nthard.h"

namespace {

// The emulated device's state, as ppdev keeps it for one open file.
struct EmulatedDevice {
  std::string path;  // the file that stands for the device
  bool exclusive = false;
  bool claimed = false;
  uint8_t data = 0, status = 0, control = 0;
  std::optional<uint64_t> failAfter;  // register requests that still succeed
  uint64_t registerRequests = 0;
};
EmulatedDevice device;

bool IsEmulated(int fd) {
  if (device.path.empty()) return false;
  char link[4096];
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t length = readlink(proc.c_str(), link, sizeof link - 1);
  return length > 0 && std::string(link, static_cast<size_t>(length)) == device.path;
}

int Refuse(int error) {
  errno = error;
  return -1;
}

int Emulate(unsigned long request, unsigned char* byte) {
  switch (request) {
    case PPEXCL:
      if (device.claimed) return Refuse(EINVAL);  // must come before the claim
      device.exclusive = true;
      return 0;
    case PPCLAIM:
      device.claimed = true;
      return 0;
    case PPRELEASE:
      device.claimed = false;
      return 0;
    default:
      break;
  }
  if (!device.claimed) return Refuse(EINVAL);
  if (device.failAfter && device.registerRequests >= *device.failAfter) return Refuse(ENXIO);
  ++device.registerRequests;
  switch (request) {
    case PPRDATA:
      *byte = device.data;
      return 0;
    case PPWDATA:
      device.data = *byte;
      return 0;
    case PPRSTATUS:
      *byte = device.status;
      return 0;
    case PPRCONTROL:
      *byte = device.control;
      return 0;
    case PPWCONTROL:
      // The kernel's PC driver keeps the four line bits only.
      device.control = *byte & 0x0F;
      return 0;
    default:
      return Refuse(ENOTTY);
  }
}

}  // namespace

// Found by the static link before the C library's, so the backend's calls
// arrive here.
extern "C" int ioctl(int fd, unsigned long request, ...) noexcept {
  va_list args;
  va_start(args, request);
  void* argument = va_arg(args, void*);
  va_end(args);
  if (IsEmulated(fd)) return Emulate(request, static_cast<unsigned char*>(argument));
  using Real = int (*)(int, unsigned long, ...);
  static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "ioctl"));
  return real(fd, request, argument);
}

namespace lpt::test {
namespace {

// A fresh emulated device for each test, at a file of its own.
class EmulatedDeviceFile {
 public:
  EmulatedDeviceFile() {
    path_ = (std::filesystem::temp_directory_path() /
             ("lpt-emulated-parport-" + std::to_string(getpid())))
                .string();
    std::ofstream(path_) << "";
    device = EmulatedDevice{};
    device.path = std::filesystem::canonical(path_).string();
  }
  ~EmulatedDeviceFile() {
    device = EmulatedDevice{};
    std::filesystem::remove(path_);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

class PpdevRig final : public BackendRig {
 public:
  explicit PpdevRig(std::optional<uint64_t> failAfter) : port_(file_.path()) {
    std::string report;
    EXPECT_TRUE(port_.Open(report)) << report;
    device.failAfter = failAfter;
  }
  PortBackend& port() override { return port_; }
  uint8_t Held(Reg reg) override {
    return reg == Reg::Data ? device.data : reg == Reg::Status ? device.status : device.control;
  }
  void DriveDataIn(bool high) override { device.status = StatusWhile(high); }
  uint8_t StatusWhile(bool high) const override { return high ? 0x47 : 0xB8; }

 private:
  EmulatedDeviceFile file_;
  PpdevPort port_;
};

INSTANTIATE_TEST_SUITE_P(EmulatedDevice, PortBackendSuite,
                         ::testing::Values(RigMaker{
                             "Ppdev",
                             [](std::optional<uint64_t> failAfter) -> std::unique_ptr<BackendRig> {
                               return std::make_unique<PpdevRig>(failAfter);
                             }}),
                         RigName);

class PpdevStartUpTest : public ::testing::Test {
 protected:
  void TearDown() override { ResetPorts(); }
  EmulatedDeviceFile file_;
};

// --port ppdev:PATH through the whole start-up: the factory's backend needs
// no probe, opens and claims the device exclusively, and gives it back at
// shut-down.
TEST_F(PpdevStartUpTest, StartUpClaimsTheDeviceAndShutDownReleasesIt) {
  ConfigurePorts(ParsePortChoice("ppdev:" + file_.path()));
  ASSERT_TRUE(nthardStartUp());
  EXPECT_TRUE(device.exclusive);
  EXPECT_TRUE(device.claimed);
  EXPECT_FALSE(NeedsPortDriver);
  const std::string report = PortAccessReport();
  EXPECT_NE(report.find("probe: not run"), std::string::npos) << report;
  EXPECT_NE(report.find("driver: ppdev device " + file_.path()), std::string::npos) << report;
  PortWrite(0x37A, 0x0B);
  EXPECT_EQ(device.control, 0x0B);
  nthardShutDown();
  EXPECT_FALSE(device.claimed);
  EXPECT_THROW(PortWrite(0x37A, 0x03), PortFault);  // closed: nothing reaches the device
  EXPECT_EQ(device.control, 0x0B);
}

}  // namespace
}  // namespace lpt::test
