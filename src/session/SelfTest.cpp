/*
 * Checks an adapter's wiring by moving its output lines and watching which inputs follow, then
 * words what was seen as findings, problems and notes. RunSelfTest builds a SelfTest object and
 * calls Run, which takes the serial lines first and the two-wire lines after. The serial checks
 * remember in loop_ and seen_ how data-out behaved for the bridged lines; after the guided
 * bridges, the Resolve methods weigh these together to name the line at fault. Problems alone
 * decide whether the test passed.
 */
#include "session/SelfTest.h"

#include <algorithm>
#include <array>
#include <optional>

#include "hardware/LineCheck.h"
#include "support/TextParse.h"

namespace lpt {

namespace {

// DataIn is left out because it is the input the tests watch. CheckBridge also searches this list
// for crossed lines.
constexpr ProgrammerLine kOutputs[] = {ProgrammerLine::Select, ProgrammerLine::Clock,
                                       ProgrammerLine::DataOut, ProgrammerLine::Aux};

std::string Name(ProgrammerLine line) {
  return std::string(ProfileName(line));
}

// "D5, pin 7"
std::string Where(PortBit bit) {
  return BitName(bit) + ", pin " + std::to_string(ConnectorPin(bit));
}

// Holds the state of one run: result_, loop_ and seen_ are not reset, so a second Run on the same
// object would add to the first one's results. The adapter and the ui are kept by reference and
// must outlive the object.
class SelfTest {
 public:
  SelfTest(const Adapter& adapter, BridgeUi& ui) : adapter_(adapter), ui_(ui) {}

  SelfTestResult Run(const SelfTestRequest& request) {
    // The serial lines go first because RunTwoWire may refer the reader to "the checks above" when
    // the bits are shared.
    if (adapter_.hasSerialLines()) RunSerial(request);
    if (adapter_.hasTwoWireLines()) RunTwoWire(request);
    return result_;
  }

 private:
  void RunSerial(const SelfTestRequest& request) {
    CheckReadBack();
    if (request.loopback) {
      loop_ = CheckBridge(ProgrammerLine::DataOut);
    } else {
      // Done only without the jumper: with it in, data-out is tied to the driven data-in line, and
      // its level would say nothing about the pull-up.
      CheckIdle();
    }
    if (request.guided) {
      for (ProgrammerLine line :
           {ProgrammerLine::Clock, ProgrammerLine::Select, ProgrammerLine::Aux}) {
        if (!adapter_.line(line)) continue;
        const std::string instruction = "bridge pin " + std::to_string(Pin(line)) + " to pin " +
                                        std::to_string(Pin(ProgrammerLine::DataIn)) +
                                        ", then press Enter";
        if (!ui_.Bridge(instruction)) {
          // Stopping counts as a problem, so the test does not pass, but the bridges already seen
          // still go to the two Resolve methods.
          result_.problems.push_back("the guided test stopped before " + Name(line));
          break;
        }
        CheckBridge(line);
      }
      ResolveInversion();
      ResolveOpen();
    } else if (loop_ == Follow::Inverted) {
      // One inverted loop fits two causes, so both bits are named. The words follow the chip's
      // side: the programmer's DataOut bit drives the chip's data-in, and its DataIn bit reads the
      // chip's data-out.
      result_.problems.push_back("data-out reads inverted: the profile's inversion of " +
                                 Bit(ProgrammerLine::DataOut) + " (data-in) or of " +
                                 Bit(ProgrammerLine::DataIn) +
                                 " (data-out) is wrong; --guided tells which");
    }
  }

