// lpt-startup as a whole Windows process, copied into prepared folder
// layouts with or without the ntport.dll double: exit code, output, and the
// double's own log of being loaded, called and freed.
#include <gtest/gtest.h>
#include <windows.h>

#include <sstream>
#include <string>
#include <vector>

#include "WindowsFolders.h"

namespace {

using lpt::test::Process;
using lpt::test::ProcessOptions;
using lpt::test::ReadText;
using lpt::test::TempTree;
using lpt::test::WindowsPath;

// Traffic goes to the simulated socket; the probe reports a fault, so the
// driver path runs for real.
const std::string kDriverPath = "--port sim:25040,probe=fault,time=virtual";

// The arguments of a command line without quotes.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

struct Outcome {
  DWORD exitCode = 0xFFFFFFFF;
  std::string out, err, log;
  std::string inpoutLog;  // the inpout32.dll double's
};

class StartupProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = tree_.Folder("program");
    other_ = tree_.Folder("elsewhere");
    ASSERT_TRUE(TempTree::Copy(WindowsPath(LPT_STARTUP_EXE), program_ + "lpt-startup.exe"));
  }

  void PutDouble(const char* which, const std::string& folder) {
    ASSERT_TRUE(TempTree::Copy(WindowsPath(which), folder + "ntport.dll"));
  }

  // Runs the copied program in folder cwd; extraPath goes in front of PATH.
  Outcome Start(const std::string& args, const std::string& cwd,
                const std::string& extraPath = "") {
    Outcome outcome;
    const std::string log = tree_.Path("calls.log");
    DeleteFileA(log.c_str());
    const std::string inpoutLog = tree_.Path("inpout.log");
    DeleteFileA(inpoutLog.c_str());
    ProcessOptions options;
    options.folder = cwd;
    options.environment["NTPORT_DOUBLE_LOG"] = log;
    options.environment["INPOUT_DOUBLE_LOG"] = inpoutLog;
    options.environment["LPT_EEPROM_PORT"] = std::nullopt;
    if (!extraPath.empty()) {
      char path[32768] = {};
      GetEnvironmentVariableA("PATH", path, sizeof path);
      options.environment["PATH"] = extraPath + ";" + path;
    }
    options.outPath = tree_.Path("stdout.txt");
    options.errPath = tree_.Path("stderr.txt");
    {
      Process process(program_ + "lpt-startup.exe", Words(args), options);
      if (process.Wait()) {
        outcome.exitCode = process.ExitCode();
      } else {
        ADD_FAILURE() << "cannot start " << program_ << "lpt-startup.exe: error "
                      << process.startError();
      }
    }
    outcome.out = ReadText(options.outPath);
    outcome.err = ReadText(options.errPath);
    outcome.log = ReadText(log);
    outcome.inpoutLog = ReadText(inpoutLog);
    return outcome;
  }

  TempTree tree_{"startup"};
  std::string program_, other_;
};

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST_F(StartupProcess, LibraryBesideTheProgramIsLoadedEnabledAndGivenBack) {
  PutDouble(LPT_NTPORT_DOUBLE, program_);
  Outcome run = Start(kDriverPath, other_);
  EXPECT_EQ(run.exitCode, 0u) << run.out << run.err;
  // Once each, and the library is freed by the program, not by its exit.
  EXPECT_EQ(run.log, "attach\nEnablePorts 0x378 0x37A\nDisablePorts 0x378 0x37A\ndetach (freed)\n");
  EXPECT_TRUE(Has(run.out, "probe: fault simulated (probe=fault)")) << run.out;
  EXPECT_TRUE(Has(run.out, "driver: loaded from " + program_ + "ntport.dll")) << run.out;
  EXPECT_TRUE(Has(run.out, "ExeDir: " + program_ + "\n")) << run.out;
  // The range is given back after the modules above nthard have stopped.
  EXPECT_TRUE(Has(run.out, "stop DelUnit\nstop BitUnit\nstop nthard\nstop NTPort\n")) << run.out;
  EXPECT_TRUE(Has(run.out, "sim accesses: 1\n")) << run.out;
}

TEST_F(StartupProcess, ARangeTheDriverDidNotOpenFaultsAsAPortFault) {
  // The double opens nothing: with the real instructions (direct), the
  // first access after start-up faults and ends as a reported error.
  PutDouble(LPT_NTPORT_DOUBLE, program_);
  Outcome run = Start("--port direct", other_);
  EXPECT_EQ(run.exitCode, 2u) << run.out << run.err;
  EXPECT_TRUE(Has(run.out, "driver: loaded from " + program_ + "ntport.dll")) << run.out;
  EXPECT_TRUE(Has(run.err, "writing port 0x378 faulted: ")) << run.err;
  EXPECT_TRUE(Has(run.err, "ntport.dll did not open it")) << run.err;
  // Shut down as after any start: the range is given back all the same.
  EXPECT_EQ(run.log, "attach\nEnablePorts 0x378 0x37A\nDisablePorts 0x378 0x37A\ndetach (freed)\n");
}

