// Every form of a patched field, as the simulated chip holds it after the
// write and verify that a production run makes: the bytes at the field's
// address, on a 25xx and on a 93xx in 16-bit words.
#include <gtest/gtest.h>

#include <memory>

#include "../session/SessionFixture.h"
#include "production/JobFile.h"
#include "production/PatchForm.h"
#include "session/WriteAndVerify.h"

namespace lpt::test {
namespace {

class NoProgress : public StageProgress {
 public:
  void Begin(const std::string&, uint64_t) override {}
  void Advance(uint64_t) override {}
};

// Value number 2 of each sequence: first + 2 * step.
const char* const kFields = R"(
[field le]
address = 0x00
length = 3
form = le
first = 0x123450
step = 2
last = 0x123460
[field be]
address = 0x03
length = 3
form = be
first = 0x123450
step = 2
last = 0x123460
[field bcd]
address = 0x06
length = 3
form = bcd
first = 12341
step = 3
last = 12353
[field dec]
address = 0x09
length = 6
form = ascii-dec
first = 905
last = 999
[field hex]
address = 0x0F
length = 5
form = ascii-hex
first = 0xBEEE
last = 0xBEFF
[field mac]
address = 0x14
form = mac
prefix = 02:00:5E
first = 0x00FFFE
last = 0x01FFFF
)";

const std::vector<uint8_t> kExpected = {
    0x54, 0x34, 0x12,                    // le 0x123454
    0x12, 0x34, 0x54,                    // be
    0x01, 0x23, 0x47,                    // bcd 12347
    '0',  '0',  '0',  '9',  '0',  '7',   // ascii-dec 907
    '0',  'B',  'E',  'F',  '0',         // ascii-hex 0xBEF0
    0x02, 0x00, 0x5E, 0x01, 0x00, 0x00,  // mac, the value carried into the third byte
};

class PatchFormTest : public SessionTest {};

TEST_F(PatchFormTest, EveryFormReadsBackFromTheChip) {
  for (const char* part : {"25040", "93C46"}) {
    SCOPED_TRACE(part);
    const Job job =
        ParseJob(std::string("part = ") + part + "\nimage = b.bin\n" + kFields, "board.job", "");
    const ChipPlan plan = PlanChip(job.part);
    std::vector<uint8_t> image(plan.chip.sizeBytes, 0xA5);
    PatchImage(job, 2, image);
    EXPECT_EQ(ValuesText(job, 2),
              "le=1193044 be=1193044 bcd=12347 dec=907 hex=0BEF0 mac=02:00:5E:01:00:00");

    SessionOptions options = Simulated(part);
    options.access.timing = TimingProfile::Fast;
    {
      ChipSession session(options, plan, "", ui);
      NoProgress progress;
      CancelFlag cancel;
      const WriteResult result =
          WriteAndVerify(session, plan, ImageRequest(image), progress, cancel);
      EXPECT_EQ(result.mismatch.count(), 0u);
      const std::vector<uint8_t>& memory = sim().socket().chip()->Memory();
      ASSERT_EQ(memory.size(), image.size());
      EXPECT_EQ(std::vector<uint8_t>(memory.begin(), memory.begin() + kExpected.size()), kExpected);
      EXPECT_EQ(memory[kExpected.size()], 0xA5) << "a byte past the last field was changed";
      session.Close();
    }
    Close();
  }
}

// The largest value of each form fills its bytes exactly; the job refuses
// one more.
TEST(PatchFormLimits, LargestValueFillsTheField) {
  struct Case {
    PatchForm form;
    uint32_t length;
    uint64_t largest;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {PatchForm::LittleEndian, 8, UINT64_MAX, std::vector<uint8_t>(8, 0xFF)},
      {PatchForm::BigEndian, 2, 0xFFFF, {0xFF, 0xFF}},
      {PatchForm::Bcd, 2, 9999, {0x99, 0x99}},
      {PatchForm::AsciiDecimal, 3, 999, {'9', '9', '9'}},
      {PatchForm::AsciiHex, 2, 0xFF, {'F', 'F'}},
  };
  for (const Case& c : cases) {
    JobField field;
    field.form = c.form;
    field.length = c.length;
    EXPECT_EQ(LargestValue(field), c.largest) << FormName(c.form);
    EXPECT_EQ(EncodeValue(field, c.largest), c.bytes) << FormName(c.form);
  }
}

}  // namespace
}  // namespace lpt::test
