/*
 * Turns adapter profile text into checked Adapter records and answers questions about them.
 * ChooseAdapter picks a name, LoadAdapter matches it to a built-in or reads a file, and both kinds
 * of text go through ParseAdapter to one ProfileParser, which takes line after line and then
 * checks the whole. An error at any step is thrown as UsageError, so a caller gets a complete
 * Adapter or none. The remaining functions work on the result: WiringOf combines the port's and
 * the cable's inversions, DescribeAdapter prints a profile, and AdapterRefuses matches it to a
 * part family.
 */
#include "chips/Adapter.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/RunErrors.h"
#include "support/TextParse.h"

namespace lpt {

namespace {

constexpr std::size_t Index(ProgrammerLine line) {
  return static_cast<std::size_t>(line);
}

// The order in which keys are matched, missing lines are reported and rows are printed. DataOut
// comes before DataIn, so a listing shows data-in and then data-out, the names ProfileName gives
// them.
constexpr ProgrammerLine kLineOrder[] = {ProgrammerLine::Select, ProgrammerLine::Clock,
                                         ProgrammerLine::DataOut, ProgrammerLine::DataIn,
                                         ProgrammerLine::Aux};

// n must be 0..7; a higher bit would be lost in the cast to eight bits.
constexpr uint8_t Bit(int n) {
  return static_cast<uint8_t>(1u << n);
}
constexpr PortBit D(int n) {
  return {PortRegister::Data, Bit(n)};
}
constexpr PortBit S(int n) {
  return {PortRegister::Status, Bit(n)};
}
constexpr PortBit C(int n) {
  return {PortRegister::Control, Bit(n)};
}

// The bits a profile may name, by register: every data line, the control
// register's four line bits (4 and 5 switch the port's interrupt and data
// direction), the status register's five inputs (0..2 are reserved).
constexpr uint8_t kUsableData = 0xFF;
constexpr uint8_t kUsableControl = 0x0F;
constexpr uint8_t kUsableStatus = 0xF8;

// Finds the lowest set bit: 0x20 gives 5. The loop stops at 7 without testing that bit, so an
// empty mask also gives 7.
int BitIndex(uint8_t mask) {
  int n = 0;
  while (n < 7 && (mask & Bit(n)) == 0) ++n;
  return n;
}

char RegisterLetter(PortRegister reg) {
  switch (reg) {
    case PortRegister::Data:
      return 'D';
    case PortRegister::Status:
      return 'S';
    case PortRegister::Control:
      return 'C';
  }
  return '?';
}

// The built-in adapters are profiles like a person's, held as text: the
// same rules check them. The cables' pin-outs are those that other
// programmer software lists for them.
constexpr std::string_view kBuiltInProfiles[] = {
    "name = socket\n"
    "summary = the socket: supply from the data lines, WP/ORG on nStrobe\n"
    "select = C3\nclock = C1\ndata-in = C2\ndata-out = S7\naux = C0\nsupply = data\n"
    "scl = C1\nsda = C2 sense:S7\nwp = C0\n",
    "name = stk200\nsummary = STK200/STK300-style AVR ISP cable\n"
    "select = D7\nclock = D4\ndata-in = D5\ndata-out = S6\nenable = D2:low\nenable = D3:low\n",
    "name = dt006\nsummary = DT-006 AVR ISP cable\n"
    "select = D2\nclock = D3\ndata-in = D0\ndata-out = S7\n",
    "name = byteblaster\nsummary = ByteBlasterMV-style cable\n"
    "select = D1\nclock = D0\ndata-in = D6\ndata-out = S7\nenable = C1:low\n",
    "name = dlc5\nsummary = Parallel Cable III (DLC5)-style cable\n"
    "select = D2\nclock = D1\ndata-in = D0\ndata-out = S4\nenable = D4:high\n",
    "name = wiggler\nsummary = Wiggler-style cable\n"
    "select = D1\nclock = D2\ndata-in = D3\ndata-out = S7\n",
    "name = spipgm\nsummary = SPIPGM-style cable\n"
    "select = D5\nclock = D6\ndata-in = D7\ndata-out = S6\n",
    "name = dapa\nsummary = DAPA cable: the chip supplied from D1\n"
    "select = C2\nclock = C0\ndata-in = D0\ndata-out = S7\nsupply = D1\n",
    "name = i2c\nsummary = I2C adapter for 24-series parts: SDA through its open-drain stage\n"
    "scl = D0 sense:S4\nsda = D1 sense:S5\nsupply = external\n",
    "name = gang\nsummary = gang board: four sockets, clock, data-in and WP/ORG shared\n"
    "select = D0 D1 D2 D3\nclock = C1\ndata-in = C2\ndata-out = S7 S6 S5 S4\naux = C0\n"
    "supply = external\n",
};

// The two-wire signals that have a key of their own. The read-backs are left out because they come
// in as sense: on the scl and sda lines, and SenseOf leads from one to the other.
constexpr I2cSignal kTwoWireOrder[] = {I2cSignal::Scl, I2cSignal::SdaPull, I2cSignal::Wp};

constexpr std::size_t Index(I2cSignal signal) {
  return static_cast<std::size_t>(signal);
}

// Where a driven signal's read-back is kept.
constexpr std::optional<I2cSignal> SenseOf(I2cSignal signal) {
  if (signal == I2cSignal::Scl) return I2cSignal::SclSense;
  if (signal == I2cSignal::SdaPull) return I2cSignal::SdaSense;
  // WP has no read-back, and this empty result is what makes TakeTwoWire refuse sense: on a wp
  // line.
  return std::nullopt;
}

// Which lines a bit's claim belongs to: the supply and the enables serve
// both positions; the serial and the two-wire lines are two positions of
// the socket, which may share a bit.
enum class ClaimGroup : uint8_t { Both, Serial, TwoWire };

// Carriage returns are stripped with the blanks, because LoadAdapter reads files in binary mode
// and CRLF line ends arrive whole.
std::string Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return "";
  const auto last = text.find_last_not_of(" \t\r");
  return std::string(text.substr(first, last - first + 1));
}

// Splits at blanks and commas, so "D0, D1" and "D0 D1" give the same two words. Runs of separators
// add no empty words; a value of commas alone gives an empty list, which is why callers test for
// that although TakeLine has already refused empty values.
std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == ',') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// "D5", "~S6": a word that names a bit, well formed or not (a level has a colon).
bool LooksLikeBit(std::string_view word) {
  if (!word.empty() && word.front() == '~') word.remove_prefix(1);
  return word.size() == 2 && std::string_view("DdCcSs").find(word[0]) != std::string_view::npos &&
         word[1] >= '0' && word[1] <= '9';
}

