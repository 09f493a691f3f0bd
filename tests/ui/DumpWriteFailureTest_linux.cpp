// A dump write that runs out of room part-way leaves the old dump whole.
#include <sys/resource.h>

#include <csignal>

#include "FormFixture.h"

namespace lpt::test {
namespace {

using DumpWriteFailureTest = FormTest;

// Caps the size of any file this process writes, as a nearly full disk does.
class FileSizeCap {
 public:
  explicit FileSizeCap(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
    rlimit cap = saved_;
    cap.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &cap);
  }
  ~FileSizeCap() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit saved_{};
  void (*previousHandler_)(int);
};

TEST_F(DumpWriteFailureTest, ACutShortReadDumpLeavesTheOldOneWhole) {
  Open("25040");
  memory() = Pattern(512, 0x42);
  PowerUp();
  const std::vector<uint8_t> old = Pattern(512, 0x01);
  WriteBytes("codeddata9.bin", old);
  {
    FileSizeCap cap(300);
    EXPECT_EQ(FileErrorOf([&] { form_.Button2Click(); }), FileErrorKind::DiskFull);
  }
  EXPECT_EQ(ReadBytes("codeddata9.bin"), old);
  EXPECT_EQ(folder_.Names(), std::vector<std::string>{"codeddata9.bin"});
  // The chip was read before the file failed.
  EXPECT_EQ(label(), "00000000");
}

}  // namespace
}  // namespace lpt::test
