#include "session/SelfTest.h"

#include <array>
#include <optional>

#include "hardware/LineCheck.h"
#include "support/TextParse.h"

namespace lpt {

namespace {

constexpr ProgrammerLine kOutputs[] = {ProgrammerLine::Select, ProgrammerLine::Clock,
                                       ProgrammerLine::DataOut, ProgrammerLine::Aux};

std::string Name(ProgrammerLine line) {
  return std::string(ProfileName(line));
}

// "D5, pin 7"
std::string Where(PortBit bit) {
  return BitName(bit) + ", pin " + std::to_string(ConnectorPin(bit));
}

class SelfTest {
 public:
  SelfTest(const Adapter& adapter, BridgeUi& ui) : adapter_(adapter), ui_(ui) {}

  SelfTestResult Run(const SelfTestRequest& request) {
    CheckReadBack();
    if (request.loopback) {
      loop_ = CheckBridge(ProgrammerLine::DataOut);
    } else {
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
          result_.problems.push_back("the guided test stopped before " + Name(line));
          break;
        }
        CheckBridge(line);
      }
      ResolveInversion();
      ResolveOpen();
    } else if (loop_ == Follow::Inverted) {
      result_.problems.push_back("data-out reads inverted: the profile's inversion of " +
                                 Bit(ProgrammerLine::DataOut) + " (data-in) or of " +
                                 Bit(ProgrammerLine::DataIn) +
                                 " (data-out) is wrong; --guided tells which");
    }
    return result_;
  }

 private:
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
    seen_[static_cast<std::size_t>(line)] = follow.dataOut;
    const std::string pair = Name(line) + " (" + WhereOf(line) + ") to data-out (" +
                             WhereOf(ProgrammerLine::DataIn) + ")";
    if (follow.dataOut == Follow::Same) {
      result_.findings.push_back("bridge " + pair + ": data-out follows " + Name(line));
      return follow.dataOut;
    }
    if (follow.dataOut == Follow::Inverted) {
      result_.findings.push_back("bridge " + pair + ": data-out reads " + Name(line) + " inverted");
      return follow.dataOut;
    }
    if (!follow.others.empty()) {
      result_.problems.push_back(Name(line) + " shows on " + Where(follow.others.front()) +
                                 ", not on data-out (" + WhereOf(ProgrammerLine::DataIn) +
                                 "): the profile's data-out bit is wrong");
      return follow.dataOut;
    }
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
    bool anySame = false, allInverted = true, any = false;
    for (std::size_t i = 0; i < seen_.size(); ++i) {
      if (!seen_[i]) continue;
      any = true;
      anySame = anySame || *seen_[i] == Follow::Same;
      allInverted = allInverted && *seen_[i] == Follow::Inverted;
    }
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
    if (loop_ != Follow::High) return;
    for (ProgrammerLine line :
         {ProgrammerLine::Clock, ProgrammerLine::Select, ProgrammerLine::Aux}) {
      const std::optional<Follow>& seen = seen_[static_cast<std::size_t>(line)];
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
  std::array<std::optional<Follow>, kProgrammerLineCount> seen_{};
};

}  // namespace

SelfTestResult RunSelfTest(const Adapter& adapter, const SelfTestRequest& request, BridgeUi& ui) {
  return SelfTest(adapter, ui).Run(request);
}

}  // namespace lpt