// Holds the state of one parse: the adapter as built so far, the bits already claimed and the
// signal now being read. Nothing is reset between texts, so each text needs a fresh parser, as
// ParseAdapter makes.
class ProfileParser {
 public:
  // These values stand unless the text replaces them. Supply starts as external with no mask,
  // unlike a plain Adapter, so a profile without a supply line does not have the data lines power
  // the chip.
  ProfileParser(const std::string& path) : path_(path) {
    adapter_.name = std::filesystem::path(path).stem().string();
    adapter_.summary = "profile " + path;
    adapter_.origin = path;
    adapter_.supply = SupplyKind::External;
    adapter_.supplyMask = 0;
  }

  // The lines may come in any order, so rules that need the whole profile wait for Check after the
  // loop; rules about one line or a repeated bit are applied as it is read.
  Adapter Parse(std::string_view text) {
    std::istringstream lines{std::string(text)};
    std::string raw;
    while (std::getline(lines, raw)) {
      ++lineNumber_;
      // A '#' starts a comment wherever it stands, even inside a name or summary. Without one,
      // find gives npos and substr keeps the whole line.
      const std::string content = Trim(std::string_view(raw).substr(0, raw.find('#')));
      if (!content.empty()) TakeLine(content);
    }
    Check();
    return adapter_;
  }

 private:
  // line 0: the profile as a whole.
  [[noreturn]] void Fail(const std::string& what, int line = -1) const {
    const int at = line < 0 ? lineNumber_ : line;
    throw UsageError("adapter " + path_ + (at > 0 ? ":" + std::to_string(at) : "") + ": " + what);
  }

  void TakeLine(const std::string& content) {
    // The first '=' divides the line, so a summary may hold further ones.
    const auto equals = content.find('=');
    if (equals == std::string::npos) Fail("expected SIGNAL = VALUE, found \"" + content + "\"");
    const std::string key = Lower(Trim(std::string_view(content).substr(0, equals)));
    const std::string value = Trim(std::string_view(content).substr(equals + 1));
    if (value.empty()) Fail(key + " has no value");
    // Name and summary may be repeated, and the last one wins; the signal lines and supply refuse
    // a second mention.
    if (key == "name") {
      adapter_.name = value;
      return;
    }
    if (key == "summary") {
      adapter_.summary = value;
      return;
    }
    if (key == "supply") return TakeSupply(value);
    if (key == "enable") return TakeEnable(value);
    for (ProgrammerLine line : kLineOrder) {
      // The profile's key decides the enum value: "data-in" selects DataOut and "data-out" selects
      // DataIn, as ProfileName pairs them.
      if (key == ProfileName(line)) return TakeLine(line, value);
    }
    for (I2cSignal signal : kTwoWireOrder) {
      if (key == ProfileName(signal)) return TakeTwoWire(signal, value);
    }
    Fail("unknown signal \"" + key +
         "\"; expected select, clock, data-in, data-out, aux, scl, sda, wp, supply, enable, name "
         "or summary");
  }