  // The 24-series lines need no jumper: the adapter reads SDA back itself
  // (and SCL, where it has an input for it), through the open-drain stage
  // and the pull-up, with nothing in the socket. Where they are the serial
  // lines' own bits, the serial checks were theirs.
  void RunTwoWire(const SelfTestRequest& request) {
    if (SharesSerialBits()) {
      result_.findings.push_back("the 24-series lines are the serial lines' own bits (" +
                                 TwoWireBits() + "): the checks above are theirs too");
      return;
    }
    std::string lines;
    for (I2cSignal signal : {I2cSignal::Scl, I2cSignal::SdaPull, I2cSignal::Wp}) {
      if (!adapter_.line(signal)) continue;
      const ReadBack back = ReadBackLine(signal);
      if (!lines.empty()) lines += ", ";
      const std::string name(ProfileName(signal));
      lines += name + " " + BitName(adapter_.line(signal)->bit);
      if (!back.same) {
        result_.notes.push_back(name + " (" + BitName(adapter_.line(signal)->bit) +
                                ") does not read back as written: this port does not read that "
                                "register back, so only the loop through the adapter can prove "
                                "the line");
      }
    }
    result_.findings.push_back("outputs set high and low and read back: " + lines);
    // SDA moves with SCL low, then SCL with SDA let go: no START or STOP
    // on the way, should a chip be in the socket after all.
    CheckTwoWireLoop(I2cSignal::SdaPull, I2cSignal::SdaSense);
    // SCL's read-back is optional, so it is asked for here; CheckTwoWireLoop uses both lines
    // without a test.
    if (adapter_.line(I2cSignal::SclSense)) CheckTwoWireLoop(I2cSignal::Scl, I2cSignal::SclSense);
    if (adapter_.line(I2cSignal::Wp)) {
      result_.findings.push_back("wp (" + Where(adapter_.line(I2cSignal::Wp)->bit) +
                                 ") has no read-back: only its register is checked");
    }
    if (request.guided) {
      result_.findings.push_back(
          "nothing to bridge: the adapter reads its two-wire lines back itself");
    }
  }

  bool SharesSerialBits() const {
    for (const std::optional<AdapterLine>& two : adapter_.twoWire) {
      // Lines the adapter lacks do not count. A single two-wire bit that no serial line uses gives
      // false, and RunTwoWire then runs its own checks, shared bits included.
      if (!two) continue;
      const bool shared = std::any_of(
          adapter_.lines.begin(), adapter_.lines.end(),
          [&two](const std::optional<AdapterLine>& one) { return one && one->bit == two->bit; });
      if (!shared) return false;
    }
    return true;
  }

  std::string TwoWireBits() const {
    std::string text;
    for (I2cSignal signal : {I2cSignal::Scl, I2cSignal::SdaPull, I2cSignal::Wp}) {
      const std::optional<AdapterLine>& line = adapter_.line(signal);
      if (!line) continue;
      if (!text.empty()) text += ", ";
      text += std::string(ProfileName(signal)) + " " + BitName(line->bit);
      if (signal == I2cSignal::SdaPull) {
        text += " read back on " + BitName(adapter_.line(I2cSignal::SdaSense)->bit);
      }
    }
    return text;
  }

  // The driven line through its pattern, its read-back following it.
  void CheckTwoWireLoop(I2cSignal driven, I2cSignal sense) {
    const std::string name(ProfileName(driven));
    const std::string out = name + " (" + Where(adapter_.line(driven)->bit) + ")";
    const std::string back = "its read-back (" + Where(adapter_.line(sense)->bit) + ")";
    const bool sda = driven == I2cSignal::SdaPull;
    const LineFollow follow = FollowLine(driven, sense);
    // Same and Inverted settle the matter here; the other outcomes go on to the search for a cause
    // below. That search takes the most telling clue first: the pattern on the other line's
    // read-back, then on some other input, then a level that did not move.
    switch (follow.dataOut) {
      case Follow::Same:
        result_.findings.push_back(
            out + (sda ? " pulled low and let go: " : " set high and low: ") + back + " follows" +
            (sda ? ", so the open-drain stage and the pull-up work" : ""));
        return;
      case Follow::Inverted:
        result_.problems.push_back(back + " reads " + name +
                                   " inverted: the profile's inversion of " +
                                   BitName(adapter_.line(driven)->bit) + " or of " +
                                   BitName(adapter_.line(sense)->bit) + " is wrong");
        return;
      default:
        break;
    }
    // If SDA is driven and its pattern turns up on SCL's sense bit, otherSense is SclSense, its
    // bit equals others.front(), and the two lines are reported as swapped. Where the adapter has
    // no such sense line, other is empty and the next branch reports a wrong sense bit instead.
    const I2cSignal otherSense = sda ? I2cSignal::SclSense : I2cSignal::SdaSense;
    const std::optional<AdapterLine>& other = adapter_.line(otherSense);
    if (!follow.others.empty() && other && follow.others.front() == other->bit) {
      result_.problems.push_back(name + " shows on " + Where(follow.others.front()) + ", " +
                                 (sda ? "scl" : "sda") + "'s read-back, not on " + back +
                                 ": the profile's scl and sda are swapped, or their sense: bits");
    } else if (!follow.others.empty()) {
      result_.problems.push_back(name + " shows on " + Where(follow.others.front()) + ", not on " +
                                 back + ": the profile's sense: bit of " + name + " is wrong");
    } else if (follow.dataOut == Follow::High) {
      // SDA is pulled low and let go, and the pull-up brings it high. Staying high therefore means
      // the pull does not arrive, staying low that nothing lifts the line or something holds it
      // down.
      result_.problems.push_back(back + " stays high whatever " + out +
                                 " does: " + (sda ? "the open-drain stage or " : "") + name +
                                 " is open, or the sense: bit is wrong");
    } else if (follow.dataOut == Follow::Low) {
      result_.problems.push_back(
          back + " stays low whatever " + out + " does: " +
          (sda ? "no pull-up on SDA, or a chip or a short holds it low" : "shorted to ground"));
    } else {
      result_.problems.push_back(back + " follows " + name +
                                 " only now and then: a loose contact?");
    }
  }

