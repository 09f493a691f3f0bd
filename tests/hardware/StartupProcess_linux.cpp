// lpt-startup as a whole process: exit code, what it printed, and the
// simulated socket's own count of register accesses.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/io.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Outcome {
  // Stays at -1 when the program could not be started; a finished process gives 0 or more.
  int exitCode = -1;
  std::string out, err;
};

// A file that cannot be opened gives an empty string, so a missing output file looks like no
// output.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class StartupProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep test runs going on at the same time out of each
    // other's folders.
    folder_ = fs::temp_directory_path() /
              ("lpt-startup-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Runs lpt-startup with args; environment: this process's, without
  // LPT_EEPROM_PORT, plus extra.
  Outcome Start(const std::vector<std::string>& args, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
      // The 16 characters include the equals sign, so a variable whose name merely begins the same
      // way is kept. Without this filter a setting in the developer's shell would choose the port
      // in tests that give none.
      if (std::strncmp(*e, "LPT_EEPROM_PORT=", 16) != 0) env.emplace_back(*e);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    std::vector<std::string> argv{LPT_STARTUP_EXE};
    argv.insert(argv.end(), args.begin(), args.end());

    // The returned list points into the strings and ends with the null that posix_spawn expects.
    // The strings must stay alive and unchanged until the child has been started.
    auto pointers = [](std::vector<std::string>& strings) {
      std::vector<char*> list;
      for (std::string& s : strings) list.push_back(s.data());
      list.push_back(nullptr);
      return list;
    };
    std::vector<char*> argp = pointers(argv), envp = pointers(env);
    const fs::path out = folder_ / "stdout", err = folder_ / "stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Files are used instead of pipes, so a child that prints a lot cannot block while the test
    // waits for it to end.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = 0;
    Outcome run;
    int spawned = posix_spawn(&child, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number instead of setting errno, so the message is made from
    // the result.
    if (spawned != 0) {
      ADD_FAILURE() << "cannot start " << argp[0] << ": " << std::strerror(spawned);
      return run;
    }
    int status = 0;
    // The output files are read after this wait, when the child can no longer add to them.
    waitpid(child, &status, 0);
    // A child ended by a signal gets 128 plus the signal number, as in a shell: signal 11 gives
    // 139. A crash is thus never mistaken for the exit codes 0, 2 or 3 that the tests expect.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = ReadText(out);
    run.err = ReadText(err);
    return run;
  }

  fs::path folder_;
};

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST_F(StartupProcess, SimulatedSocketStartsAndShutsDownInReverse) {
  Outcome run = Start({"--port", "sim:25040,time=virtual"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(Has(run.out, "probe: not needed (simulated socket)")) << run.out;
  EXPECT_TRUE(Has(run.out, "driver: not needed")) << run.out;
  EXPECT_TRUE(Has(run.out, "ExeDir: " + fs::path(LPT_STARTUP_EXE).parent_path().string() + "/"))
      << run.out;
  // Compared as one string, so the order is checked and no other line may come between the
  // modules.
  EXPECT_TRUE(Has(run.out,
                  "start StrUnit\nstart FileUnit\nstart NTPort\nstart nthard\nstart BitUnit\n"
                  "start DelUnit\nstart hard\nstart lib93\nstop lib93\nstop hard\nstop DelUnit\n"
                  "stop BitUnit\nstop nthard\nstop NTPort\nstop FileUnit\nstop StrUnit\n"))
      << run.out;
  // The one write the program makes once started.
  EXPECT_TRUE(Has(run.out, "sim accesses: 1\n")) << run.out;
}

TEST_F(StartupProcess, RefusedAccessEndsWithCode2BeforeAnyPortWrite) {
  // Where the kernel grants the ports the refusal cannot be produced, so the permission is given
  // back at once and the test is skipped.
  if (ioperm(0x378, 3, 1) == 0) {
    ioperm(0x378, 3, 0);
    GTEST_SKIP() << "the kernel grants ioperm here";
  }
  // Read directly after the failed call, before anything else can change errno. The child runs as
  // the same user and is expected to report the same reason.
  const std::string refusal = std::strerror(errno);
  // A name inside the test's own new folder cannot exist, so opening it fails with ENOENT even on
  // a machine that has a parallel port.
  const std::string device = (folder_ / "parport-missing").string();
  // The simulated probe fault sends start-up looking for real port access, while register traffic
  // would still go to the simulated socket and be counted there.
  Outcome run = Start({"--port", "sim:25040,probe=fault,time=virtual,device=" + device});

  EXPECT_EQ(run.exitCode, 2);
  EXPECT_TRUE(Has(run.err, "No access to the parallel port at 0x378:\n")) << run.err;
  EXPECT_TRUE(Has(run.err, "direct access: the probe read of port 0x71 faulted")) << run.err;
  EXPECT_TRUE(Has(run.err, "ioperm(0x378, 3): " + refusal)) << run.err;
  EXPECT_TRUE(Has(run.err, "ppdev " + device + ": open: " + std::strerror(ENOENT))) << run.err;
  EXPECT_TRUE(Has(run.err, "There is no " + device + ":")) << run.err;
  // The chain stopped inside nthard: no calibration, the started modules
  // shut down in reverse, and the socket never saw an access.
  EXPECT_TRUE(Has(run.out, "start nthard\nstop nthard\nstop NTPort\nstop FileUnit\nstop StrUnit\n"))
      << run.out;
  EXPECT_FALSE(Has(run.out, "start DelUnit")) << run.out;
  EXPECT_FALSE(Has(run.out, "LoopsPerMicrosecond")) << run.out;
  EXPECT_TRUE(Has(run.out, "sim accesses: 0\n")) << run.out;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  // Moves on by one character after each match, so overlapping matches would count too.
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// The attempts are listed once (the report leaves them to the error), and
// the advice names the device that was tried and fits the user: root is
// never told to run as root.
TEST_F(StartupProcess, RefusedAccessIsExplainedOnceForTheDeviceTried) {
  if (ioperm(0x378, 3, 1) == 0) {
    ioperm(0x378, 3, 0);
    GTEST_SKIP() << "the kernel grants ioperm here";
  }
  // ENOSYS means that this kernel has no ioperm at all, as opposed to refusing it to this user;
  // the advice expected below depends on that.
  const bool kernelHasIoperm = errno != ENOSYS;
  const std::string device = (folder_ / "parport7").string();
  Outcome run = Start({"--port", "sim:25040,probe=fault,time=virtual,device=" + device});
  EXPECT_EQ(run.exitCode, 2);
  // Both streams are joined, so an explanation printed once on each would count as two.
  const std::string all = run.out + run.err;
  EXPECT_EQ(Count(all, "ppdev " + device + ": open: "), 1u) << all;
  EXPECT_EQ(Count(all, "ioperm(0x378, 3): "), 1u) << all;
  EXPECT_EQ(Count(all, "No access to the parallel port"), 1u) << all;
  EXPECT_TRUE(Has(run.err, "There is no " + device + ":")) << run.err;
  // The device tried is parport7 in the test's folder, so the usual device name would be wrong
  // advice.
  EXPECT_FALSE(Has(all, "/dev/parport0")) << all;
  if (geteuid() == 0) {
    EXPECT_FALSE(Has(all, "run as root")) << all;
    EXPECT_FALSE(Has(all, "run it as root")) << all;
  } else {
    // Root is worth a try only where the kernel has direct access at all.
    EXPECT_EQ(Has(run.err, "Or run it as root"), kernelHasIoperm) << run.err;
  }
}

TEST_F(StartupProcess, BadPortOptionsEndWithCode3BeforeStartUp) {
  // An image that cannot be made: its folder is missing.
  const std::string missingImage = (folder_ / "no-such-folder" / "missing.bin").string();
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> env;
    // The part of the bad input that the error must repeat, so that the user can tell which
    // setting was refused.
    const char* named;
  } cases[] = {
      {{"--port", "sim:nochip"}, {}, "nochip"},
      {{"--port", "serial"}, {}, "serial"},
      {{"--port", "sim:25040,image=" + missingImage}, {}, "missing.bin"},
      {{"--port", "direct", "--base", "0"}, {}, "\"0\""},
      {{}, {"LPT_EEPROM_PORT=serial"}, "LPT_EEPROM_PORT"},
      {{"--colour"}, {}, "--colour"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.named);
    Outcome run = Start(c.args, c.env);
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_TRUE(Has(run.err, c.named)) << run.err;
    EXPECT_EQ(run.out, "");  // no module started
  }
}

TEST_F(StartupProcess, OptionWinsOverTheEnvironment) {
  // "serial" in the environment ends with code 3 when it is used, as the test above shows, so exit
  // code 0 here means that the option replaced it.
  Outcome run = Start({"--port", "sim:93c46,time=virtual"}, {"LPT_EEPROM_PORT=serial"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(Has(run.out, "port: sim 93c46")) << run.out;

  run = Start({}, {"LPT_EEPROM_PORT=sim:25020,time=virtual"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(Has(run.out, "port: sim 25020")) << run.out;
}

}  // namespace