  // "D5", "~S6": the bit, and whether the cable inverts it.
  PortBit TakeBit(const std::string& word, bool* inverted = nullptr) {
    std::string_view text = word;
    if (!text.empty() && text.front() == '~') {
      if (inverted == nullptr) Fail("\"" + word + "\": this signal cannot be inverted");
      *inverted = true;
      text.remove_prefix(1);
    }
    // This also catches a lone "~", which is empty once the mark is removed, before text[0] and
    // text[1] are read further down.
    if (text.size() != 2 || text[1] < '0' || text[1] > '7') {
      Fail("\"" + word + "\" is not a port bit; expected D0..D7, C0..C3 or S3..S7");
    }
    const int n = text[1] - '0';
    PortBit bit;
    uint8_t usable = 0;
    switch (text[0]) {
      case 'D':
      case 'd':
        bit = D(n), usable = kUsableData;
        break;
      case 'C':
      case 'c':
        bit = C(n), usable = kUsableControl;
        break;
      case 'S':
      case 's':
        bit = S(n), usable = kUsableStatus;
        break;
      default:
        Fail("\"" + word + "\" is not a port bit; expected D0..D7, C0..C3 or S3..S7");
    }
    // Digits 0..7 are accepted above for every register, and the mask drops those that reach no
    // pin: C4 is 0x10, and 0x10 & 0x0F is 0, so it is refused, as are S0..S2.
    if ((bit.mask & usable) == 0) {
      Fail("\"" + word + "\" reaches no pin of the port; expected D0..D7, C0..C3 or S3..S7");
    }
    Claim(bit, word);
    return bit;
  }

  // Each bit carries one signal of a position; the supply and enables
  // have theirs to themselves.
  void Claim(PortBit bit, const std::string& what) {
    for (const auto& [claimed, line, name, group] : claims_) {
      // Two claims may share a bit only when one is serial and the other two-wire. In the socket
      // profile C1 is both clock and scl and passes; a supply or enable claim has group Both and
      // clashes with either.
      const bool apart = group != ClaimGroup::Both && group_ != ClaimGroup::Both && group != group_;
      if (claimed == bit && !apart) {
        Fail(BitName(bit) + " is already " + name + " (line " + std::to_string(line) +
             "); one bit carries one signal");
      }
    }
    // The signal's name and line are kept so that a later clash can say where the bit was first
    // used.
    claims_.push_back({bit, lineNumber_, currentSignal_.empty() ? what : currentSignal_, group_});
  }

  // The line of the profile that claimed bit for a group.
  int ClaimLine(PortBit bit, ClaimGroup group) const {
    for (const Claimed& claim : claims_) {
      if (claim.bit == bit && claim.group == group) return claim.line;
    }
    return 0;
  }

  // Returns true for high. The word's case does not matter, and what only labels the error
  // message.
  bool TakeLevel(const std::string& word, const std::string& what) {
    const std::string level = Lower(word);
    if (level == "high") return true;
    if (level == "low") return false;
    Fail(what + " \"" + word + "\": expected high or low");
  }