TEST_F(StartupProcess, MovedBaseMovesTheEnabledRange) {
  PutDouble(LPT_NTPORT_DOUBLE, program_);
  Outcome run = Start(kDriverPath + " --base 0xD010", other_);
  EXPECT_EQ(run.exitCode, 0u) << run.out << run.err;
  EXPECT_EQ(run.log,
            "attach\nEnablePorts 0xD010 0xD012\nDisablePorts 0xD010 0xD012\ndetach (freed)\n");
}

TEST_F(StartupProcess, LibraryNowhereUsableEndsWithCode2AndNoPortWrite) {
  const std::string current = tree_.Folder("current");
  const std::string onPath = tree_.Folder("on-path");
  const struct {
    const char* layout;
    const char* folder;  // where the double lies, if anywhere
    std::string cwd, extraPath;
  } cases[] = {
      {"in neither place", nullptr, other_, ""},
      {"only in the current folder", "current", current, ""},
      {"only in a folder on PATH", "on-path", other_, onPath},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    if (c.folder != nullptr) PutDouble(LPT_NTPORT_DOUBLE, tree_.Folder(c.folder));
    Outcome run = Start(kDriverPath, c.cwd, c.extraPath);
    EXPECT_EQ(run.exitCode, 2u) << run.out << run.err;
    EXPECT_EQ(run.log, "");  // never loaded
    EXPECT_TRUE(Has(run.err, "Error load NTPort!")) << run.err;
    EXPECT_TRUE(Has(run.out, "start nthard\nstop nthard\nstop NTPort\nstop FileUnit\n")) << run.out;
    EXPECT_FALSE(Has(run.out, "start DelUnit")) << run.out;
    EXPECT_TRUE(Has(run.out, "sim accesses: 0\n")) << run.out;
  }
}

// The second driver is the command line's and the workbench's: this chain,
// the operator window's, never looks for it, as auto or as the socket's
// probe=fault.
TEST_F(StartupProcess, TheWindowsChainNeverTriesInpOut) {
  ASSERT_TRUE(TempTree::Copy(WindowsPath(LPT_INPOUT_DOUBLE), program_ + "inpout32.dll"));
  for (const std::string& args : {kDriverPath, std::string("--port auto")}) {
    SCOPED_TRACE(args);
    Outcome run = Start(args, other_);
    EXPECT_EQ(run.exitCode, 2u) << run.out << run.err;
    EXPECT_EQ(run.err.rfind("Error load NTPort!\n", 0), 0u) << run.err;
    EXPECT_FALSE(Has(run.err, "inpout32.dll")) << run.err;
    EXPECT_EQ(run.inpoutLog, "");
  }
}

// Asked for by name, it is loaded, its driver checked, and freed at the end.
TEST_F(StartupProcess, InpOutByNameIsLoadedCheckedAndFreed) {
  ASSERT_TRUE(TempTree::Copy(WindowsPath(LPT_INPOUT_DOUBLE), program_ + "inpout32.dll"));
  Outcome run = Start("--port inpout --base 0xD010", other_);
  EXPECT_EQ(run.exitCode, 0u) << run.out << run.err;
  EXPECT_EQ(run.log, "");  // ntport.dll is not needed
  EXPECT_EQ(run.inpoutLog, "attach\nIsInpOutDriverOpen\nOut32 0xD010 0x00\ndetach (freed)\n");
  EXPECT_TRUE(Has(run.out, "port: inpout 0xD010\nprobe: not run\n")) << run.out;
  EXPECT_TRUE(Has(run.out, "driver: loaded from " + program_ + "inpout32.dll, its driver open"))
      << run.out;
}

TEST_F(StartupProcess, ProbeWithoutFaultNeverLoadsTheLibrary) {
  PutDouble(LPT_NTPORT_DOUBLE, program_);
  Outcome run = Start("--port sim:25040,time=virtual", other_);
  EXPECT_EQ(run.exitCode, 0u) << run.out << run.err;
  EXPECT_EQ(run.log, "");
  EXPECT_TRUE(Has(run.out, "driver: not needed")) << run.out;
  EXPECT_TRUE(Has(run.out, "sim accesses: 1\n")) << run.out;
}

TEST_F(StartupProcess, LibraryLackingAnEntryIsFreedAndEndsWithCode2) {
  PutDouble(LPT_NTPORT_DOUBLE_NODISABLE, program_);
  Outcome run = Start(kDriverPath, other_);
  EXPECT_EQ(run.exitCode, 2u) << run.out << run.err;
  EXPECT_EQ(run.log, "attach\ndetach (freed)\n");  // nothing called
  EXPECT_TRUE(Has(run.err, "lacks DisablePorts")) << run.err;
  EXPECT_TRUE(Has(run.out, "sim accesses: 0\n")) << run.out;
}

TEST_F(StartupProcess, BadOptionEndsWithCode3BeforeStartUp) {
  PutDouble(LPT_NTPORT_DOUBLE, program_);
  for (const char* args : {"--port sim:nochip,probe=fault", "--port ppdev"}) {
    SCOPED_TRACE(args);
    Outcome run = Start(args, other_);
    EXPECT_EQ(run.exitCode, 3u) << run.out << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.log, "");
  }
}

}  // namespace
