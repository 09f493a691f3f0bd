// The simulated socket's option text, chip building and image files.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "MicrowireDriver.h"
#include "PinDriver.h"
#include "chips/Catalogue.h"
#include "sim/Datasheet.h"
#include "sim/I2c24Chip.h"
#include "sim/Microwire93Chip.h"
#include "sim/SimConfig.h"
#include "sim/TimingCheckedChip.h"
#include "support/RunErrors.h"

namespace lpt::sim {
namespace {

namespace fs = std::filesystem;

// Takes option texts through ParseSimConfig and checks the fields they set, together with the
// values that stay when a key is absent.
TEST(SimConfigTest, DefaultsAndEveryOption) {
  const SimConfig plain = ParseSimConfig("");
  EXPECT_EQ(plain.chip, "25040");
  EXPECT_EQ(plain.time, Clock::Mode::Real);
  // An empty first item names no chip, so the default stays. An empty item at the end is refused,
  // as the "25040," case of the next test shows.
  EXPECT_EQ(ParseSimConfig(",time=virtual").chip, "25040");

  // Mixes upper and lower case, decimal and hex (0x3E8 is 1000), and gives fault= three times:
  // faults add up, while a key such as bp= may be given only once. The image name contains a
  // second '=', so the item must be split at the first.
  const SimConfig spi = ParseSimConfig(
      "25010,Time=Virtual,access-ns=0x3E8,twc-ms=7,page=4,bp=2,fault=writes-ignored,"
      "fault=never-ready,fault=bad-bit,bad-addr=0x7F,bad-bit=7,fail-after=100,probe=fault,"
      "image=dir/a=b.bin");
  EXPECT_EQ(spi.chip, "25010");
  EXPECT_EQ(spi.time, Clock::Mode::Virtual);
  EXPECT_EQ(spi.accessNs, 1000u);
  EXPECT_EQ(spi.twcMs, 7u);
  EXPECT_EQ(spi.pageBytes, 4u);
  EXPECT_EQ(spi.blockProtect, 2);
  EXPECT_TRUE(spi.writesIgnored);
  EXPECT_TRUE(spi.neverReady);
  EXPECT_EQ(spi.badAddress, 0x7Fu);
  EXPECT_EQ(spi.badBit, 7);
  EXPECT_EQ(spi.failAfter, 100u);
  EXPECT_TRUE(spi.probeFault);
  EXPECT_EQ(spi.image, "dir/a=b.bin");

  const SimConfig mw = ParseSimConfig(
      "93C86,org=8,eral-ms=10,wral-ms=20,twc-actual-us=2500,eral-actual-us=10000,"
      "wral-actual-us=0");
  // The chip's name is stored in lower case, however it was typed.
  EXPECT_EQ(mw.chip, "93c86");
  EXPECT_EQ(mw.org, 8);
  EXPECT_EQ(mw.eralMs, 10u);
  EXPECT_EQ(mw.wralMs, 20u);
  EXPECT_EQ(mw.twcActualUs, 2500u);
  EXPECT_EQ(mw.eralActualUs, 10000u);
  // A given 0 is a value of its own: the cycle takes no time. It differs from an absent key, which
  // leaves the field empty as checked on spi below.
  EXPECT_EQ(mw.wralActualUs, 0u);
  EXPECT_FALSE(spi.twcActualUs);
  EXPECT_EQ(ParseSimConfig("stuck-low").chip, "stuck-low");

  const SimConfig contact =
      ParseSimConfig("flip-rate=0.001,open-rate=.5,open-samples=3,settle-ns=2500,seed=0x2A");
  // Rates are kept as whole parts per billion: 0.001 * 1,000,000,000 is 1,000,000, and .5 is
  // 500,000,000.
  EXPECT_EQ(contact.contact.flipPpb, 1'000'000u);
  EXPECT_EQ(contact.contact.openPpb, 500'000'000u);
  EXPECT_EQ(contact.contact.openSamples, 3u);
  EXPECT_EQ(contact.contact.settleNs, 2500u);
  EXPECT_EQ(contact.contact.seed, 42u);
  EXPECT_EQ(ParseSimConfig("flip-rate=1").contact.flipPpb, kPartsPerBillion);
  // Nine decimals are the finest step, exactly one part per billion. A tenth decimal is refused in
  // the next test.
  EXPECT_EQ(ParseSimConfig("flip-rate=0.000000001").contact.flipPpb, 1u);
  EXPECT_FALSE(plain.contact.any());
}

TEST(SimConfigTest, BadTextIsRefusedNamingWhatWasWrongAndWhatIsAccepted) {
  struct Case {
    const char* text;
    // Fragments that must all appear in the message: usually the text at fault and what would have
    // been accepted. The rest of the wording is free to change.
    std::vector<const char*> says;
  };
  // Many cases sit just past a limit. bad-addr=512 is one more than the 25040's last byte, 511,
  // and twc-actual-us=6001 is one more than 6 ms. The 23-digit number does not fit 64 bits and
  // must be refused for its range, not wrapped to a small value.
  const Case cases[] = {
      {"25090", {"\"25090\"", "25010", "93c86", "stuck-high"}},
      {"25040,colour=red", {"\"colour\"", "image", "fail-after"}},
      {"25040,virtual", {"\"virtual\"", "KEY=VALUE"}},
      {"25040,", {"\"\"", "KEY=VALUE"}},
      {"93c46,org=12", {"org=12", "8 or 16"}},
      {"25040,time=fast", {"time=fast", "virtual or real"}},
      {"25040,access-ns=-1", {"access-ns=-1", "decimal or 0x hex"}},
      {"25040,twc-ms=0x", {"twc-ms=0x", "number"}},
      {"25040,twc-ms=99999999999999999999999", {"twc-ms=", "60000"}},
      {"25040,bp=4", {"bp=4", "0 to 3"}},
      {"25040,page=12", {"page=12", "power of two"}},
      {"25010,page=256", {"page=256", "1 to 128"}},
      {"25040,fault=slow", {"fault=slow", "writes-ignored", "never-ready", "bad-bit"}},
      {"25040,fault=bad-bit", {"bad-addr"}},
      {"25040,bad-addr=3", {"fault=bad-bit"}},
      {"25040,fault=bad-bit,bad-addr=512", {"bad-addr=512", "0 to 511"}},
      {"25040,fault=bad-bit,bad-addr=1,bad-bit=8", {"bad-bit=8", "0 to 7"}},
      {"25040,org=8", {"org=", "93xx", "25040"}},
      // A key of the family that this part lacks: refused with the text.
      {"25040,wpen=1", {"wpen=", "25040", "no WPEN bit"}},
      {"93c66a,org=8", {"org=", "93C66A", "x8 only"}},
      {"93c46b,org=16", {"org=", "93C46B", "x16 only"}},
      {"93c66,page=16", {"page=", "25xx", "93C66"}},
      {"empty,image=x.bin", {"image=", "empty"}},
      {"25040,bp=1,bp=2", {"bp", "twice"}},
      {"25040,probe=yes", {"probe=yes", "fault"}},
      {"25040,image=", {"image=", "file name"}},
      // The real cycle time is at most the maximum, the catalogue's or the one given.
      {"25040,twc-actual-us=6001", {"twc-actual-us=6001", "twc-ms=6", "6000 us"}},
      {"25040,twc-ms=2,twc-actual-us=2500", {"twc-actual-us=2500", "twc-ms=2"}},
      {"93c66,eral-actual-us=15001", {"eral-actual-us=15001", "eral-ms=15"}},
      {"93c66,wral-ms=20,wral-actual-us=25000", {"wral-actual-us=25000", "wral-ms=20"}},
      {"25040,eral-actual-us=100", {"eral-actual-us=", "93xx", "25040"}},
      {"stuck-low,twc-actual-us=100", {"twc-actual-us=", "stuck-low"}},
      {"25040,twc-actual-us=x", {"twc-actual-us=x", "decimal or 0x hex"}},
      {"25040,speed=fast", {"speed=", "24xx", "25040"}},
      {"24c02,speed=turbo", {"speed=turbo", "standard or fast"}},
      {"24c02,a-pins=high", {"a-pins=high", "low or unconnected"}},
      {"93c46,fault=holds-sda", {"holds-sda", "24xx", "93C46"}},
      {"24c02,page=16", {"page=", "25xx", "24C02"}},
      {"25040,flip-rate=1.5", {"flip-rate=1.5", "probability from 0 to 1"}},
      {"25040,flip-rate=-0.1", {"flip-rate=-0.1", "probability"}},
      {"25040,flip-rate=.", {"flip-rate=.", "probability"}},
      {"25040,flip-rate=1e-3", {"flip-rate=1e-3", "such as 0.001"}},
      {"25040,open-rate=0.0000000001", {"open-rate=", "9 decimals"}},
      {"25040,open-rate=0.1,open-samples=0", {"open-samples=0", "1 to"}},
      {"25040,open-samples=4", {"open-samples=", "open-rate"}},
      {"25040,seed=4", {"seed=", "flip-rate", "open-rate"}},
      {"25040,settle-ns=2000000", {"settle-ns=", "1000000"}},
  };
  for (const Case& c : cases) {
    try {
      ParseSimConfig(c.text);
      // Records the failure without ending the test, so one run reports all the texts that were
      // wrongly accepted.
      ADD_FAILURE() << c.text << " was accepted";
    } catch (const UsageError& error) {
      const std::string message = error.what();
      for (const char* part : c.says) {
        EXPECT_NE(message.find(part), std::string::npos) << c.text << " -> " << message;
      }
    }
  }
}

// One rule for every key: a key that needs a chip's memory is refused on a
// socket without one, fault= too; every key once; any case; the chip and
// the keys in any order.
TEST(SimConfigTest, EveryKeyFollowsTheSameRules) {
  // Repeated keys are found whatever their case: Bp and bP are the same key. The same value given
  // twice is refused too, as with DEVICE and Device.
  const struct {
    const char* text;
    std::vector<const char*> says;
  } refused[] = {
      {"empty,fault=never-ready", {"fault=", "empty"}},
      {"stuck-low,fault=writes-ignored", {"fault=", "stuck-low"}},
      {"stuck-high,fault=bad-bit,bad-addr=1", {"fault=", "stuck-high"}},
      {"25040,device=/dev/parport1,device=/dev/parport2", {"device", "twice"}},
      {"25040,DEVICE=/dev/parport1,Device=/dev/parport1", {"device", "twice"}},
      {"25040,Bp=1,bP=2", {"bp", "twice"}},
      {"25040,device=", {"device=", "path"}},
      {"25040,93c66", {"\"93c66\"", "KEY=VALUE"}},
  };
  for (const auto& c : refused) {
    // Adds the option text to a failure reported inside this pass of the loop.
    SCOPED_TRACE(c.text);
    try {
      ParseSimConfig(c.text);
      ADD_FAILURE() << "accepted";
    } catch (const UsageError& error) {
      for (const char* part : c.says) {
        EXPECT_NE(std::string(error.what()).find(part), std::string::npos) << error.what();
      }
    }
  }

  // The chip stands third, after two keys, and org=8 is valid only for some parts. It can be
  // checked only once the whole text has been read.
  const SimConfig config = ParseSimConfig("Time=Virtual,DEVICE=/tmp/Pp,93C66,Probe=FAULT,Org=8");
  EXPECT_EQ(config.chip, "93c66");
  EXPECT_EQ(config.time, Clock::Mode::Virtual);
  EXPECT_EQ(config.device, "/tmp/Pp");  // a path is taken as given
  EXPECT_TRUE(config.probeFault);
  EXPECT_EQ(config.org, 8);
  // Keys that need no memory stay allowed on every socket.
  EXPECT_TRUE(ParseSimConfig("empty,probe=fault,fail-after=3,device=/tmp/pp").probeFault);
}

// A gang board's sockets: the plain keys of what a chip is and does are
// socket 1's, a key with a socket's number that socket's own, the rest
// shared; each socket is checked as a single chip is.
TEST(SimConfigTest, AGangBoardGivesEachSocketItsOwnChip) {
  // A number after a key picks the socket, as image3= and bad-addr4= do. Plain image= and fault=
  // go to socket 1, and time= has no socket of its own.
  const SimConfig config = ParseSimConfig(
      "gang:93c66,time=virtual,image=a.bin,fault=writes-ignored,empty=2,image3=c.bin,"
      "fault3=never-ready,fault4=bad-bit,bad-addr4=5,twc-actual-us4=900");
  ASSERT_TRUE(config.adapter && config.adapter->gang());
  EXPECT_EQ(config.chip, "93c66");
  // Splits the board's text into one configuration per socket. Index 0 is socket 1, and a socket
  // named by empty= has no value.
  const std::vector<std::optional<SimConfig>> sockets = GangConfigs(config, 4);
  ASSERT_EQ(sockets.size(), 4u);
  // Must come before the checks below, which dereference these three entries.
  ASSERT_TRUE(sockets[0] && sockets[2] && sockets[3]);
  EXPECT_FALSE(sockets[1]);
  EXPECT_EQ(sockets[0]->image, "a.bin");
  EXPECT_TRUE(sockets[0]->writesIgnored);
  EXPECT_EQ(sockets[2]->image, "c.bin");
  EXPECT_TRUE(sockets[2]->neverReady);
  // Socket 1's plain fault= must not spread to the others. The same holds for its image, which
  // socket 4 does not get.
  EXPECT_FALSE(sockets[2]->writesIgnored);
  EXPECT_TRUE(sockets[3]->image.empty());
  EXPECT_EQ(sockets[3]->badAddress, 5u);
  EXPECT_EQ(sockets[3]->twcActualUs, 900u);
  // Shared keys are copied to each socket that has a chip; the empty one is left out because it
  // holds no configuration.
  for (const auto& socket : {sockets[0], sockets[2], sockets[3]}) {
    EXPECT_EQ(socket->time, Clock::Mode::Virtual);
  }

  struct Case {
    const char* text;
    // How many sockets the adapter has. It sets the range of valid numbers: image5= is refused on
    // a board of 4, and image2= on a single socket.
    std::size_t sockets;
    const char* says;
  };
  const Case refused[] = {
      {"25040,image5=x", 4, "sockets 1 to 4"},
      {"25040,image2=x", 1, "image2=: the adapter has 1 socket"},
      {"gang:25040,empty=5", 4, "empty=5: expected a number from 1 to 4"},
      {"gang:25040,fault2=bad-bit", 4, "needs bad-addr=N (and bad-bit=0..7, default 0) (socket 2)"},
      {"gang:25040,bad-addr3=512,fault3=bad-bit", 4, "the 25040 has bytes 0 to 511 (socket 3)"},
      {"gang:25040,image2=a,image2=b", 4, "image2 given twice"},
      {"gang:25040,fault2=slow", 4, "fault2=slow: expected writes-ignored"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.text);
    try {
      // Either call may refuse the text. Both stand inside the try, so a case does not depend on
      // which of them finds the mistake.
      GangConfigs(ParseSimConfig(c.text), c.sockets);
      ADD_FAILURE() << "accepted";
    } catch (const UsageError& error) {
      // The text looked for includes the socket's number where one is at fault, because on a gang
      // board the message must say which chip it means.
      EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << error.what();
    }
  }
}

// The command line simulates its -c chip where the text names none, and the
// keys are checked against that chip, not against the default.
TEST(SimConfigTest, DefaultChipIsTheOneKeysAreCheckedAgainst) {
  // The second argument is used only when the text names no chip; 25020 in the text wins over
  // 93C46 below.
  EXPECT_EQ(ParseSimConfig("org=8", "93C66").chip, "93c66");
  EXPECT_EQ(ParseSimConfig("", "93C46").chip, "93c46");
  EXPECT_EQ(ParseSimConfig("25020", "93C46").chip, "25020");
  // page= belongs to the 25xx parts. The built-in default, 25040, would accept it, so the refusal
  // shows that the 93C66 was the chip checked against.
  EXPECT_THROW(ParseSimConfig("page=8", "93C66"), UsageError);
  // A socket without a chip sits in the position of the part expected.
  EXPECT_TRUE(ParseSimConfig("empty", "24C02").twoWire);
  // A socket with no chip takes its position from the expected part. Once the text names a chip,
  // that chip decides, as the 24c16 and 25020 lines show.
  EXPECT_FALSE(ParseSimConfig("empty", "25040").twoWire);
  EXPECT_TRUE(ParseSimConfig("24c16", "25040").twoWire);
  EXPECT_FALSE(ParseSimConfig("25020", "24C16").twoWire);
}

// The README's table of keys shows each key with the form of its value, and
// its chip list is the catalogue's: both are checked against what the parser
// takes, so that neither can drift from the other.
TEST(SimConfigTest, ReadmeListsEveryKeyAndEveryPart) {
  std::ifstream readme(LPT_README);
  ASSERT_TRUE(readme) << LPT_README;
  std::set<std::string> documented;
  std::string chips;
  bool inSection = false;
  std::string line;
  // Returns the text between each pair of backticks. A table must write a bar as \|, so the
  // backslash is dropped: a\|b comes back as a|b. An opening backtick without a partner ends the
  // search.
  auto codeSpans = [](const std::string& text) {
    std::vector<std::string> spans;
    for (size_t open = text.find('`'); open != std::string::npos;) {
      const size_t close = text.find('`', open + 1);
      if (close == std::string::npos) break;
      std::string span = text.substr(open + 1, close - open - 1);
      for (size_t bar; (bar = span.find("\\|")) != std::string::npos;) span.erase(bar, 1);
      spans.push_back(span);
      open = text.find('`', close + 1);
    }
    return spans;
  };
  while (std::getline(readme, line)) {
    // A line that starts with # switches the section on or off, so the part read ends at the next
    // heading of any level. The heading must match the text below exactly.
    if (line.rfind("#", 0) == 0) {
      inSection = line == "### The simulated socket";
      continue;
    }
    if (!inSection) continue;
    // Only the first such line counts. at(0) throws if it has no code span, which fails the test
    // instead of comparing an empty list.
    if (line.rfind("CHIP: ", 0) == 0 && chips.empty()) chips = codeSpans(line).at(0);
    if (line.rfind("| `", 0) == 0) {
      // Only the first cell is read, so code spans in the description are not taken for keys. The
      // search needs a space before the bar, so the bar that opens the row does not match.
      for (const std::string& span : codeSpans(line.substr(0, line.find(" | ")))) {
        documented.insert(span);
      }
    }
  }

  std::set<std::string> keys;
  for (const SimKey& key : SimKeys())
    keys.insert(std::string(key.name) + "=" + std::string(key.form));
  // Comparing sets finds a key missing on either side, while the order of the README's rows does
  // not matter.
  EXPECT_EQ(documented, keys);

  std::string parts;
  // Builds the list as the README must show it: lower case, one space between names and in the
  // catalogue's order. Unlike the keys, a changed order fails here.
  for (const ChipInfo& chip : kCatalogue) {
    if (!parts.empty()) parts += " ";
    for (char c : chip.name) parts += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  EXPECT_EQ(chips, parts);
}

// Gives each test a directory of its own for image files, so a test can also count what is left in
// it.
class ImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the path, so tests of this fixture that run at the same time do
    // not remove each other's files.
    dir = fs::temp_directory_path() /
          ("lpt-sim-image-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
           "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted run may have left; old files would upset the file count below.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  // Writes size bytes counting up from first and wrapping after 0xFF, so a shifted or cut image
  // can be told from the right one. The stream closes on return, and the caller finds the file
  // complete.
  std::string File(const char* name, size_t size, uint8_t first = 0) {
    const fs::path path = dir / name;
    std::ofstream out(path, std::ios::binary);
    for (size_t i = 0; i < size; ++i) out.put(static_cast<char>(first + i));
    return path.string();
  }
  // Returns the refusal's text. If nothing was thrown it returns "accepted", which contains none
  // of the fragments looked for and so fails the check with a clear message.
  static std::string Message(const std::string& options) {
    try {
      MakeChip(ParseSimConfig(options));
    } catch (const UsageError& error) {
      return error.what();
    }
    return "accepted";
  }
  fs::path dir;
};

TEST_F(ImageTest, ImageOfTheWrongSizeOrMissingIsRefusedSayingBothSizes) {
  // Half the size of the 25040's 512 bytes; the message must name both numbers and the file.
  const std::string small = File("small.bin", 256);
  const std::string message = Message("25040,image=" + small);
  EXPECT_NE(message.find("256"), std::string::npos) << message;
  EXPECT_NE(message.find("512"), std::string::npos) << message;
  EXPECT_NE(message.find(small), std::string::npos) << message;

  const std::string missing = (dir / "missing.bin").string();
  const std::string gone = Message("93c46,image=" + missing);
  EXPECT_NE(gone.find(missing), std::string::npos) << gone;
}

TEST_F(ImageTest, ImageLoadsWholeMemoryAndIsStoredBack) {
  // A 93xx image holds the whole memory whatever the organisation.
  const std::string image = File("93c56.bin", 256, 0x10);
  // Loaded as x8 here and read back without org= below. Equal memory then shows that the file's
  // byte order does not depend on the organisation.
  std::unique_ptr<Chip> chip = MakeChip(ParseSimConfig("93c56,org=8,image=" + image));
  ASSERT_EQ(chip->Memory().size(), 256u);
  EXPECT_EQ(chip->Memory()[0], 0x10);
  // 0x10 + 255 is 0x10F, and the cast keeps 0x0F, as File wrote it.
  EXPECT_EQ(chip->Memory()[255], static_cast<uint8_t>(0x10 + 255));

  // Changes one byte so that the stored file must differ from the one loaded; otherwise a
  // StoreImage that did nothing would pass.
  chip->Memory()[3] = 0xEE;
  StoreImage(*chip, image);
  std::unique_ptr<Chip> again = MakeChip(ParseSimConfig("93c56,image=" + image));
  EXPECT_EQ(again->Memory(), chip->Memory());
  // Only the image itself is left: the temporary file was renamed over it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST(SimConfigChipTest, CycleTimeAndPageOptionsReachTheModel) {
  Clock clock(Clock::Mode::Virtual);
  Socket socket(clock);
  test::PinDriver pins(socket);
  socket.Insert(MakeChip(ParseSimConfig("25040,twc-ms=1,page=8")));
  pins.PowerUp(true);
  // PowerUp leaves all four inputs low, and a low CS selects a 25xx chip. CS must go high first so
  // that the first frame begins with a falling edge.
  pins.Cs(true);
  pins.Spi({spi25::kWren});
  // 0x0F is the last byte of the 8-byte page 0x08 to 0x0F, so the second byte wraps to 0x08. With
  // 16-byte pages it would land at 0x00.
  pins.Spi({spi25::kWrite, 0x0F, 0x01, 0x02});
  // The write began as CS rose, one 1000 ns step earlier. The status frame takes 42 steps, so it
  // runs from 901 to 943 us, inside the 1 ms cycle. After the next wait it is 1043 us, and the
  // cycle is over.
  pins.Wait(900'000);
  EXPECT_EQ(pins.Spi({spi25::kRdsr}, 1)[0], 0xFF);
  pins.Wait(100'000);
  EXPECT_EQ(pins.Spi({spi25::kRdsr}, 1)[0], 0x00);
  EXPECT_EQ(socket.chip()->Memory()[0x0F], 0x01);
  EXPECT_EQ(socket.chip()->Memory()[0x08], 0x02);
}

TEST(SimConfigChipTest, ActualCycleTimesReachTheModelAndDefaultToTheMaximum) {
  struct Case {
    const char* options;
    std::function<void(test::MicrowireDriver&)> program;
    // The expected busy time in microseconds. Where no actual time is given it is the maximum: the
    // one set by wral-ms=20, or the part's own 15 ms for ERAL.
    uint64_t busyUs;
  };
  const Case cases[] = {
      {"93c46,twc-actual-us=1200", [](auto& bus) { bus.Write(3, 0x1234); }, 1200},
      {"93c46,eral-actual-us=700", [](auto& bus) { bus.Eral(); }, 700},
      {"93c46,wral-actual-us=0x400", [](auto& bus) { bus.Wral(0x5A5A); }, 0x400},
      {"93c46,wral-ms=20", [](auto& bus) { bus.Wral(0x5A5A); }, 20'000},
      {"93c46", [](auto& bus) { bus.Eral(); }, 15'000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    Clock clock(Clock::Mode::Virtual);
    Socket socket(clock);
    test::PinDriver pins(socket);
    socket.Insert(MakeChip(ParseSimConfig(c.options)));
    auto& model =
        static_cast<Microwire93Chip&>(static_cast<TimingCheckedChip*>(socket.chip())->model());
    // The x16 geometry must agree with the AUX level given to PowerUp below, or the frames would
    // have the wrong number of address bits.
    test::MicrowireDriver bus(pins, GeometryFor(*FindChip("93C46"), 16));
    pins.PowerUp(true);
    bus.Ewen();
    c.program(bus);
    // The cycle began as CS fell, one driver step ago.
    const uint64_t start = clock.NowNs() - test::PinDriver::kStepNs;
    // Ends exactly 1 ns before the cycle does. For 1200 us: 1000 ns have passed and 1,198,999 are
    // added, making 1,199,999, still busy. One more nanosecond makes 1,200,000, and the chip is
    // ready.
    pins.Wait(c.busyUs * 1000 - test::PinDriver::kStepNs - 1);
    EXPECT_TRUE(model.busy(clock.NowNs()));
    pins.Wait(1);
    EXPECT_FALSE(model.busy(clock.NowNs())) << (clock.NowNs() - start) << " ns";
  }
}

// speed= picks the limits the timing check holds the host to; a-pins= and
// holds-sda reach the model.
TEST(SimConfigChipTest, TwoWireKeysReachTheModelAndItsCheck) {
  for (const char* speed : {"standard", "fast"}) {
    const std::unique_ptr<Chip> chip =
        MakeChip(ParseSimConfig(std::string("24c02,speed=") + speed));
    auto* checked = dynamic_cast<TimingCheckedChip*>(chip.get());
    // A failed cast gives null, and going on would dereference it, so the test stops here.
    ASSERT_NE(checked, nullptr);
    const bool fast = std::string(speed) == "fast";
    // The shortest time SCL may stay low, 4700 ns in standard mode and 1300 ns in fast mode. It
    // stands for the whole set of limits, since the two modes differ clearly in it.
    EXPECT_EQ(checked->limits().clockLowNs, fast ? 1300u : 4700u) << speed;
    EXPECT_EQ(dynamic_cast<I2c24Chip&>(checked->model()).params().fastMode, fast);
  }
  const std::unique_ptr<Chip> chip =
      MakeChip(ParseSimConfig("24c04,a-pins=unconnected,fault=holds-sda"));
  // A reference into the model, good only while chip lives; chip is therefore kept in a variable
  // and not used as a temporary.
  const I2c24Params& params =
      dynamic_cast<I2c24Chip&>(dynamic_cast<TimingCheckedChip&>(*chip).model()).params();
  EXPECT_TRUE(params.pinsUnconnected);
  EXPECT_TRUE(params.holdsSdaAtPowerUp);
}

TEST(SimConfigChipTest, EveryPartIsBuiltByItsNameOrItsOtherNumber) {
  struct Case {
    const char* given;
    const char* model;
    size_t bytes;
  };
  const Case cases[] = {
      {"25640", "25640", 8192},   {"95640", "25640", 8192}, {"95040", "25040", 512},
      {"25512", "25512", 65536},  {"95080", "25080", 1024}, {"93c66b", "93C66B", 512},
      {"93C86A", "93C86A", 2048}, {"93c46c", "93C46", 128}, {"at24c256", "24C256", 32768},
      {"24lc16", "24C16", 2048},  {"24AA01", "24C01", 128},
  };
  for (const Case& c : cases) {
    // The configuration is filled in directly, without ParseSimConfig, so MakeChip itself must
    // find a part by another number and in any case: at24c256 gives the 24C256.
    SimConfig config;
    config.chip = c.given;
    const std::unique_ptr<Chip> chip = MakeChip(config);
    ASSERT_NE(chip, nullptr) << c.given;
    EXPECT_EQ(chip->Name(), c.model) << c.given;
    EXPECT_EQ(chip->Memory().size(), c.bytes) << c.given;
  }
}

// The parser refuses org= on these parts too. Here the fields are set without it, so the refusal
// must come from MakeChip and protects callers that build a SimConfig themselves.
TEST(SimConfigChipTest, KeysThatDoNotFitTheNewPartsAreRefusedByName) {
  struct Case {
    const char* chip;
    std::optional<int> org;
    // An empty value means that the key was not given. Each case sets just one of the two, so the
    // refusal can only be about that one.
    std::optional<bool> wpen;
    std::vector<const char*> says;
  };
  const std::vector<Case> cases = {
      {"93c66a", 8, {}, {"org=", "93C66A", "x8 only"}},
      {"93c46b", 16, {}, {"org=", "93C46B", "x16 only"}},
      {"25040", {}, true, {"wpen=", "25040"}},
  };
  for (const Case& c : cases) {
    SimConfig config;
    config.chip = c.chip;
    config.org = c.org;
    config.wpen = c.wpen;
    try {
      MakeChip(config);
      ADD_FAILURE() << c.chip << " was built";
    } catch (const UsageError& error) {
      const std::string message = error.what();
      for (const char* part : c.says) {
        EXPECT_NE(message.find(part), std::string::npos) << c.chip << " -> " << message;
      }
    }
  }
}

TEST(SimConfigChipTest, WpenReachesTheModel) {
  Clock clock(Clock::Mode::Virtual);
  Socket socket(clock);
  test::PinDriver pins(socket);
  SimConfig config;
  config.chip = "25256";
  config.wpen = true;
  config.blockProtect = 1;
  socket.Insert(MakeChip(config));
  pins.PowerUp(false);
  pins.Cs(true);
  // 0x84 is bit 7, WPEN, plus bit 2, the lower block protect bit: 0x80 + (1 << 2). Both settings
  // must arrive, and the write enable and busy bits must be 0.
  EXPECT_EQ(pins.Spi({spi25::kRdsr}, 1)[0], 0x84);
}

}  // namespace
}  // namespace lpt::sim