  // Reads one serial line: bits first, then levels, then the check of each bit's direction. The
  // adapter is changed only after those checks have passed.
  void TakeLine(ProgrammerLine which, const std::string& value) {
    // Claim reads both of these, so they must be set before the first TakeBit and cleared at the
    // end; a leftover Serial group would let a following supply line share a two-wire bit.
    currentSignal_ = std::string(ProfileName(which));
    group_ = ClaimGroup::Serial;
    serialAt_[Index(which)] = lineNumber_;
    if (adapter_.lines[Index(which)]) Fail(currentSignal_ + " is given twice");
    const std::vector<std::string> words = Words(value);
    if (words.empty()) Fail(currentSignal_ + " has no value");
    // A gang board's select and data-out name one bit per socket before
    // any level.
    std::size_t bits = 1;
    while (bits < words.size() && LooksLikeBit(words[bits])) ++bits;
    // DataIn is the line a profile calls data-out.
    const bool perSocket = which == ProgrammerLine::Select || which == ProgrammerLine::DataIn;
    if (bits > 1 && !perSocket) {
      Fail(currentSignal_ + " = " + value + ": " + currentSignal_ +
           " takes one bit; only select and data-out take one per socket");
    }
    if (bits > kMaxGangSockets) {
      Fail(currentSignal_ + " names " + std::to_string(bits) +
           " sockets; a gang board has at most " + std::to_string(kMaxGangSockets));
    }
    std::vector<AdapterLine> sockets(bits);
    for (std::size_t n = 0; n < bits; ++n) {
      sockets[n].bit = TakeBit(words[n], &sockets[n].cableInverts);
    }
    // Levels are written once for the line, not per socket; they are gathered here and copied to
    // the other sockets below.
    AdapterLine line = sockets[0];
    bool exitGiven = false;
    for (std::size_t i = bits; i < words.size(); ++i) {
      const std::string word = Lower(words[i]);
      // rfind with position 0 is a prefix test, and substr(5) then drops the five characters of
      // "idle:" or "exit:".
      if (word.rfind("idle:", 0) == 0) {
        line.idle = TakeLevel(words[i].substr(5), "idle level");
      } else if (word.rfind("exit:", 0) == 0) {
        line.exit = TakeLevel(words[i].substr(5), "exit level");
        exitGiven = true;
      } else {
        Fail("\"" + words[i] + "\" after " + words[0] + ": expected idle:LEVEL or exit:LEVEL");
      }
    }
    // Done after the loop so that the order of the words does not matter: "idle:high" alone leaves
    // exit high, while "exit:low idle:high" keeps exit low.
    if (!exitGiven) line.exit = line.idle;
    const bool input = KindOf(which) == LineKind::Input;
    for (std::size_t n = 0; n < bits; ++n) {
      const PortRegister reg = sockets[n].bit.reg;
      if (input && reg != PortRegister::Status) {
        Fail("data-out = " + words[n] +
             ": the chip's output is sensed, so it needs a status bit (S3..S7), not an output");
      }
      if (!input && reg == PortRegister::Status) {
        Fail(currentSignal_ + " = " + words[n] +
             ": a status bit is an input; the program drives this line (D0..D7, C0..C3)");
      }
    }
    if (input && words.size() > bits) Fail("data-out is sensed: it has no idle or exit level");
    // On a gang board this entry is socket 1's line, so code that looks only at lines still finds
    // a valid select and data-out.
    adapter_.lines[Index(which)] = line;
    // The gang lists are filled only for two or more bits; an empty list is how Adapter::gang and
    // sockets recognise a single socket.
    if (bits > 1) {
      for (AdapterLine& socket : sockets) {
        socket.idle = line.idle;
        socket.exit = line.exit;
      }
      (input ? adapter_.gangDataOuts : adapter_.gangSelects) = sockets;
    }
    // Kept for Check, which compares the two socket counts once both lines have been read.
    if (perSocket) (input ? dataOutLine_ : selectLine_) = lineNumber_;
    currentSignal_.clear();
    group_ = ClaimGroup::Both;
  }

  // "D1 sense:S5 idle:high": the driven bit, its read-back, its levels.
  void TakeTwoWire(I2cSignal which, const std::string& value) {
    currentSignal_ = std::string(ProfileName(which));
    group_ = ClaimGroup::TwoWire;
    if (adapter_.twoWire[Index(which)]) Fail(currentSignal_ + " is given twice");
    const std::vector<std::string> words = Words(value);
    if (words.empty()) Fail(currentSignal_ + " has no value");
    AdapterLine line;
    line.bit = TakeBit(words[0], &line.cableInverts);
    if (line.bit.reg == PortRegister::Status) {
      // The open-drain case has its own message because a status bit given for SDA is probably the
      // read-back; the text shows how to write it with sense:.
      if (KindOf(which) == I2cLineKind::OpenDrain) {
        Fail(currentSignal_ + " = " + words[0] +
             ": SDA is pulled low through an open-drain stage, so it needs an output bit "
             "(D0..D7, C0..C3), not a status bit; its read-back is sense:" +
             words[0]);
      }
      Fail(currentSignal_ + " = " + words[0] +
           ": a status bit is an input; the program drives this line (D0..D7, C0..C3)");
    }
    const std::optional<I2cSignal> sensed = SenseOf(which);
    bool exitGiven = false;
    for (std::size_t i = 1; i < words.size(); ++i) {
      const std::string word = Lower(words[i]);
      if (word.rfind("idle:", 0) == 0) {
        line.idle = TakeLevel(words[i].substr(5), "idle level");
      } else if (word.rfind("exit:", 0) == 0) {
        line.exit = TakeLevel(words[i].substr(5), "exit level");
        exitGiven = true;
      } else if (word.rfind("sense:", 0) == 0 && sensed) {
        // The read-back is stored inside the loop, so a second sense: on the same line finds the
        // entry taken and is refused.
        if (adapter_.twoWire[Index(*sensed)]) Fail(currentSignal_ + " has two sense: bits");
        AdapterLine back;
        const std::string bitWord = words[i].substr(6);
        // The longer name lasts just for this claim, so a later clash reads "S4 is already scl's
        // read-back". The plain name is restored before any further message uses it.
        currentSignal_ += "'s read-back";
        back.bit = TakeBit(bitWord, &back.cableInverts);
        currentSignal_ = std::string(ProfileName(which));
        if (back.bit.reg != PortRegister::Status) {
          Fail(words[i] +
               ": the read-back is sensed, so it needs a status bit (S3..S7), not an "
               "output");
        }
        adapter_.twoWire[Index(*sensed)] = back;
      } else {
        Fail("\"" + words[i] + "\" after " + words[0] + ": expected " +
             (sensed ? "sense:BIT, " : "") + "idle:LEVEL or exit:LEVEL");
      }
    }
    if (!exitGiven) line.exit = line.idle;
    // SCL may go without a read-back, SDA may not. The loop above has already stored one if the
    // line gave it.
    if (which == I2cSignal::SdaPull && !adapter_.twoWire[Index(I2cSignal::SdaSense)]) {
      Fail("sda = " + words[0] +
           ": SDA needs the status bit it reads back on at the chip (ACKs and data come back "
           "there), as sense:S5");
    }
    adapter_.twoWire[Index(which)] = line;
    currentSignal_.clear();
    group_ = ClaimGroup::Both;
  }

