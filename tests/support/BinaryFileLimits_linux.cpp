// Failures that only a process limit can make happen on demand.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include "support/BinaryFile.h"
#include "support/RunErrors.h"
#include "support/TempFolder.h"

namespace lpt {
namespace {

// Lowers one soft limit for the length of a test.
class SoftLimit {
 public:
  SoftLimit(int resource, rlim_t value) : resource_(resource) {
    getrlimit(resource_, &saved_);
    rlimit lowered = saved_;
    lowered.rlim_cur = value;
    ok_ = setrlimit(resource_, &lowered) == 0;
  }
  ~SoftLimit() { setrlimit(resource_, &saved_); }
  bool ok() const { return ok_; }

 private:
  int resource_;
  rlimit saved_{};
  bool ok_ = false;
};

using BinaryFileLimits = TempFolderTest;
using Strings = std::vector<std::string>;

TEST_F(BinaryFileLimits, FileSizeLimitIsDiskFullAndKeepsTheOldFile) {
  const std::vector<uint8_t> old = Pattern(64);
  const std::string path = MakeFile("out.bin", old);
  // Past the limit a write fails with EFBIG instead of raising SIGXFSZ.
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  {
    SoftLimit limit(RLIMIT_FSIZE, 100);
    ASSERT_TRUE(limit.ok());
    EXPECT_EQ(KindThrownBy([&] { WriteFileAtomically(path, Pattern(1000)); }),
              FileErrorKind::DiskFull);
    EXPECT_EQ(KindThrownBy([&] { WriteFileAtomically(PathOf("new.bin"), Pattern(1000)); }),
              FileErrorKind::DiskFull);
  }
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(Contents(path), old);
  EXPECT_EQ(Names(), Strings{"out.bin"});
}

TEST_F(BinaryFileLimits, NoFreeDescriptorIsTooManyOpenFiles) {
  const std::string path = MakeFile("dump.bin", Pattern(16));
  const int lowestFree = open("/dev/null", O_RDONLY);
  ASSERT_GE(lowestFree, 0);
  close(lowestFree);
  {
    SoftLimit limit(RLIMIT_NOFILE, static_cast<rlim_t>(lowestFree));
    ASSERT_TRUE(limit.ok());
    EXPECT_EQ(KindThrownBy([&] { ReadFileBytes(path, 16); }), FileErrorKind::TooManyOpenFiles);
    EXPECT_EQ(KindThrownBy([&] { WriteFileAtomically(PathOf("out.bin"), Pattern(16)); }),
              FileErrorKind::TooManyOpenFiles);
  }
  EXPECT_EQ(Names(), Strings{"dump.bin"});
}

}  // namespace
}  // namespace lpt
