// The record and the pool in PostgreSQL, on a server that the test starts
// itself in a temporary folder (initdb, pg_ctl; as the user nobody where
// the tests run as root, since the server refuses root) and stops again:
// two stations drawing from one pool at once, each on its own simulated
// socket, never give a value twice; a password never shows; a job's text
// reaches SQL only as bound values.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "ProductionFixture.h"

namespace lpt::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSuperPassword = "pg-test-Secret-41";

// The newest server binaries Debian's postgresql packages hold; empty when
// there are none.
fs::path ServerBin() {
  fs::path best;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", error)) {
    const fs::path bin = entry.path() / "bin";
    if (fs::exists(bin / "initdb") && fs::exists(bin / "pg_ctl") && bin > best) best = bin;
  }
  return best;
}

// Runs a server program, as nobody when this process is root.
int RunServerTool(const std::vector<std::string>& arguments) {
  std::string command;
  if (geteuid() == 0) command = "setpriv --reuid=nobody --regid=nogroup --clear-groups -- ";
  for (const std::string& a : arguments) command += "'" + a + "' ";
  return std::system((command + ">/dev/null 2>&1").c_str());
}

class PostgresServer {
 public:
  // Empty when the server is up; else why not.
  std::string Start() {
    const fs::path bin = ServerBin();
    if (bin.empty()) return "no PostgreSQL server installed (no initdb under /usr/lib/postgresql)";
    char pattern[] = "/tmp/lpt-pg-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return "no temporary folder";
    folder_ = pattern;
    const std::string passwordFile = (folder_ / "superuser").string();
    std::ofstream(passwordFile) << kSuperPassword << "\n";
    if (geteuid() == 0) {
      const passwd* nobody = getpwnam("nobody");
      if (nobody == nullptr) return "no user nobody to run the server as";
      for (const fs::path& p : {folder_, fs::path(passwordFile)}) {
        if (chown(p.c_str(), nobody->pw_uid, nobody->pw_gid) != 0)
          return "cannot chown " + p.string();
      }
    }
    if (RunServerTool({(bin / "initdb").string(), "-D", (folder_ / "data").string(), "-U", "lpt",
                       "--auth=scram-sha-256", "--pwfile=" + passwordFile, "--no-sync"}) != 0) {
      return "initdb failed";
    }
    // Its socket in the folder, no TCP port: nothing to clash with.
    if (RunServerTool({(bin / "pg_ctl").string(), "-D", (folder_ / "data").string(), "-l",
                       (folder_ / "log").string(), "-w", "-o",
                       "-k " + folder_.string() + " -c listen_addresses= -F", "start"}) != 0) {
      return "the server did not start (see " + (folder_ / "log").string() + ")";
    }
    bin_ = bin;
    return "";
  }
  void Stop() {
    if (!bin_.empty()) {
      RunServerTool({(bin_ / "pg_ctl").string(), "-D", (folder_ / "data").string(), "-m",
                     "immediate", "stop"});
    }
    std::error_code ignored;
    if (!folder_.empty()) fs::remove_all(folder_, ignored);
  }
  // A connection with no password in it: libpq takes it from PGPASSFILE.
  std::string Url() const { return "postgresql://lpt@/postgres?host=" + folder_.string(); }
  const fs::path& folder() const { return folder_; }

 private:
  fs::path folder_;
  fs::path bin_;
};

PostgresServer* server = nullptr;
std::string serverProblem;

class PostgresTest : public ProductionTest {
 protected:
  static void SetUpTestSuite() {
    server = new PostgresServer;
    serverProblem = server->Start();
    if (serverProblem.empty()) {
      // The password as libpq's own file holds it, readable by this user only.
      const std::string file = (server->folder() / "pgpass").string();
      std::ofstream(file) << "*:*:*:lpt:" << kSuperPassword << "\n";
      fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
      setenv("PGPASSFILE", file.c_str(), 1);
    }
  }
  static void TearDownTestSuite() {
    server->Stop();
    delete server;
    server = nullptr;
    unsetenv("PGPASSFILE");
  }
  void SetUp() override {
    ProductionTest::SetUp();
    if (!serverProblem.empty()) GTEST_SKIP() << serverProblem;
  }
  std::unique_ptr<JobRecord> PgRecord(const Job& job, const std::string& station) {
    return std::make_unique<JobRecord>(OpenPostgres(server->Url()), job, station);
  }
};