  // group_ stays Both here, so supply bits cannot be shared with the serial or the two-wire lines.
  void TakeSupply(const std::string& value) {
    currentSignal_ = "supply";
    // Line numbers start at 1, so 0 means that no supply line has been seen.
    if (supplyLine_ != 0) Fail("supply is given twice");
    supplyLine_ = lineNumber_;
    const std::string lower = Lower(value);
    if (lower == "external") {
      adapter_.supply = SupplyKind::External;
      adapter_.supplyMask = 0;
    } else if (lower == "data") {
      adapter_.supply = SupplyKind::DataLines;
      // Claims all eight data bits, so another signal on D0..D7 is an error whichever of the two
      // lines comes first.
      for (int n = 0; n < 8; ++n) Claim(D(n), "supply");
      adapter_.supplyMask = kSupplyOn;
    } else {
      adapter_.supply = SupplyKind::DataLines;
      adapter_.supplyMask = 0;
      if (Words(value).empty()) Fail("supply has no value");
      for (const std::string& word : Words(value)) {
        const PortBit bit = TakeBit(word);
        if (bit.reg != PortRegister::Data) {
          Fail("supply = " + word + ": the supply is taken from data lines (D0..D7)");
        }
        // The bits add up: "D1 D2" gives 0x02 | 0x04 = 0x06. A bit named twice is stopped earlier
        // by its claim.
        adapter_.supplyMask = static_cast<uint8_t>(adapter_.supplyMask | bit.mask);
      }
    }
    currentSignal_.clear();
  }

  // "D2:low", "C1:low exit:low".
  void TakeEnable(const std::string& value) {
    currentSignal_ = "enable";
    const std::vector<std::string> words = Words(value);
    if (words.empty()) Fail("enable has no value");
    const auto colon = words[0].find(':');
    if (colon == std::string::npos)
      Fail("enable = " + words[0] + ": expected BIT:LEVEL, as D2:low");
    EnableLine enable;
    enable.bit = TakeBit(words[0].substr(0, colon));
    if (enable.bit.reg == PortRegister::Status) {
      Fail("enable = " + words[0] +
           ": a status bit is an input; an enable is driven (D0..D7, C0..C3)");
    }
    enable.level = TakeLevel(words[0].substr(colon + 1), "enable level");
    // Released by default: "D2:low" holds the pin low in use and leaves it high at the end, unless
    // an exit: word below says otherwise.
    enable.exit = !enable.level;
    for (std::size_t i = 1; i < words.size(); ++i) {
      if (Lower(words[i]).rfind("exit:", 0) != 0) {
        Fail("\"" + words[i] + "\" after " + words[0] + ": expected exit:LEVEL");
      }
      enable.exit = TakeLevel(words[i].substr(5), "exit level");
    }
    adapter_.enables.push_back(enable);
    currentSignal_.clear();
  }

