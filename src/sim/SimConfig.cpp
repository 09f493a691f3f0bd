/*
 * Turns the option text of a simulated socket into a SimConfig, and builds the wiring and the chip
 * from it. A table of keys drives the parsing: each row's parser checks a value by itself and
 * returns an empty string or what was expected, and checks that depend on the chip run after the
 * whole text is read. Keys with a socket number are kept as text, to be parsed later when the
 * configuration is split into one per socket. Chip building applies the timing, faults and image
 * to the catalogue's defaults and wraps a memory chip in a timing checker. A refused setting ends
 * as a UsageError.
 */
#include "sim/SimConfig.h"

#include <algorithm>
#include <limits>
#include <set>
#include <vector>

#include "chips/Catalogue.h"
#include "sim/FaultChips.h"
#include "sim/I2c24Chip.h"
#include "sim/Microwire93Chip.h"
#include "sim/Spi25Chip.h"
#include "sim/TimingCheckedChip.h"
#include "sim/WriteCycle.h"
#include "support/BinaryFile.h"
#include "support/RunErrors.h"
#include "support/TextParse.h"

namespace lpt::sim {

namespace {

// Sockets without a memory: chosen like a chip, built without the catalogue.
constexpr std::string_view kStandAloneFaults[] = {"empty", "stuck-low", "stuck-high", "loopback"};

// The lines that swap=, invert=, open= and bridge= can name; a line left out here would be refused
// by all four.
constexpr ProgrammerLine kProfileLines[] = {ProgrammerLine::Select, ProgrammerLine::Clock,
                                            ProgrammerLine::DataOut, ProgrammerLine::DataIn,
                                            ProgrammerLine::Aux};

// "clock", "data-in": a line by the name a profile gives it.
std::string LineNamed(std::optional<ProgrammerLine>& line, std::string_view value) {
  // Case is ignored. An empty return means success, and a name that matches nothing leaves the
  // caller's line as it was, which the callers rely on to keep their defaults.
  const std::string word = Lower(value);
  for (ProgrammerLine candidate : kProfileLines) {
    if (word == ProfileName(candidate)) {
      line = candidate;
      return "";
    }
  }
  return "expected select, clock, data-in, data-out or aux";
}

// Parses "clock:select" into a pair of lines. The tests run left to right and stop at the first
// failure, so the text after the colon is cut out once a colon is known to exist, and the two
// lines are dereferenced after both have parsed. With a second colon, as in "clock:select:aux",
// the rest "select:aux" is no line name and is refused.
std::string SwapNamed(SimConfig& c, std::string_view value) {
  const auto colon = value.find(':');
  std::optional<ProgrammerLine> first, second;
  if (colon == std::string_view::npos || !LineNamed(first, value.substr(0, colon)).empty() ||
      !LineNamed(second, value.substr(colon + 1)).empty() || *first == *second) {
    return "expected two different lines as LINE:LINE, such as clock:select";
  }
  // Two lines can cross when they run in the same direction; crossing data-out with one of the
  // others would join an output of the port to its input.
  if (KindOf(*first) != KindOf(*second)) {
    return "data-out is the one input; cross two of select, clock, data-in and aux";
  }
  c.swap = std::make_pair(*first, *second);
  return "";
}

constexpr uint64_t kMaxAccessNs = 1'000'000'000;  // one second per register access
constexpr uint64_t kMaxCycleMs = 60'000;
// The actual times are given in microseconds and their maxima in milliseconds, so this is the same
// one-minute limit in the finer unit: 60,000,000.
constexpr uint64_t kMaxCycleUs = kMaxCycleMs * 1000;
// A coarse limit for page=, bad-addr= and empty=, applied before the chip is known. 65536 itself
// passes here; CheckFitsChip later narrows the page and the bad address to the chip's size.
constexpr uint64_t kMaxAddress = 1u << 16;
// The largest count that still fits a signed 64-bit integer.
constexpr uint64_t kMaxCount = std::numeric_limits<int64_t>::max();
// An hour: longer than any operator holds a chip or takes to change one.
constexpr uint64_t kMaxFeedMs = 3600 * 1000;
constexpr uint64_t kMaxOpenSamples = 1'000'000;
constexpr uint64_t kMaxSettleNs = 1'000'000;  // a millisecond

// Does not return, so callers may dereference an optional or a pointer straight after a failed
// test has called it. The exception type matters too: GangConfigs catches UsageError to add the
// socket number.
[[noreturn]] void Fail(const std::string& what) {
  throw UsageError("sim: " + what);
}

// The comparison is exact, so the name must already be in lower case, as ParseSimConfig makes it.
bool IsStandAloneFault(const std::string& chip) {
  for (std::string_view fault : kStandAloneFaults) {
    if (chip == fault) return true;
  }
  return false;
}

// A number from 0 to max into target, or what was expected.
template <class T>
std::string Number(T& target, std::string_view value, uint64_t max) {
  // The target is written after the check has passed, so a refused value leaves it alone. The
  // caller's max must fit in T, or the cast below would drop the high bits of an accepted number.
  const std::optional<uint64_t> number = ParseNumber(value, 0, max);
  if (!number) return NumberExpected(0, max);
  target = static_cast<T>(*number);
  return "";
}

// Sets the optional once the number has been accepted. An empty optional means "not given", which
// differs from a given zero: twc-ms=0 asks for a cycle of no length, while no twc-ms= keeps the
// catalogue's time.
template <class T>
std::string Number(std::optional<T>& target, std::string_view value, uint64_t max) {
  T number{};
  std::string why = Number(number, value, max);
  if (why.empty()) target = number;
  return why;
}

// A probability per sample, "0" to "1" in decimals ("0.001"), in parts
// per billion.
std::string Probability(uint32_t& ppb, std::string_view value) {
  // Nine decimals are exactly parts per billion, so an accepted value is held without rounding.
  constexpr size_t kMaxDecimals = 9;
  const std::string_view expected = "expected a probability from 0 to 1, such as 0.001";
  const size_t point = value.find('.');
  // Without a point, find returns npos and this takes the whole text, leaving the decimals empty.
  const std::string_view whole = value.substr(0, point);
  const std::string_view decimals = point == std::string_view::npos ? "" : value.substr(point + 1);
  // One side of the point may be missing, so ".5" and "1." are accepted, but "" and "." are not.
  if (whole.empty() && decimals.empty()) return std::string(expected);
  if (decimals.size() > kMaxDecimals) return std::string(expected) + " (at most 9 decimals)";
  uint64_t parts = 0;
  for (char c : whole) {
    // Once the number is above 1 a further digit is refused, which keeps parts at 19 or less
    // however long the text is. Leading zeros do no harm: "001" is 1.
    if (c < '0' || c > '9' || parts > 1) return std::string(expected);
    parts = parts * 10 + static_cast<uint64_t>(c - '0');
  }
  std::string digits(decimals);
  // Done before the conversion below, since std::stoull would accept a sign or leading spaces,
  // stop at a stray character, or throw.
  for (char c : digits) {
    if (c < '0' || c > '9') return std::string(expected);
  }
  // Padding on the right gives each digit its place value: for "0.001" the decimals "001" become
  // "001000000", which is 1,000,000 parts per billion.
  digits.resize(kMaxDecimals, '0');
  parts = parts * kPartsPerBillion + std::stoull(digits);
  // Refuses whole parts such as "2" as well as "1.000000001". The highest value kept is
  // 1,000,000,000, which fits the 32-bit result.
  if (parts > kPartsPerBillion) return std::string(expected);
  ppb = static_cast<uint32_t>(parts);
  return "";
}

// Rows in the order the README lists them; the parsers check only the value
// itself, what depends on the chip is checked once the whole text is read.
constexpr SimKey kKeys[] =
    {
        {"image", "FILE", KeyScope::MemoryChip,
         [](SimConfig& c, std::string_view v) -> std::string {
           // The name is stored without touching the file; MakeChip opens and reads it.
           if (v.empty()) return "expected a file name";
           c.image = std::string(v);
           return "";
         },
         "initial memory, exactly the chip's size (made erased when missing); stored back "
         "atomically at the end"},
        {"org", "8|16", KeyScope::Microwire93,
         [](SimConfig& c, std::string_view v) -> std::string {
           if (v != "8" && v != "16") return "expected 8 or 16";
           c.org = v == "8" ? 8 : 16;
           return "";
         },
         "93xx ORG pin tied low/high (default: wired to the AUX line)"},
        {"time", "virtual|real", KeyScope::AnySocket,
         [](SimConfig& c, std::string_view v) -> std::string {
           const std::string word = Lower(v);
           if (word != "virtual" && word != "real") return "expected virtual or real";
           c.time = word == "virtual" ? Clock::Mode::Virtual : Clock::Mode::Real;
           return "";
         },
         "the socket's clock: real (default), or virtual where every wait passes at once"},
        {"access-ns", "N", KeyScope::AnySocket,
         [](SimConfig& c, std::string_view v) { return Number(c.accessNs, v, kMaxAccessNs); },
         "virtual time each register access costs (default 0)"},
        {"twc-ms", "N", KeyScope::MemoryChip,
         [](SimConfig& c, std::string_view v) { return Number(c.twcMs, v, kMaxCycleMs); },
         "write-cycle time: 25xx WRITE/WRSR, 93xx WRITE/ERASE (default: the catalogue's)"},
        {"eral-ms", "N", KeyScope::Microwire93,
         [](SimConfig& c, std::string_view v) { return Number(c.eralMs, v, kMaxCycleMs); },
         "93xx ERAL cycle time (default: the catalogue's)"},
        {"wral-ms", "N", KeyScope::Microwire93,
         [](SimConfig& c, std::string_view v) { return Number(c.wralMs, v, kMaxCycleMs); },
         "93xx WRAL cycle time (default: the catalogue's)"},
        {"twc-actual-us", "N", KeyScope::MemoryChip,
         [](SimConfig& c, std::string_view v) { return Number(c.twcActualUs, v, kMaxCycleUs); },
         "the time a WRITE/ERASE (25xx: WRITE/WRSR) really takes, at most twc-ms (default: it)"},
        {"eral-actual-us", "N", KeyScope::Microwire93,
         [](SimConfig& c, std::string_view v) { return Number(c.eralActualUs, v, kMaxCycleUs); },
         "the time a 93xx ERAL really takes, at most eral-ms (default: it)"},
        {"wral-actual-us", "N", KeyScope::Microwire93,
         [](SimConfig& c, std::string_view v) { return Number(c.wralActualUs, v, kMaxCycleUs); },
         "the time a 93xx WRAL really takes, at most wral-ms (default: it)"},
        {"page", "N", KeyScope::Spi25,
         [](SimConfig& c, std::string_view v) { return Number(c.pageBytes, v, kMaxAddress); },
         "25xx page size, a power of two up to the chip's size (default: the catalogue's)"},
        {"bp", "0..3", KeyScope::Spi25,
         [](SimConfig& c, std::string_view v) { return Number(c.blockProtect, v, 3); },
         "25xx block-protect bits at power-up"},
        {"wpen", "0|1", KeyScope::Spi25,
         [](SimConfig& c, std::string_view v) -> std::string {
           if (v != "0" && v != "1") return "expected 0 or 1";
           // Being optional, the setting keeps "wpen=0" apart from no wpen= at all, so
           // CheckPartFeatures can refuse even a zero on a part without the bit.
           c.wpen = v == "1";
           return "";
         },
         "25080 and larger: the status register's WPEN bit at power-up"},
        {"speed", "standard|fast", KeyScope::I2c24,
         [](SimConfig& c, std::string_view v) -> std::string {
           const std::string word = Lower(v);
           if (word != "standard" && word != "fast") return "expected standard or fast";
           c.i2cFast = word == "fast";
           return "";
         },
         "24xx: the bus timing the part takes, checked as such (default standard, 100 kHz)"},
        {"a-pins", "low|unconnected", KeyScope::I2c24,
         [](SimConfig& c, std::string_view v) -> std::string {
           const std::string word = Lower(v);
           if (word != "low" && word != "unconnected") return "expected low or unconnected";
           c.i2cPinsUnconnected = word == "unconnected";
           return "";
         },
         "24xx: A2..A0 tied low as the socket does (default), or unconnected inside the part, "
         "which then answers on every control byte"},
        {"fault", "writes-ignored|never-ready|bad-bit|holds-sda", KeyScope::MemoryChip,
         [](SimConfig& c, std::string_view v) -> std::string {
           // Each value sets a flag of its own and clears none, and the row allows the key once
           // per value, so faults add up: "fault=writes-ignored,fault=never-ready" gives both.
           const std::string word = Lower(v);
           if (word == "writes-ignored") {
             c.writesIgnored = true;
           } else if (word == "never-ready") {
             c.neverReady = true;
           } else if (word == "bad-bit") {
             c.badBitFault = true;
           } else if (word == "holds-sda") {
             c.holdsSda = true;
           } else {
             return "expected writes-ignored, never-ready, bad-bit, holds-sda";
           }
           return "";
         },
         "a faulty chip; bad-bit needs bad-addr=; holds-sda (24xx): SDA held low at power-up by a "
         "read cut short",
         true},
        {"bad-addr", "N", KeyScope::MemoryChip,
         [](SimConfig& c, std::string_view v) { return Number(c.badAddress, v, kMaxAddress); },
         "the byte that reads back with a bit inverted (fault=bad-bit)"},
        {"bad-bit", "0..7", KeyScope::MemoryChip,
         [](SimConfig& c, std::string_view v) { return Number(c.badBit, v, 7); },
         "the bit inverted there (default 0)"},
        {"flip-rate", "P", KeyScope::AnySocket,
         [](SimConfig& c, std::string_view v) { return Probability(c.contact.flipPpb, v); },
         "a bad contact: each sample of a driven data-out reads inverted with probability P"},
        {"open-rate", "P", KeyScope::AnySocket,
         [](SimConfig& c, std::string_view v) { return Probability(c.contact.openPpb, v); },
         "a bad contact: at each sample of a driven data-out the contact opens with probability P, "
         "and the line reads high (the pull-up) for open-samples samples"},
        {"open-samples", "N", KeyScope::AnySocket,
         [](SimConfig& c, std::string_view v) -> std::string {
           std::string why = Number(c.contact.openSamples, v, kMaxOpenSamples);
           // Number accepts from 0 upwards, so an opening that lasts no samples has to be refused
           // separately, with the range starting at 1.
           if (why.empty() && c.contact.openSamples == 0) why = NumberExpected(1, kMaxOpenSamples);
           return why;
         },
         "how many samples an opening lasts (default 16)"},
        {"settle-ns", "N", KeyScope::AnySocket,
         [](SimConfig& c, std::string_view v) {
           return Number(c.contact.settleNs, v, kMaxSettleNs);
         },
         "a data-out that settles late: a change reaches the port N ns after the chip makes it"},
        {"settle-spread-ns", "N", KeyScope::AnySocket,
         [](SimConfig& c, std::string_view v) {
           return Number(c.contact.settleSpreadNs, v, kMaxSettleNs);
         },
         "a marginal data-out: each change settles up to N ns later than settle-ns, drawn afresh "
         "(seeded as flip-rate)"},
        {"seed", "N", KeyScope::AnySocket,
         [](SimConfig& c, std::string_view v) { return Number(c.contact.seed, v, kMaxCount); },
         "the seed of flip-rate and open-rate: the same seed, the same flips (default 1)"},
        {"fail-after", "N", KeyScope::AnySocket,
         [](SimConfig& c, std::string_view v) { return Number(c.failAfter, v, kMaxCount); },
         "the port stops answering after N register accesses"},
        {"feed", "N", KeyScope::MemoryChip,
         [](SimConfig& c, std::string_view v) { return Number(c.feed, v, kMaxCount); },
         "N chips one after another, each in the socket for hold-ms after gap-ms empty; "
         "each starts as image= (else blank), which is not stored back; a gang board: N loads, "
         "a chip in every socket but the empty= ones, each as its socket's image"},
        {"hold-ms", "N", KeyScope::MemoryChip,
         [](SimConfig& c, std::string_view v) { return Number(c.holdMs, v, kMaxFeedMs); },
         "feed=: how long each chip stays in the socket (default 2000)"},
        {"gap-ms", "N", KeyScope::MemoryChip,
         [](SimConfig& c, std::string_view v) { return Number(c.gapMs, v, kMaxFeedMs); },
         "feed=: how long the socket is empty before each chip (default 500)"},
        {"probe", "fault", KeyScope::AnySocket,
         [](SimConfig& c, std::string_view v) -> std::string {
           if (Lower(v) != "fault") return "expected fault";
           c.probeFault = true;
           return "";
         },
         "the port probe reports a fault, so the driver path runs for real"},
        {"adapter", "NAME|FILE", KeyScope::AnySocket,
         [](SimConfig& c, std::string_view v) -> std::string {
           if (v.empty()) return "expected an adapter name or a profile file";
           // Loaded during parsing, so the configuration carries the profile itself and WiringFor
           // needs no further lookup by name.
           c.adapter = LoadAdapter(std::string(v));
           return "";
         },
         "the cable between port and chip, a built-in adapter or a profile file (default: the "
         "command's --adapter)"},
        {"swap", "LINE:LINE", KeyScope::AnySocket, SwapNamed,
         "the cable crosses two lines its profile names (select, clock, data-in, aux)"},
        {"invert", "LINE", KeyScope::AnySocket,
         [](SimConfig& c, std::string_view v) { return LineNamed(c.invert, v); },
         "the cable inverts a line where its profile says it does not, or the other way round"},
        {"open", "LINE", KeyScope::AnySocket,
         [](SimConfig& c, std::string_view v) { return LineNamed(c.open, v); },
         "a line of the cable is open: data-out reads its pull-up, a chip input is high"},
        {"bridge", "LINE", KeyScope::AnySocket,
         [](SimConfig& c, std::string_view v) -> std::string {
           // Parsed into a local first, because the config's bridge already holds a default that a
           // refused value should not replace.
           std::optional<ProgrammerLine> line;
           std::string why = LineNamed(line, v);
           // ProgrammerLine names lines from the port's side while a profile names them from the
           // chip's side, so DataIn here is the line a user calls data-out. That line is already
           // one end of the loopback jumper.
           if (why.empty() && *line == ProgrammerLine::DataIn)
             why = "data-out is the jumper's other end";
           if (why.empty()) c.bridge = *line;
           return why;
         },
         "loopback: the line jumpered to data-out (default data-in)"},
        {"empty", "N", KeyScope::AnySocket,
         [](SimConfig& c,
            std::string_view v) -> std::
                                    string {
                                      std::size_t socket = 0;
                                      std::string why = Number(socket, v, kMaxAddress);
                                      if (why.empty() && (socket < 1 || socket > kMaxGangSockets)) {
                                        why = NumberExpected(1, kMaxGangSockets);
                                      }
                                      // The numbers collect in a list, because the key may come
                                      // once per value: "empty=2,empty=4" leaves two sockets
                                      // without a chip. Whether the board has that many sockets is
                                      // checked in GangConfigs, where the count is known.
                                      if (why.empty()) c.emptySockets.push_back(socket);
                                      return why;
                                    },
         "a gang board: socket N holds no chip (once per socket)", true},
        {"device", "PATH", KeyScope::AnySocket,
         [](SimConfig& c, std::string_view v) -> std::string {
           if (v.empty()) return "expected a device path such as /dev/parport0";
           c.device = std::string(v);
           return "";
         },
         "the ppdev device that the driver path tries under probe=fault (Linux)"},
};

// The keys a gang's socket takes with its number: what the chip in it is
// and does, apart from what every socket shares (the part, the timing
// limits, the clock).
constexpr std::string_view kSocketKeys[] = {
    "image", "fault", "bad-addr", "bad-bit", "twc-actual-us", "eral-actual-us", "wral-actual-us"};

// Names in the table are lower case, so the caller lowers the name first. The pointer goes into a
// static table and stays valid, which lets ParseSimConfig collect these pointers for its later
// checks. An unknown name gives nullptr.
const SimKey* FindKey(const std::string& name) {
  for (const SimKey& key : kKeys) {
    if (key.name == name) return &key;
  }
  return nullptr;
}

// "image=FILE, org=8|16, ...": every key with the form of its value.
std::string KeyList() {
  std::string list;
  for (const SimKey& key : kKeys) {
    if (!list.empty()) list += ", ";
    list += std::string(key.name) + "=" + std::string(key.form);
  }
  return list;
}

// Keeps empty items, so the parser can tell a leading comma (keep the default chip) from a stray
// one. An empty text gives one empty item, and "25040," gives "25040" and "".
std::vector<std::string> SplitCommas(const std::string& text) {
  std::vector<std::string> items;
  size_t begin = 0;
  while (true) {
    size_t comma = text.find(',', begin);
    // For the last item comma is npos and the length becomes a huge number, which substr cuts back
    // to the end of the text.
    items.push_back(text.substr(begin, comma - begin));
    if (comma == std::string::npos) break;
    begin = comma + 1;
  }
  return items;
}

// Refuses a key given for a socket it does not apply to.
void CheckScope(const SimKey& key, const std::string& chip, const std::optional<ChipInfo>& info) {
  const std::string refused = std::string(key.name) + "= ";
  if (key.scope == KeyScope::AnySocket) return;
  // No info means a socket without a memory, such as "empty" or "loopback". This must come before
  // the family tests, which dereference info.
  if (!info) Fail(refused + "needs a chip with a memory, not " + chip);
  const std::string part(info->name);
  if (key.scope == KeyScope::Spi25 && info->family != ChipFamily::Spi25) {
    Fail(refused + "applies to 25xx chips, not " + part);
  }
  if (key.scope == KeyScope::Microwire93 && info->family != ChipFamily::Microwire93) {
    Fail(refused + "applies to 93xx chips, not " + part);
  }
  if (key.scope == KeyScope::I2c24 && info->family != ChipFamily::I2c24) {
    Fail(refused + "applies to 24xx chips, not " + part);
  }
}

// Keys of a family that only some of its parts have: a WPEN bit (the
// 25080 and larger), an ORG pin (not the fixed A and B parts).
struct PartFeatureKey {
  bool (*given)(const SimConfig& config);
  // True for parts of other families as well, so a row judges its own family and leaves the
  // wrong-family message to CheckScope.
  bool (*has)(const ChipInfo& info);
  std::string (*lacking)(const ChipInfo& info);
};
// One row per feature; because the test reads the config and not the text, the same rows serve
// both ParseSimConfig and MakeChip.
constexpr PartFeatureKey kPartFeatureKeys[] = {
    {[](const SimConfig& c) { return c.wpen.has_value(); },
     [](const ChipInfo& i) { return i.family != ChipFamily::Spi25 || i.statusHasWpen; },
     [](const ChipInfo& i) {
       return "wpen= applies to the 25080 and larger; the " + std::string(i.name) +
              " has no WPEN bit";
     }},
    {[](const SimConfig& c) { return c.org.has_value(); },
     [](const ChipInfo& i) {
       return i.family != ChipFamily::Microwire93 || i.organisation == Organisation::OrgPin;
     },
     [](const ChipInfo& i) {
       return "org= ties the ORG pin; the " + std::string(i.name) + " has none (" +
              std::string(OrganisationText(i)) + ")";
     }},
};

// Refuses a key that the part lacks, with the text (and for a config built
// by hand, when the chip is built).
void CheckPartFeatures(const SimConfig& config, const ChipInfo& info) {
  for (const PartFeatureKey& key : kPartFeatureKeys) {
    if (key.given(config) && !key.has(info)) Fail(key.lacking(info));
  }
}

// What depends on the chip beyond the keys' scopes: the page against its
// size, the bad byte inside it, and no half-given bad-bit fault.
void CheckFitsChip(const SimConfig& config, bool badBitGiven) {
  // badBitGiven comes from the caller because the bit number has a default of 0, so the config
  // alone cannot tell "bad-bit=0" from no bad-bit= at all.
  const std::optional<ChipInfo> info = FindChip(config.chip);
  if (!info) return;  // a socket without memory takes none of these keys
  const std::string name(info->name);
  if (config.pageBytes) {
    const uint32_t page = *config.pageBytes;
    // A power of two has a single bit set, so clearing its lowest set bit leaves zero: 32 & 31 is
    // 0, while 48 & 47 is 32 and is refused. Zero needs its own test, as 0 would pass the bit
    // test.
    if (page == 0 || (page & (page - 1)) != 0 || page > info->sizeBytes) {
      Fail("page=" + std::to_string(page) + ": expected a power of two from 1 to " +
           std::to_string(info->sizeBytes));
    }
  }
  if (config.badAddress) {
    // Addresses start at 0, so a chip of 128 bytes takes 0 to 127 and 128 is already outside.
    if (*config.badAddress >= info->sizeBytes) {
      Fail("bad-addr=" + std::to_string(*config.badAddress) + ": the " + name + " has bytes 0 to " +
           std::to_string(info->sizeBytes - 1));
    }
    // The three parts of the fault are checked as a chain: an address without the fault, the fault
    // without an address, then a bit number with neither. A bit number given with just one of the
    // two is caught by the first or second test.
    if (!config.badBitFault) Fail("bad-addr= needs fault=bad-bit");
  } else if (config.badBitFault) {
    Fail("fault=bad-bit needs bad-addr=N (and bad-bit=0..7, default 0)");
  } else if (badBitGiven) {
    Fail("bad-bit= needs fault=bad-bit and bad-addr=N");
  }
}

// The time a chip really takes for its cycles, apart from the datasheet
// maximum the program may assume; each at most that maximum.
struct ActualCycleKey {
  // Names the key and points at the config and catalogue members that belong to one kind of cycle,
  // so one loop can check them all. A new cycle kind needs a row here and its own lines in
  // MakeChip.
  const char* key;
  std::optional<uint64_t> SimConfig::*actualUs;
  std::optional<uint32_t> SimConfig::*maxMs;
  // The maximum in milliseconds that applies when the matching -ms key was not given.
  uint32_t ChipInfo::*catalogueMs;
  bool microwireOnly;
};
constexpr ActualCycleKey kActualCycleKeys[] = {
    {"twc-actual-us", &SimConfig::twcActualUs, &SimConfig::twcMs, &ChipInfo::twcMaxMs, false},
    {"eral-actual-us", &SimConfig::eralActualUs, &SimConfig::eralMs, &ChipInfo::teralMaxMs, true},
    {"wral-actual-us", &SimConfig::wralActualUs, &SimConfig::wralMs, &ChipInfo::twralMaxMs, true},
};
constexpr uint64_t kUsPerMs = 1000;

// Run once on the parsed text and again for each filled socket in GangConfigs, where numbered keys
// may have changed the actual times.
void CheckActualCycles(const SimConfig& config) {
  const std::optional<ChipInfo> info = FindChip(config.chip);
  for (const ActualCycleKey& entry : kActualCycleKeys) {
    const std::optional<uint64_t>& actual = config.*entry.actualUs;
    if (!actual) continue;
    const std::string key = entry.key;
    if (!info) Fail(key + "= needs a chip with a memory, not " + config.chip);
    if (entry.microwireOnly && info->family != ChipFamily::Microwire93) {
      Fail(key + "= applies to 93xx chips, not " + std::string(info->name));
    }
    // Builds the name of the matching maximum for the message: "twc-actual-us" is cut at its first
    // hyphen to "twc" and becomes "twc-ms".
    const std::string maxKey = key.substr(0, key.find('-')) + "-ms";
    // A maximum given in the text takes precedence over the catalogue's, so raising twc-ms= also
    // raises what twc-actual-us= may be.
    const uint64_t maxMs = (config.*entry.maxMs).value_or((*info).*entry.catalogueMs);
    // Compared in microseconds, equality allowed: with twc-ms=5 the limit is 5000, so 5000 passes
    // and 5001 is refused.
    if (*actual > maxMs * kUsPerMs) {
      Fail(key + "=" + std::to_string(*actual) + ": expected at most the maximum " + maxKey + "=" +
           std::to_string(maxMs) + " (" + std::to_string(maxMs * kUsPerMs) + " us)");
    }
  }
}

// The bad contact's settings that mean something only beside its rates.
void CheckContact(const std::set<std::string>& given) {
  // Works from the keys that were written, because a length left at its default looks the same in
  // the config as one that was given.
  if (given.count("open-samples") != 0 && given.count("open-rate") == 0) {
    Fail("open-samples= needs open-rate=P");
  }
  if (given.count("seed") != 0 && given.count("flip-rate") == 0 && given.count("open-rate") == 0) {
    Fail("seed= needs flip-rate=P or open-rate=P");
  }
}

// Without an actual time the chip takes its maximum in full. The maximum passed in must therefore
// already include a -ms key from the text.
uint64_t ActualNs(const std::optional<uint64_t>& actualUs, uint64_t maxNs) {
  return actualUs ? *actualUs * kNsPerUs : maxNs;
}

}  // namespace

// A view of the static table, so it stays valid for the whole run and the caller copies nothing.
std::span<const SimKey> SimKeys() {
  return kKeys;
}

// Lists the catalogue's names in lower case, then the sockets without a memory. The second loop
// puts a comma before each name without a test, which relies on the catalogue having at least one
// chip.
std::string SimChipNames() {
  std::string names;
  for (const ChipInfo& chip : kCatalogue) {
    if (!names.empty()) names += ", ";
    names += Lower(chip.name);
  }
  for (std::string_view fault : kStandAloneFaults) {
    names += ", ";
    names += fault;
  }
  return names;
}

// Expects the name without its socket number: "image", not "image2".
bool IsSocketKey(std::string_view key) {
  for (std::string_view name : kSocketKeys) {
    if (key == name) return true;
  }
  return false;
}

// Reads the items in order, then runs the checks that need the chip, since the chip may be named
// after its keys, as in "time=virtual,25040". defaultChip serves when no chip is named, and also
// decides the position of a socket that has no memory in it. A refused text throws, so no
// half-checked config is returned.
SimConfig ParseSimConfig(const std::string& text, std::string_view defaultChip) {
  SimConfig config;
  config.chip = Lower(defaultChip);
  // "gang:25040,...": the gang board, as adapter=gang says.
  std::string rest = text;
  constexpr std::string_view kGang = "gang";
  // The word must end the text or be followed by a colon or comma, so a longer name that merely
  // begins with "gang" is still read as a chip name.
  if (Lower(rest.substr(0, kGang.size())) == kGang &&
      (rest.size() == kGang.size() || rest[kGang.size()] == ':' || rest[kGang.size()] == ',')) {
    config.adapter = LoadAdapter(std::string(kGang));
    // The colon is dropped but a comma is kept. "gang:25040" leaves "25040", while
    // "gang,time=virtual" leaves ",time=virtual", whose empty first item keeps the default chip.
    rest = rest.size() > kGang.size() && rest[kGang.size()] == ':' ? rest.substr(kGang.size() + 1)
                                                                   : rest.substr(kGang.size());
  }
  const std::vector<std::string> items = SplitCommas(rest);
  bool chipGiven = false;
  std::set<std::string> given;
  std::vector<const SimKey*> keys;
  for (size_t i = 0; i < items.size(); ++i) {
    const std::string& item = items[i];
    const size_t equals = item.find('=');
    if (equals == std::string::npos) {
      // An empty first item keeps the default chip ("sim:,time=virtual").
      if (i == 0 && item.empty()) continue;
      // Refuses a second chip and an empty item after the first place, such as a doubled or
      // trailing comma.
      if (chipGiven || item.empty()) {
        Fail("\"" + item +
             "\" is not KEY=VALUE (a chip is given once at most); keys: " + KeyList());
      }
      const std::string chip = Lower(item);
      if (!FindChip(chip) && !IsStandAloneFault(chip)) {
        Fail("unknown chip \"" + item + "\"; expected one of " + SimChipNames());
      }
      config.chip = chip;
      chipGiven = true;
      continue;
    }
    const std::string name = Lower(item.substr(0, equals));
    // The value keeps its case because it may be a file name; parsers that take words lower them
    // themselves. It starts after the first equals sign, so later ones belong to the value.
    const std::string value = item.substr(equals + 1);
    // image2=FILE: socket 2's own image, checked with its socket.
    const char last = name.empty() ? '\0' : name.back();
    // One digit from 1 to 9 at the end marks a socket: "bad-addr3" is "bad-addr" for socket 3.
    // "image0" does not match and goes on to be refused as an unknown option.
    if (last >= '1' && last <= '9' && IsSocketKey(name.substr(0, name.size() - 1))) {
      const std::size_t socket = static_cast<std::size_t>(last - '0');
      if (socket > kMaxGangSockets) {
        Fail(name + "=: a gang board has sockets 1 to " + std::to_string(kMaxGangSockets));
      }
      const std::string base = name.substr(0, name.size() - 1);
      // fault may be repeated for a socket as long as its value differs, matching the plain key's
      // rule below. The number is part of the name remembered, so "image" and "image1" do not
      // count as a repeat; GangConfigs applies the numbered one last.
      const std::string once = base == "fault" ? name + "=" + Lower(value) : name;
      if (!given.insert(once).second) Fail(once + " given twice");
      // Kept unparsed, because its parser has to write into the socket's own config, which does
      // not exist until GangConfigs makes it.
      config.socketKeys.push_back({socket, base, value});
      continue;
    }
    const SimKey* key = FindKey(name);
    if (key == nullptr) {
      Fail("unknown option \"" + name + "\"; expected one of " + KeyList());
    }
    // Keys that may repeat are remembered together with their value: "fault=never-ready" and
    // "fault=bad-bit" can stand side by side, but the same one twice is refused.
    const std::string once = key->oncePerValue ? name + "=" + Lower(value) : name;
    if (!given.insert(once).second) Fail(once + " given twice");
    const std::string why = key->parse(config, value);
    if (!why.empty()) Fail(name + "=" + value + ": " + why);
    keys.push_back(key);
  }
  const std::optional<ChipInfo> info = FindChip(config.chip);
  // Waits until the loop is over, when the chip is final. It runs ahead of the checks below so
  // that a key for the wrong family gets that message first.
  for (const SimKey* key : keys) CheckScope(*key, config.chip, info);
  if (info) CheckPartFeatures(config, *info);
  CheckFitsChip(config, given.count("bad-bit") != 0);
  CheckActualCycles(config);
  CheckContact(given);
  // Asks whether the key was written, since the bridge has a default and a config for another
  // socket holds one too.
  if (given.count("bridge") != 0 && config.chip != "loopback") {
    Fail("bridge= is a jumper of the loopback socket, not of " + config.chip);
  }
  // fault= as a whole applies to every memory chip, so its scope cannot refuse this one value; the
  // family is tested here.
  if (config.holdsSda && info && info->family != ChipFamily::I2c24) {
    Fail("fault=holds-sda applies to 24xx chips, not " + std::string(info->name));
  }
  // A socket without a memory has no family of its own and takes the default chip's, so an empty
  // or stuck socket is wired in the position where that chip would sit.
  const std::optional<ChipInfo> expected = info ? info : FindChip(defaultChip);
  config.twoWire = expected && expected->family == ChipFamily::I2c24;
  return config;
}

// Picks the basic wiring from the adapter and the chip's position, then applies the cable's
// defects to it. Without an adapter the chip is wired as in the programmer's own socket.
SocketWiring WiringFor(const SimConfig& config) {
  // A cable with only two-wire lines reaches the chip in its 24-series
  // position whatever sits there.
  const bool twoWire = config.twoWire || (config.adapter && !config.adapter->hasSerialLines());
  SocketWiring wiring;
  if (!config.adapter) {
    wiring = twoWire ? SocketWiring::SocketTwoWire() : SocketWiring::Socket();
  } else if (twoWire) {
    if (!config.adapter->hasTwoWireLines()) {
      throw UsageError("sim: the adapter " + config.adapter->name +
                       " has no two-wire lines (scl, sda) to reach a 24xx chip's pins");
    }
    wiring = TwoWireWiringOf(*config.adapter);
  } else {
    wiring = SocketWiringOf(*config.adapter);
  }
  // Gives a reference into wiring, so the changes below alter the result directly. The port's data
  // output goes to the chip's si and its data input comes from so.
  auto pin = [&wiring](ProgrammerLine line) -> LineWiring& {
    switch (line) {
      case ProgrammerLine::Select:
        return wiring.cs;
      case ProgrammerLine::Clock:
        return wiring.sck;
      case ProgrammerLine::DataOut:
        return wiring.si;
      case ProgrammerLine::Aux:
        return wiring.aux;
      case ProgrammerLine::DataIn:
        break;
    }
    return wiring.so;
  };
  // The swap comes first, so invert= and open= act on the line as it is after crossing. With
  // "swap=clock:select,invert=clock" the inversion lands at the chip's clock pin, on the wiring
  // that had belonged to select.
  if (config.swap) std::swap(pin(config.swap->first), pin(config.swap->second));
  // Toggles and does not set, so a line that the profile already inverts becomes straight.
  if (config.invert) pin(*config.invert).inverted = !pin(*config.invert).inverted;
  if (config.open) {
    // data-out is read by the port and has its own flag for an open line. The others are driven by
    // the port, and clearing the mask leaves them no port bit to follow.
    if (*config.open == ProgrammerLine::DataIn) {
      wiring.soOpen = true;
    } else {
      pin(*config.open).mask = 0;
    }
  }
  return wiring;
}

// Returns null for an empty socket, so callers must be ready for no chip. The loopback and stuck
// sockets come back without a timing checker or an image, as they have no memory or catalogue
// entry.
std::unique_ptr<Chip> MakeChip(const SimConfig& config) {
  if (config.chip == "empty") return nullptr;
  if (config.chip == "loopback") return std::make_unique<LoopbackChip>(config.bridge);
  if (config.chip == "stuck-low" || config.chip == "stuck-high") {
    return std::make_unique<StuckChip>(config.chip == "stuck-high");
  }
  const std::optional<ChipInfo> info = FindChip(config.chip);
  if (!info) Fail("unknown chip \"" + config.chip + "\"; expected one of " + SimChipNames());

  CheckPartFeatures(config, *info);
  ChipFaults faults;
  faults.writesIgnored = config.writesIgnored;
  faults.neverReady = config.neverReady;
  // The address alone carries the fault to the chip, as badBitFault is not passed on; for parsed
  // text CheckFitsChip has made sure that the two come together.
  faults.badAddress = config.badAddress;
  faults.badBit = config.badBit;

  std::unique_ptr<Chip> chip;
  TimingLimits limits = DefaultTimingLimits(info->family);
  if (info->family == ChipFamily::I2c24) {
    I2c24Params params = DefaultI2c24Params(*info);
    // The maximum must be settled before the actual time, which falls back on it. With twc-ms=10
    // alone both are 10,000,000 ns; adding twc-actual-us=3000 lowers the actual time to 3,000,000
    // ns.
    if (config.twcMs) params.writeCycleNs = *config.twcMs * kNsPerMs;
    params.writeCycleActualNs = ActualNs(config.twcActualUs, params.writeCycleNs);
    params.pinsUnconnected = config.i2cPinsUnconnected;
    params.fastMode = config.i2cFast;
    params.holdsSdaAtPowerUp = config.holdsSda;
    params.faults = faults;
    // Fast mode also replaces the limits of the timing checker, so the bus is judged by the same
    // mode as the chip is built for.
    if (config.i2cFast) limits = I2cFastModeLimits();
    chip = std::make_unique<I2c24Chip>(params);
  } else if (info->family == ChipFamily::Spi25) {
    Spi25Params params = DefaultSpi25Params(*info);
    if (config.twcMs) params.writeCycleNs = *config.twcMs * kNsPerMs;
    params.writeCycleActualNs = ActualNs(config.twcActualUs, params.writeCycleNs);
    if (config.pageBytes) params.pageBytes = *config.pageBytes;
    params.blockProtect = config.blockProtect;
    // When not given, the family's default parameters decide the bit.
    if (config.wpen) params.wpen = *config.wpen;
    params.faults = faults;
    chip = std::make_unique<Spi25Chip>(params);
  } else {
    Microwire93Params params = DefaultMicrowire93Params(*info);
    // Passed on as an optional: an empty value leaves ORG on the AUX line, which is different from
    // tying it to either width.
    params.org = config.org;
    if (config.twcMs) params.writeCycleNs = *config.twcMs * kNsPerMs;
    if (config.eralMs) params.eraseAllNs = *config.eralMs * kNsPerMs;
    if (config.wralMs) params.writeAllNs = *config.wralMs * kNsPerMs;
    // WRITE and ERASE share one cycle time, while ERAL and WRAL have their own. All three maxima
    // are set above before their actual times are derived.
    params.writeCycleActualNs = ActualNs(config.twcActualUs, params.writeCycleNs);
    params.eraseAllActualNs = ActualNs(config.eralActualUs, params.eraseAllNs);
    params.writeAllActualNs = ActualNs(config.wralActualUs, params.writeAllNs);
    params.faults = faults;
    chip = std::make_unique<Microwire93Chip>(params);
  }

  if (!config.image.empty()) {
    std::vector<uint8_t> bytes;
    try {
      // The image is stored back at the end: a file that cannot take it is
      // refused now, before the chip's new contents could be lost.
      bytes = ReadWholeFile(config.image, OpenMode::ReadWrite);
    } catch (const FileError& error) {
      Fail("image \"" + config.image +
           "\" cannot be opened for reading and writing back: " + error.what());
    }
    // The size must match exactly; a shorter file is not padded and a longer one is not cut, so
    // the memory keeps the chip's size when it is replaced below.
    if (bytes.size() != info->sizeBytes) {
      Fail("image \"" + config.image + "\" holds " + std::to_string(bytes.size()) + " bytes; the " +
           std::string(info->name) + " holds " + std::to_string(info->sizeBytes) + " bytes");
    }
    chip->Memory() = std::move(bytes);
  }
  // Wrapped last, because the image is loaded through the chip pointer that is moved away here.
  return std::make_unique<TimingCheckedChip>(std::move(chip), limits);
}

// Makes one config per socket, numbered from 1 in the text and stored from index 0; an empty
// optional marks a socket without a chip. Each starts as a copy of the shared config, and its
// numbered keys are then parsed over it.
std::vector<std::optional<SimConfig>> GangConfigs(const SimConfig& config, std::size_t sockets) {
  for (std::size_t socket : config.emptySockets) {
    if (socket > sockets) {
      Fail("empty=" + std::to_string(socket) + ": the adapter has " + std::to_string(sockets) +
           (sockets == 1 ? " socket" : " sockets"));
    }
  }
  std::vector<std::optional<SimConfig>> configs(sockets);
  for (std::size_t n = 1; n <= sockets; ++n) {
    if (std::find(config.emptySockets.begin(), config.emptySockets.end(), n) !=
        config.emptySockets.end()) {
      continue;
    }
    SimConfig own = config;
    // The lists have been dealt with here for all sockets, so a single socket's config does not
    // carry them on.
    own.socketKeys.clear();
    own.emptySockets.clear();
    if (n > 1) {
      // The plain keys of what a chip is and does are socket 1's.
      own.image.clear();
      own.writesIgnored = own.neverReady = own.badBitFault = false;
      own.badAddress.reset();
      own.badBit = 0;
      // Without an actual time of its own, a later socket's chip takes the full maximum, which all
      // sockets share.
      own.twcActualUs.reset();
      own.eralActualUs.reset();
      own.wralActualUs.reset();
    }
    bool badBitGiven = false;
    for (const SimConfig::SocketKey& key : config.socketKeys) {
      const std::string name = key.key + std::to_string(key.socket);
      // Tested before keys of other sockets are skipped: n does not go past the socket count, so a
      // key for socket 4 on a single-socket adapter would otherwise be passed over without a word.
      if (key.socket > sockets) {
        Fail(name + "=: the adapter has " + std::to_string(sockets) +
             (sockets == 1 ? " socket; a gang board (gang: or --adapter gang) has more"
                           : " sockets"));
      }
      if (key.socket != n) continue;
      // Not tested for null because ParseSimConfig stores just the names in kSocketKeys, and each
      // of those has a row in kKeys. A name added to that list needs a row as well.
      const SimKey* entry = FindKey(key.key);
      const std::string why = entry->parse(own, key.value);
      if (!why.empty()) Fail(name + "=" + key.value + ": " + why);
      if (key.key == "bad-bit") badBitGiven = true;
      if (own.chip == "empty" || !FindChip(own.chip)) {
        Fail(name + "= needs a chip with a memory, not " + own.chip);
      }
    }
    try {
      if (n > 1 || badBitGiven) CheckFitsChip(own, badBitGiven);
      CheckActualCycles(own);
    } catch (const UsageError& error) {
      // With one socket the message is already clear and passes unchanged; with more, the socket's
      // number is added, since the same key may be given for several.
      if (sockets == 1) throw;
      throw UsageError(std::string(error.what()) + " (socket " + std::to_string(n) + ")");
    }
    configs[n - 1] = std::move(own);
  }
  return configs;
}

// Writes the chip's whole memory, so the file ends up exactly the size that MakeChip demands when
// it is loaded again.
void StoreImage(Chip& chip, const std::string& path) {
  WriteFileAtomically(path, chip.Memory());
}

}  // namespace lpt::sim
