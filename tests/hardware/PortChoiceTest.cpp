#include <gtest/gtest.h>

#include <string>

#include "hardware/PortChoice.h"

namespace lpt {
namespace {

using Kind = PortChoice::Kind;

struct GoodChoice {
  const char* text;
  Kind kind;
  const char* device;
  const char* sim;
};

TEST(ParsePortChoice, AcceptsEachKind) {
  const GoodChoice cases[] = {
      {"auto", Kind::Auto, "/dev/parport0", ""},
      {"direct", Kind::Direct, "/dev/parport0", ""},
      {"inpout", Kind::InpOut, "/dev/parport0", ""},
      {"InpOut", Kind::InpOut, "/dev/parport0", ""},
      {"ppdev", Kind::Ppdev, "/dev/parport0", ""},
      {"ppdev:/dev/parport1", Kind::Ppdev, "/dev/parport1", ""},
      {"sim", Kind::Sim, "/dev/parport0", ""},
      {"sim:93c66,org=16", Kind::Sim, "/dev/parport0", "93c66,org=16"},
      {"sim:25040,probe=fault,time=virtual", Kind::Sim, "/dev/parport0",
       "25040,probe=fault,time=virtual"},
      // device= belongs to the driver chain and is taken out of the socket's text.
      {"sim:25040,device=/tmp/pp,time=virtual", Kind::Sim, "/tmp/pp", "25040,time=virtual"},
      {"sim:device=/tmp/pp,25040", Kind::Sim, "/tmp/pp", "25040"},
      // The kind in any case, as -c takes the part; a device path as given.
      {"AUTO", Kind::Auto, "/dev/parport0", ""},
      {"Direct", Kind::Direct, "/dev/parport0", ""},
      {"PPDEV:/dev/Parport1", Kind::Ppdev, "/dev/Parport1", ""},
      {"SIM:93C66,ORG=16", Kind::Sim, "/dev/parport0", "93C66,ORG=16"},
  };
  for (const GoodChoice& c : cases) {
    SCOPED_TRACE(c.text);
    PortChoice choice = ParsePortChoice(c.text);
    EXPECT_EQ(choice.kind, c.kind);
    EXPECT_EQ(choice.device, c.device);
    EXPECT_EQ(choice.sim, c.sim);
    EXPECT_EQ(choice.base, 0x378);
  }
}

// Each bad text must be refused with a message that quotes what was wrong.
TEST(ParsePortChoice, RefusesBadTextNamingIt) {
  const struct {
    const char* text;
    const char* named;
  } cases[] = {
      {"", "\"\""},
      {"lpt1", "\"lpt1\""},
      {"AUTOMATIC", "\"AUTOMATIC\""},
      {"Direct:0x378", "--base"},
      {"direct:0x378", "--base"},
      {"inpout:0x378", "--base"},
      {"auto:x", "\"auto:x\""},
      {"ppdev:", "ppdev:"},
      {"sim:nochip", "nochip"},
      {"sim:25040,time=sometimes", "time"},
      {"sim:25040,device=", "device="},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      ParsePortChoice(c.text);
      ADD_FAILURE() << "accepted";
    } catch (const UsageError& error) {
      EXPECT_NE(std::string(error.what()).find(c.named), std::string::npos) << error.what();
    }
  }
  // What it expects is written as the help writes it.
  try {
    ParsePortChoice("lpt1");
  } catch (const UsageError& error) {
    const std::string values = kPortValues;
    EXPECT_NE(std::string(error.what()).find(values.substr(values.find("sim["))), std::string::npos)
        << error.what();
  }
}

// device= is a key like the others: any case, once, anywhere in the list;
// the socket's text keeps the rest in the order given.
TEST(ParsePortChoice, DeviceKeyFollowsTheSameRulesAsTheOthers) {
  const PortChoice choice = ParsePortChoice("sim:time=virtual,DEVICE=/tmp/Pp,93c66");
  EXPECT_EQ(choice.device, "/tmp/Pp");
  EXPECT_EQ(choice.sim, "time=virtual,93c66");
  EXPECT_EQ(choice.simConfig.chip, "93c66");
  EXPECT_EQ(choice.simConfig.time, sim::Clock::Mode::Virtual);

  for (const char* text :
       {"sim:25040,device=/tmp/a,device=/tmp/b", "sim:device=/tmp/a,Device=/tmp/a"}) {
    SCOPED_TRACE(text);
    try {
      ParsePortChoice(text);
      ADD_FAILURE() << "accepted";
    } catch (const UsageError& error) {
      EXPECT_NE(std::string(error.what()).find("device given twice"), std::string::npos)
          << error.what();
    }
  }
}

// A sim text without a chip simulates the chip the caller names (the
// command line's -c), and its keys are checked against that chip.
TEST(ParsePortChoice, SimTextWithoutAChipTakesTheCallersChip) {
  EXPECT_EQ(ParsePortChoice("sim:org=8,time=virtual", "93C66").simConfig.chip, "93c66");
  EXPECT_EQ(ParsePortChoice("sim", "93C46").simConfig.chip, "93c46");
  EXPECT_EQ(ParsePortChoice("sim:25010", "93C46").simConfig.chip, "25010");
  EXPECT_EQ(ParsePortChoice("sim").simConfig.chip, "25040");
  EXPECT_THROW(ParsePortChoice("sim:org=8"), UsageError);
  const std::string option = "sim:org=16";
  EXPECT_EQ(PortChoiceFrom(&option, nullptr, "93C86").simConfig.org, 16);
}

TEST(ParsePortBase, ReadsHexAndDecimal) {
  const struct {
    const char* text;
    uint16_t base;
  } cases[] = {
      {"0x378", 0x378}, {"0X278", 0x278}, {"0xd010", 0xD010}, {"0xE800", 0xE800},
      {"888", 0x378},   {"1", 1},         {"0xFFFD", 0xFFFD}, {"0888", 888},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParsePortBase(c.text), c.base);
  }
}