  void Check() {
    // One serial line is enough to require the full set, so a profile with nothing but aux fails
    // below for want of select. In the same way wp alone calls for scl and sda.
    const bool serial = std::any_of(adapter_.lines.begin(), adapter_.lines.end(),
                                    [](const auto& line) { return line.has_value(); });
    const bool twoWire = std::any_of(adapter_.twoWire.begin(), adapter_.twoWire.end(),
                                     [](const auto& line) { return line.has_value(); });
    if (!serial && !twoWire) {
      Fail(
          "no lines; a profile names select, clock, data-in and data-out (25xx, 93xx), or scl "
          "and sda (24xx)",
          0);
    }
    for (ProgrammerLine line : kLineOrder) {
      if (serial && line != ProgrammerLine::Aux && !adapter_.lines[Index(line)]) {
        Fail("no " + std::string(ProfileName(line)) +
                 " line; a profile names select, clock, "
                 "data-in and data-out",
             0);
      }
    }
    // An empty gang list counts as one socket. Two selects with a single data-out compare as 2 and
    // 1 and are refused, with the later of the two lines named.
    const std::size_t selects = std::max<std::size_t>(adapter_.gangSelects.size(), 1);
    const std::size_t dataOuts = std::max<std::size_t>(adapter_.gangDataOuts.size(), 1);
    if (selects != dataOuts) {
      Fail("select names " + std::to_string(selects) + (selects == 1 ? " socket" : " sockets") +
               " (line " + std::to_string(selectLine_) + ") and data-out " +
               std::to_string(dataOuts) + " (line " + std::to_string(dataOutLine_) +
               "); a gang board has one select and one data-out per socket",
           std::max(selectLine_, dataOutLine_));
    }
    for (I2cSignal signal : {I2cSignal::Scl, I2cSignal::SdaPull}) {
      if (twoWire && !adapter_.twoWire[Index(signal)]) {
        Fail("no " + std::string(ProfileName(signal)) +
                 " line; a profile's two-wire lines are scl and sda (with sense:, where SDA "
                 "reads back), and wp where it has one",
             0);
      }
    }
    CheckSharedBits();
  }

  // A bit of both positions is one wire: the same inversion and levels.
  void CheckSharedBits() {
    for (std::size_t i = 0; i < kI2cSignalCount; ++i) {
      const std::optional<AdapterLine>& two = adapter_.twoWire[i];
      if (!two) continue;
      for (ProgrammerLine serial : kLineOrder) {
        const std::optional<AdapterLine>& one = adapter_.lines[Index(serial)];
        if (!one || !(one->bit == two->bit)) continue;
        // For example, "clock = C1 idle:high" beside "scl = C1" fails: one wire cannot rest high
        // for one position and low for the other.
        if (one->cableInverts == two->cableInverts && one->idle == two->idle &&
            one->exit == two->exit) {
          continue;
        }
        Fail(BitName(two->bit) + " is " + std::string(ProfileName(serial)) + " (line " +
                 std::to_string(serialAt_[Index(serial)]) + ") and also a two-wire line (line " +
                 std::to_string(ClaimLine(two->bit, ClaimGroup::TwoWire)) +
                 ") with another inversion or idle or exit level; a bit both positions use is "
                 "wired alike in both",
             0);
      }
    }
  }

  // One use of a bit: where it was given, the signal name shown in errors, and the group that
  // decides who may share it.
  struct Claimed {
    PortBit bit;
    int line;
    std::string signal;
    ClaimGroup group;
  };

  std::string path_;
  Adapter adapter_;
  // Counts every line read, blank and comment lines included, so it matches what an editor shows.
  int lineNumber_ = 0;
  int supplyLine_ = 0;
  int selectLine_ = 0;
  int dataOutLine_ = 0;
  std::vector<Claimed> claims_;
  // The signal being read, or empty between lines; Claim then falls back to the word itself.
  std::string currentSignal_;
  ClaimGroup group_ = ClaimGroup::Both;
  // The profile line of each serial signal, by Index, for the messages of CheckSharedBits.
  std::array<int, kProgrammerLineCount> serialAt_{};
};

std::string LevelName(bool level) {
  return level ? "high" : "low";
}

std::string BuiltInNames() {
  std::string names;
  for (const Adapter& adapter : BuiltInAdapters()) {
    if (!names.empty()) names += ", ";
    names += adapter.name;
  }
  return names;
}

}  // namespace

// The origin is tested as well because a profile file may also say "name = socket".
bool Adapter::isDefault() const {
  return name == kDefaultAdapterName && origin == "built in";
}