  // These helpers dereference the line without a test, so the loops over the lines ask
  // adapter_.line first and skip what the adapter lacks.
  PortBit BitOf(ProgrammerLine line) const { return adapter_.line(line)->bit; }
  std::string Bit(ProgrammerLine line) const { return BitName(BitOf(line)); }
  int Pin(ProgrammerLine line) const { return ConnectorPin(BitOf(line)); }
  std::string WhereOf(ProgrammerLine line) const { return Where(BitOf(line)); }

  void CheckReadBack() {
    std::string lines;
    for (ProgrammerLine line : kOutputs) {
      if (!adapter_.line(line)) continue;
      const ReadBack back = ReadBackLine(line);
      if (!lines.empty()) lines += ", ";
      lines += Name(line) + " " + Bit(line);
      if (!back.same) {
        // A mismatch is a note and leaves passed() as it was: reading back concerns the port's
        // register, not the cable, so it cannot show a wiring fault.
        result_.notes.push_back(Name(line) + " (" + Bit(line) + ") reads back " +
                                HexText(back.readHigh, 2) + " after " + HexText(back.wroteHigh, 2) +
                                " and " + HexText(back.readLow, 2) + " after " +
                                HexText(back.wroteLow, 2) +
                                ": this port does not read that register back, so only the "
                                "loopback can prove the line");
      }
    }
    result_.findings.push_back("outputs set high and low and read back: " + lines);
  }

  void CheckIdle() {
    if (DataOutLevel()) {
      result_.findings.push_back("data-out (" + WhereOf(ProgrammerLine::DataIn) +
                                 ") reads high with nothing on it: its pull-up, as it should");
    } else {
      result_.problems.push_back(
          "data-out (" + WhereOf(ProgrammerLine::DataIn) +
          ") reads low with nothing driving it: a chip in the socket, a short to ground, or a "
          "wrong inversion of " +
          Bit(ProgrammerLine::DataIn));
    }
  }

  // The jumper from line's pin to data-out's: what data-out does while the
  // line moves, and what it follows where it does not follow the line.
  Follow CheckBridge(ProgrammerLine line) {
    const LineFollow follow = FollowLine(line);
    // Recorded before the diagnosis, so that the Resolve methods also see bridges that failed. An
    // empty entry means the line was not bridged, which is not the same as High or Low.
    seen_[static_cast<std::size_t>(line)] = follow.dataOut;
    const std::string pair = Name(line) + " (" + WhereOf(line) + ") to data-out (" +
                             WhereOf(ProgrammerLine::DataIn) + ")";
    if (follow.dataOut == Follow::Same) {
      result_.findings.push_back("bridge " + pair + ": data-out follows " + Name(line));
      return follow.dataOut;
    }
    if (follow.dataOut == Follow::Inverted) {
      // Only a finding at this point, as one bridge cannot tell which end is inverted.
      // ResolveInversion, or RunSerial when the test is not guided, adds the problem.
      result_.findings.push_back("bridge " + pair + ": data-out reads " + Name(line) + " inverted");
      return follow.dataOut;
    }
    if (!follow.others.empty()) {
      result_.problems.push_back(Name(line) + " shows on " + Where(follow.others.front()) +
                                 ", not on data-out (" + WhereOf(ProgrammerLine::DataIn) +
                                 "): the profile's data-out bit is wrong");
      return follow.dataOut;
    }
    // The jumper stays in place while the other outputs are moved in turn. If data-in gave High
    // but select now gives Same, the jumper really joins select to data-out, so the profile swaps
    // the two or the jumper is on the wrong pin. What is returned is still the result for the line
    // asked about, in step with seen_.
    for (ProgrammerLine other : kOutputs) {
      if (other == line || !adapter_.line(other)) continue;
      const Follow crossed = FollowLine(other).dataOut;
      if (crossed == Follow::Same || crossed == Follow::Inverted) {
        result_.problems.push_back("data-out follows " + Name(other) + " (" + WhereOf(other) +
                                   "), not " + Name(line) + " (" + WhereOf(line) +
                                   "): the profile's " + Name(line) + " and " + Name(other) +
                                   " are swapped, or the jumper is on " + Name(other) + "'s pin");
        return follow.dataOut;
      }
    }
    if (follow.dataOut == Follow::High) {
      result_.problems.push_back("data-out stays high (its pull-up) whatever " + Name(line) +
                                 " does: no jumper from pin " + std::to_string(Pin(line)) +
                                 " to pin " + std::to_string(Pin(ProgrammerLine::DataIn)) +
                                 ", or " + Name(line) + " (" + Bit(line) + ") or data-out (" +
                                 Bit(ProgrammerLine::DataIn) + ") is open");
    } else if (follow.dataOut == Follow::Low) {
      result_.problems.push_back("data-out stays low whatever " + Name(line) +
                                 " does: shorted to ground, or a chip holds it");
    } else {
      result_.problems.push_back("data-out follows no line while " + Name(line) +
                                 " moves: a loose contact?");
    }
    return follow.dataOut;
  }

