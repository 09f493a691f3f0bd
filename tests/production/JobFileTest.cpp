// The job file: a good job read whole, and a table of bad ones, each
// refused with the file, the line and the key that is wrong.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "production/JobFile.h"
#include "support/TempFolder.h"

namespace lpt::test {
namespace {

const char* const kGoodJob = R"(# a board's EEPROM
part = 25040
image = board.bin
on-fail = next

[field serial]
address = 0x10
length = 4
form = le
first = 1000
step = 2
last = 1198   # 100 values

[field mac]
address = 0x20
form = mac
prefix = 02:00:5E
first = 0x10
last = 0x1FF
)";

TEST(JobFileTest, ReadsEveryKey) {
  const Job job = ParseJob(kGoodJob, "board.job", "jobs");
  EXPECT_EQ(job.name, "board");
  EXPECT_EQ(job.part.chip, "25040");
  EXPECT_EQ(job.adapter, "socket");
  EXPECT_EQ(std::filesystem::path(job.image), std::filesystem::path("jobs") / "board.bin");
  EXPECT_EQ(job.onFail, OnFail::Next);
  ASSERT_EQ(job.fields.size(), 2u);
  EXPECT_EQ(job.fields[0].address, 0x10u);
  EXPECT_EQ(job.fields[0].step, 2u);
  EXPECT_EQ(job.fields[1].length, 6u);
  EXPECT_EQ(job.fields[1].prefix, (std::vector<uint8_t>{0x02, 0x00, 0x5E}));
  // The shorter sequence decides how many chips the job lasts for.
  EXPECT_EQ(job.poolSize(), 100u);
  EXPECT_EQ(job.FieldValue(0, 99), 1198u);
  EXPECT_EQ(job.FieldValue(1, 99), 0x10u + 99);
}

struct BadJob {
  const char* name;
  std::string text;
  const char* message;  // what the error begins with
};

std::string Top(const std::string& extra = "") {
  return "part = 25040\nimage = board.bin\n" + extra;
}
std::string Serial(const std::string& body) {
  return "[field serial]\n" + body;
}
const std::string kLe4 = "address = 0\nlength = 4\nform = le\n";

const BadJob kBadJobs[] = {
    {"no part", "image = b.bin\n" + Serial(kLe4 + "first=1\nlast=2\n"),
     "job:1: part: no part given"},
    {"unknown part", "part = 25999\nimage = b.bin\n", "job:1: part: unknown chip \"25999\""},
    {"org on a 25xx", Top("org = 8\n"), "job:3: org: the 25040 has no organisation pin"},
    {"unknown adapter", Top("adapter = bitbang\n"), "job:3: adapter: "},
    {"adapter without the part's lines", Top("adapter = i2c\n"),
     "job:3: adapter: the 25040 needs select, clock, data-in and data-out, and the adapter i2c "
     "has only two-wire lines"},
    {"unknown key", Top("colour = red\n"), "job:3: colour: unknown key"},
    {"key twice", Top("image = other.bin\n"), "job:3: image: given twice (first on line 2)"},
    {"no equals", Top("part 25040\n"), "job:3: part 25040: expected \"key = value\""},
    {"no fields", Top(), "job:1: [field NAME]: no field"},
    {"bad section", Top("[serial]\n"), "job:3: [serial]: expected a section"},
    {"field twice", Top(Serial(kLe4 + "first=1\nlast=2\n") + Serial(kLe4)),
     "job:9: [field serial]: a second field \"serial\" (first on line 3)"},
    {"no form", Top(Serial("address = 0\nlength = 4\n")), "job:3: [field serial]: no form given"},
    {"unknown form", Top(Serial("form = base64\n")), "job:4: form: \"base64\": expected le, be"},
    {"outside the part", Top(Serial("address = 0x1FE\nlength = 4\nform = be\nfirst=1\nlast=2\n")),
     "job:4: address: 0x1FE + 4 bytes is outside the 25040's 512 bytes"},
    {"address past the end", Top(Serial("address = 512\nlength = 1\nform = le\n")),
     "job:4: address: \"512\": expected a number from 0 to 511"},
    {"too long for a number", Top(Serial("address = 0\nlength = 9\nform = le\n")),
     "job:5: length: \"9\": expected a number from 0 to 8"},
    {"mac not 6 bytes", Top(Serial("address = 0\nlength = 4\nform = mac\n")),
     "job:5: length: a MAC address is 6 bytes"},
    {"prefix too long", Top(Serial("address = 0\nform = mac\nprefix = 1:2:3:4:5:6\n")),
     "job:6: prefix: a MAC prefix is 1 to 5 bytes"},
    {"prefix on a number", Top(Serial(kLe4 + "prefix = 02\n")), "job:7: prefix: only a mac field"},
    {"no last", Top(Serial(kLe4 + "first = 1\n")), "job:3: [field serial]: no last given"},
    {"last below first", Top(Serial(kLe4 + "first = 10\nlast = 9\n")),
     "job:8: last: 9 is below the first value 10"},
    {"step never reaches last", Top(Serial(kLe4 + "first = 1\nstep = 3\nlast = 9\n")),
     "job:8: step: 3 from 1 never reaches the last value 9"},
    {"step of 0", Top(Serial(kLe4 + "first = 1\nstep = 0\nlast = 9\n")),
     "job:8: step: a step of 0 never reaches"},
    {"value too large for bcd",
     Top(Serial("address = 0\nlength = 2\nform = bcd\nfirst = 1\nlast = 10000\n")),
     "job:8: last: \"10000\": expected a number from 0 to 9999"},
    {"overlap",
     Top(Serial(kLe4 + "first=1\nlast=2\n") +
         "[field mac]\naddress = 3\nform = mac\nfirst=1\nlast=2\n"),
     "job:9: [field mac]: its bytes 0x3-0x8 overlap those of field \"serial\" (0x0-0x3)"},
    {"column without values", Top(Serial(kLe4 + "column = serial\n")),
     "job:7: column: a column needs the CSV file"},
    {"sequence with values", Top("values = v.csv\n" + Serial(kLe4 + "column = s\nfirst = 1\n")),
     "job:9: first: the values come from the CSV file"},
    {"on-fail", Top("on-fail = retry\n"), "job:3: on-fail: \"retry\": expected void or next"},
};

void PrintTo(const BadJob& job, std::ostream* out) {
  *out << job.name;
}

class BadJobTest : public ::testing::TestWithParam<BadJob> {};

TEST_P(BadJobTest, NamesTheFileLineAndKey) {
  try {
    ParseJob(GetParam().text, "job", "");
    FAIL() << "accepted";
  } catch (const JobError& error) {
    EXPECT_EQ(std::string(error.what()).rfind(GetParam().message, 0), 0u) << error.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Table, BadJobTest, ::testing::ValuesIn(kBadJobs), [](const auto& info) {
  std::string name = info.param.name;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
});

class JobCsvTest : public TempFolderTest {
 protected:
  std::string Write(const std::string& name, const std::string& text) {
    return MakeFile(name, std::vector<uint8_t>(text.begin(), text.end()));
  }
  const std::string job_ =
      "part = 93C46\nimage = b.bin\nvalues = units.csv\n"
      "[field serial]\naddress = 0\nlength = 8\nform = ascii-dec\ncolumn = serial\n"
      "[field mac]\naddress = 8\nform = mac\nprefix = 02:00:5E\ncolumn = mac\n";
};

TEST_F(JobCsvTest, TakesOneRowPerChip) {
  Write("units.csv", "mac,serial\n02:00:5E:00:00:01,17\n\"02-00-5E-00-01-00\", 18\n");
  const Job job = LoadJob(Write("board.job", job_));
  ASSERT_EQ(job.poolSize(), 2u);
  EXPECT_EQ(job.FieldValue(0, 1), 18u);
  EXPECT_EQ(job.FieldValue(1, 1), 0x100u);
  EXPECT_EQ(job.rowLines, (std::vector<int>{2, 3}));
}

TEST_F(JobCsvTest, RefusesBadRows) {
  const std::string csv = PathOf("units.csv");
  for (const auto& [text, message] : std::initializer_list<std::pair<std::string, std::string>>{
           {"serial\n1\n", PathOf("board.job") + ":3: values: " + csv +
                               " has no column \"mac\" (field mac) in its first line"},
           {"mac,serial\n", PathOf("board.job") + ":3: values: " + csv + " has no rows"},
           {"mac,serial\n02:00:5E:00:00:01,1\n02:00:5F:00:00:01,2\n",
            csv + ":3: mac: 02:00:5F:00:00:01 does not begin with the prefix 02:00:5E"},
           {"mac,serial\n02:00:5E:00:00:01,123456789\n",
            csv + ":2: serial: \"123456789\": expected a number from 0 to 99999999 (decimal or 0x "
                  "hex)"},
           {"mac,serial\n02:00:5E:00:00:01\n", csv + ":2: serial: no value"},
       }) {
    Write("units.csv", text);
    try {
      LoadJob(Write("board.job", job_));
      ADD_FAILURE() << "accepted " << text;
    } catch (const JobError& error) {
      EXPECT_EQ(error.what(), message);
    }
  }
}

}  // namespace
}  // namespace lpt::test