bool PortInverts(PortBit bit) {
  switch (bit.reg) {
    case PortRegister::Control:
      // 0x0B covers bits 0, 1 and 3; C2 is 0x04 and passes through as it is.
      return (bit.mask & 0x0B) != 0;
    case PortRegister::Status:
      return (bit.mask & 0x80) != 0;
    case PortRegister::Data:
      return false;
  }
  return false;
}

LineWiring WiringOf(const AdapterLine& line, ProgrammerLine which) {
  // The != acts as an exclusive or, so two inversions cancel: "~S7" is inverted by the port and by
  // the cable and comes out straight, while "~D0" is inverted once.
  return {which, line.bit.reg, line.bit.mask, PortInverts(line.bit) != line.cableInverts};
}

LineWiring WiringOf(const AdapterLine& line, I2cSignal which) {
  return WiringOf(line, EngineLineOf(which));
}

std::string BitName(PortBit bit) {
  return std::string(1, RegisterLetter(bit.reg)) + std::to_string(BitIndex(bit.mask));
}

// A result of 0 means that the bit has no pin listed here. The n < 4 test keeps control bits 4 and
// up from reading past the four-entry table.
int ConnectorPin(PortBit bit) {
  const int n = BitIndex(bit.mask);
  switch (bit.reg) {
    case PortRegister::Data:
      return n + 2;
    case PortRegister::Control: {
      constexpr int kPins[] = {1, 14, 16, 17};
      return n < 4 ? kPins[n] : 0;
    }
    case PortRegister::Status: {
      constexpr int kPins[] = {0, 0, 0, 15, 13, 12, 10, 11};
      return kPins[n];
    }
  }
  return 0;
}

// The data names cross over: the enum speaks from the program's side and the profile from the
// chip's, so what the program sends out on DataOut is the chip's data-in. Parsing and printing
// both rely on this pairing.
std::string_view ProfileName(ProgrammerLine line) {
  switch (line) {
    case ProgrammerLine::Select:
      return "select";
    case ProgrammerLine::Clock:
      return "clock";
    case ProgrammerLine::DataOut:
      return "data-in";
    case ProgrammerLine::DataIn:
      return "data-out";
    case ProgrammerLine::Aux:
      return "aux";
  }
  return "?";
}

std::string_view ProfileName(I2cSignal signal) {
  switch (signal) {
    case I2cSignal::Scl:
    case I2cSignal::SclSense:
      return "scl";
    case I2cSignal::SdaPull:
    case I2cSignal::SdaSense:
      return "sda";
    case I2cSignal::Wp:
      return "wp";
  }
  return "?";
}

// The texts are parsed once, on the first call, and the static vector keeps the span and
// references into it valid afterwards. ParseAdapter must not call back into this function, since
// the static would still be under construction.
std::span<const Adapter> BuiltInAdapters() {
  static const std::vector<Adapter> all = [] {
    std::vector<Adapter> adapters;
    for (std::string_view text : kBuiltInProfiles) {
      Adapter adapter = ParseAdapter(text, "built-in");
      adapter.origin = "built in";
      adapters.push_back(std::move(adapter));
    }
    return adapters;
  }();
  return all;
}

const Adapter& DefaultAdapter() {
  // The socket profile must stay first in kBuiltInProfiles, to agree with kDefaultAdapterName.
  return BuiltInAdapters().front();
}

Adapter ParseAdapter(std::string_view text, const std::string& path) {
  return ProfileParser(path).Parse(text);
}

// Built-in names come first and are matched in lower case, so a file called "socket" in the
// current directory is reached as "./socket". The file lookup uses the name as it was typed.
Adapter LoadAdapter(const std::string& nameOrFile) {
  const std::string lower = Lower(nameOrFile);
  for (const Adapter& adapter : BuiltInAdapters()) {
    if (adapter.name == lower) return adapter;
  }
  // With an error code, a path that cannot be examined gives false instead of a filesystem
  // exception, and the user gets the list of built-in names.
  std::error_code error;
  if (!std::filesystem::is_regular_file(nameOrFile, error)) {
    throw UsageError("--adapter " + nameOrFile + ": no such built-in adapter (" + BuiltInNames() +
                     ") and no profile file of that name");
  }
  std::ifstream file(nameOrFile, std::ios::binary);
  std::ostringstream text;
  // Copying an empty file marks the string stream as failed, not the file, so the empty text goes
  // on to the parser, which reports that there are no lines.
  text << file.rdbuf();
  if (!file) throw UsageError("adapter " + nameOrFile + ": the file could not be read");
  return ParseAdapter(text.str(), nameOrFile);
}

Adapter ChooseAdapter(const std::optional<std::string>& option, const char* environment) {
  if (option) return LoadAdapter(*option);
  // A variable set to an empty string counts as unset.
  if (environment != nullptr && *environment != '\0') return LoadAdapter(environment);
  return DefaultAdapter();
}