  // Data-out read inverted on one bridge: the bridges together tell whose
  // inversion is wrong, data-out's (every bridge reads inverted) or the
  // line's (the others read true).
  void ResolveInversion() {
    // With data-in Same and clock Inverted, allInverted is false and anySame true, so clock's bit
    // is blamed. If the bridges all read Inverted, the end they share is blamed: data-out's bit.
    // Lines not bridged are passed over.
    bool anySame = false, allInverted = true, any = false;
    for (std::size_t i = 0; i < seen_.size(); ++i) {
      if (!seen_[i]) continue;
      any = true;
      anySame = anySame || *seen_[i] == Follow::Same;
      allInverted = allInverted && *seen_[i] == Follow::Inverted;
    }
    // allInverted starts as true and would still be true with no bridge seen, so that case has to
    // leave first.
    if (!any) return;
    if (allInverted) {
      result_.problems.push_back("data-out reads inverted: the profile's inversion of " +
                                 Bit(ProgrammerLine::DataIn) + " is wrong");
      return;
    }
    for (std::size_t i = 0; i < seen_.size(); ++i) {
      const ProgrammerLine line = static_cast<ProgrammerLine>(i);
      if (seen_[i] == Follow::Inverted && anySame) {
        result_.problems.push_back(Name(line) + " reads inverted: the profile's inversion of " +
                                   Bit(line) + " is wrong");
      }
    }
  }

  // The loopback stayed high while another bridge came back: data-out
  // works, so data-in is the open one.
  void ResolveOpen() {
    // loop_ is empty when no loopback was asked for; an empty optional differs from High, so that
    // case returns here too.
    if (loop_ != Follow::High) return;
    for (ProgrammerLine line :
         {ProgrammerLine::Clock, ProgrammerLine::Select, ProgrammerLine::Aux}) {
      const std::optional<Follow>& seen = seen_[static_cast<std::size_t>(line)];
      // Inverted counts as well as Same: either way a signal arrived, so data-out's wire is whole.
      // The problem joins the one CheckBridge already gave for the loopback, which named both
      // lines as possible causes.
      if (seen == Follow::Same || seen == Follow::Inverted) {
        result_.problems.push_back("data-in (" + WhereOf(ProgrammerLine::DataOut) +
                                   ") is open: data-out came back from " + Name(line));
        return;
      }
    }
  }

  const Adapter& adapter_;
  BridgeUi& ui_;
  SelfTestResult result_;
  std::optional<Follow> loop_;
  // Indexed by the ProgrammerLine value, which ResolveInversion casts back from the index to name
  // the line; the two must stay in step.
  std::array<std::optional<Follow>, kProgrammerLineCount> seen_{};
};

}  // namespace

SelfTestResult RunSelfTest(const Adapter& adapter, const SelfTestRequest& request, BridgeUi& ui) {
  return SelfTest(adapter, ui).Run(request);
}

}  // namespace lpt