TEST(ParsePortBase, RefusesZeroOverflowAndJunk) {
  // 0xFFFE and above leave no room for the control register at base+2.
  for (const char* text : {"", "0", "0x0", "0x", "0xFFFE", "0xFFFF", "65534", "0x10378",
                           "99999999999", "-888", "+888", "0x37g", "888 ", " 888", "0b11"}) {
    SCOPED_TRACE(text);
    try {
      ParsePortBase(text);
      ADD_FAILURE() << "accepted";
    } catch (const UsageError& error) {
      EXPECT_NE(std::string(error.what()).find(std::string("\"") + text + "\""), std::string::npos)
          << error.what();
    }
  }
}

TEST(PortChoiceFrom, OptionWinsOverEnvironment) {
  const std::string option = "sim:93c46";
  EXPECT_EQ(PortChoiceFrom(&option, "ppdev").kind, Kind::Sim);
  // The option wins even when the environment value is bad.
  EXPECT_EQ(PortChoiceFrom(&option, "nonsense").kind, Kind::Sim);
  EXPECT_EQ(PortChoiceFrom(nullptr, "ppdev:/dev/parport2").device, "/dev/parport2");
  EXPECT_EQ(PortChoiceFrom(nullptr, nullptr).kind, Kind::Auto);
  EXPECT_EQ(PortChoiceFrom(nullptr, "").kind, Kind::Auto);
}

TEST(PortChoiceFrom, BadEnvironmentValueNamesTheVariable) {
  try {
    PortChoiceFrom(nullptr, "nonsense");
    FAIL() << "accepted";
  } catch (const UsageError& error) {
    EXPECT_NE(std::string(error.what()).find("LPT_EEPROM_PORT"), std::string::npos);
    EXPECT_NE(std::string(error.what()).find("nonsense"), std::string::npos);
  }
  const std::string empty;
  EXPECT_THROW(PortChoiceFrom(&empty, "sim"), UsageError);
}

}  // namespace
}  // namespace lpt