namespace {

std::string LineText(const AdapterLine& line) {
  return (line.cableInverts ? "~" : "") + BitName(line.bit) + " (pin " +
         std::to_string(ConnectorPin(line.bit)) + ")";
}

// Says nothing when both levels are low, which is the default; if either is high, both are shown.
std::string LevelsText(const AdapterLine& line) {
  if (!line.idle && !line.exit) return "";
  return ", idle " + LevelName(line.idle) + ", exit " + LevelName(line.exit);
}

}  // namespace

std::vector<std::string> DescribeAdapter(const Adapter& adapter) {
  std::vector<std::string> text;
  auto head = [](std::string_view name) {
    std::string row = std::string(name) + ":";
    // Pads each label to ten characters so the values line up. The longest, "data-out:", has nine
    // and keeps one blank.
    row.resize(10, ' ');
    return row;
  };
  if (adapter.hasSerialLines()) {
    for (ProgrammerLine which : kLineOrder) {
      const std::optional<AdapterLine>& line = adapter.line(which);
      const std::string row = head(ProfileName(which));
      if (!line) {
        text.push_back(row + "not wired");
        continue;
      }
      // A gang board: each socket's select and data-out.
      const std::vector<AdapterLine>& sockets =
          which == ProgrammerLine::Select   ? adapter.gangSelects
          : which == ProgrammerLine::DataIn ? adapter.gangDataOuts
                                            : std::vector<AdapterLine>{};
      // A single socket prints its one line; a gang board starts empty and lists its sockets,
      // numbered from 1, in the loop below.
      std::string bits = sockets.empty() ? LineText(*line) : "";
      for (std::size_t n = 0; n < sockets.size(); ++n) {
        bits +=
            (n == 0 ? "socket " : ", socket ") + std::to_string(n + 1) + " " + LineText(sockets[n]);
      }
      // data-out is sensed and has no levels to show.
      text.push_back(row + bits + (KindOf(which) == LineKind::Output ? LevelsText(*line) : ""));
    }
  }
  if (adapter.hasTwoWireLines()) {
    for (I2cSignal which : kTwoWireOrder) {
      const std::optional<AdapterLine>& line = adapter.line(which);
      const std::string row = head(ProfileName(which));
      if (!line) {
        text.push_back(row + "not wired");
        continue;
      }
      std::string described = row + LineText(*line);
      if (KindOf(which) == I2cLineKind::OpenDrain) described += " open-drain";
      if (const std::optional<I2cSignal> sensed = SenseOf(which)) {
        if (const std::optional<AdapterLine>& back = adapter.line(*sensed)) {
          described += ", read back on " + LineText(*back);
        }
      }
      text.push_back(described + LevelsText(*line));
    }
  }
  std::string supply = "supply:   ";
  if (adapter.supply == SupplyKind::External) {
    supply += "external (the board powers the chip)";
  } else if (adapter.supplyMask == kSupplyOn) {
    supply += "D0..D7 (pins 2-9) high";
  } else {
    std::string bits;
    for (int n = 0; n < 8; ++n) {
      if ((adapter.supplyMask & Bit(n)) == 0) continue;
      bits += (bits.empty() ? "" : " ") + BitName(D(n)) + " (pin " + std::to_string(n + 2) + ")";
    }
    supply += bits + " high";
  }
  text.push_back(supply);
  for (const EnableLine& enable : adapter.enables) {
    text.push_back("enable:   " + BitName(enable.bit) + " (pin " +
                   std::to_string(ConnectorPin(enable.bit)) + ") " + LevelName(enable.level) +
                   ", exit " + LevelName(enable.exit));
  }
  return text;
}

// The has...Lines tests look at one line each, select or scl; that is enough for a parsed adapter
// because Check has required the rest of the set. A profile with both sets passes for either
// family.
std::string AdapterRefuses(const Adapter& adapter, bool twoWirePart, std::string_view part) {
  if (twoWirePart && !adapter.hasTwoWireLines()) {
    return "the " + std::string(part) + " is a 24-series (two-wire) part, and the adapter " +
           adapter.name +
           " has no two-wire lines (scl, sda); choose an adapter that has them (socket, i2c, or "
           "a profile with scl and sda)";
  }
  if (!twoWirePart && !adapter.hasSerialLines()) {
    return "the " + std::string(part) + " needs select, clock, data-in and data-out, and the " +
           "adapter " + adapter.name +
           " has only two-wire lines (for 24-series parts); choose an adapter that has them";
  }
  return "";
}

}  // namespace lpt