// Two stations, each with more chips than the pool holds values, run at
// once until the pool is used up.
TEST_F(PostgresTest, TwoStationsNeverDrawTheSameValue) {
  const Job job = LoadJobText("name = race\n" + std::string(kSerialJob));  // 10 values
  constexpr int kChipsEach = 7;
  std::vector<pid_t> children;
  for (const char* station : {"bench1", "bench2"}) {
    const pid_t child = fork();
    if (child == 0) {
      alarm(120);
      int code = 0;
      try {
        auto record = PgRecord(job, station);
        Run(job, *record, "feed=" + std::to_string(kChipsEach), std::nullopt);
        std::ofstream out(PathOf(std::string(station) + ".chips"), std::ios::binary);
        for (const auto& chip : RemovedChips()) {
          out.write(reinterpret_cast<const char*>(chip.data()), chip.size());
        }
        CloseSocket();
      } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", station, error.what());
        code = 1;
      }
      _exit(code);
    }
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a station failed";
  }

  std::map<uint32_t, int> serials;
  std::map<std::string, int> perStation;
  for (const char* station : {"bench1", "bench2"}) {
    const std::vector<uint8_t> bytes = Contents(PathOf(std::string(station) + ".chips"));
    for (size_t at = 0; at + 512 <= bytes.size(); at += 512) {
      const std::vector<uint8_t> chip(bytes.begin() + at, bytes.begin() + at + 512);
      if (chip == std::vector<uint8_t>(512, 0xFF)) continue;  // came after the pool ran out
      ++serials[SerialOn(chip)];
      ++perStation[station];
    }
  }
  EXPECT_EQ(serials.size(), 10u);
  for (const auto& [serial, count] : serials) {
    EXPECT_GE(serial, 1000u);
    EXPECT_LE(serial, 1009u);
    EXPECT_EQ(count, 1) << "serial " << serial << " on " << count << " chips";
  }
  EXPECT_GT(perStation["bench1"], 2) << "the stations did not run side by side";
  EXPECT_GT(perStation["bench2"], 2) << "the stations did not run side by side";
  auto record = PgRecord(job, "bench1");
  EXPECT_EQ(record->ValuesIn("used").size(), 10u);
  EXPECT_EQ(record->Rows().size(), 10u);
}

// The job's text goes to the server as values: a name made to break out of
// a quoted string is stored as it is, and the tables stay.
TEST_F(PostgresTest, AJobsTextIsBoundNeverSpliced) {
  const std::string name = "o'brien'); DROP TABLE pool; --";
  const Job job = LoadJobText("name = " + name + "\n" + kSerialJob);
  auto record = PgRecord(job, "bench'1");
  EXPECT_EQ(Run(job, *record, "feed=1", 1).verified, 1u);
  const std::vector<ChipRow> rows = record->Rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].station, "bench'1");
  EXPECT_EQ(record->ValuesIn("used"), std::vector<uint64_t>{0});
}

TEST_F(PostgresTest, APasswordIsNeverShown) {
  const std::string url =
      "postgresql://lpt:wrong-Pass-77@/postgres?host=" + server->folder().string();
  try {
    OpenPostgres(url);
    FAIL() << "a wrong password was taken";
  } catch (const DatabaseError& error) {
    const std::string message = error.what();
    EXPECT_EQ(message.find("wrong-Pass-77"), std::string::npos) << message;
    EXPECT_NE(message.find("postgresql://lpt:***@/postgres"), std::string::npos) << message;
  }
  const Job job = LoadJobText(kSerialJob);
  auto record = PgRecord(job, "bench1");
  record->Open();
  EXPECT_EQ(record->Describe().find(kSuperPassword), std::string::npos);
}

TEST(MaskPasswordTest, EveryFormOfPassword) {
  const std::pair<const char*, const char*> cases[] = {
      {"postgresql://maker:s3cret@db.local:5432/production",
       "postgresql://maker:***@db.local:5432/production"},
      {"postgres://maker@db.local/production", "postgres://maker@db.local/production"},
      {"postgresql://maker:p@ss@db/x", "postgresql://maker:***@db/x"},
      {"postgresql://db/x?user=maker&password=s3cret&sslmode=require",
       "postgresql://db/x?user=maker&password=***&sslmode=require"},
      {"host=db user=maker password=s3cret dbname=x", "host=db user=maker password=*** dbname=x"},
      {"host=db password='s3 \\'cret' dbname=x", "host=db password=*** dbname=x"},
  };
  for (const auto& [given, shown] : cases) EXPECT_EQ(MaskPassword(given), shown) << given;
}

}  // namespace
}  // namespace lpt::test
