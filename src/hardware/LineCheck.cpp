/*
 * Drives one output at a time and reports how the port answers, either as the register read back
 * after a high and a low or as the inputs sampled at each step of a level pattern. The programmer
 * lines and the two-wire signals share the same templates, and the SetLine overloads pick the
 * setter for each. The results are only returned, and the driven line is left low except for the
 * SDA pull, which is let go.
 */
#include "hardware/LineCheck.h"

#include <array>

#include "hardware/LineMap.h"
#include "hardware/hard.h"
#include "hardware/nthard.h"

namespace lpt {

namespace {

// Levels that no stuck, inverted or crossed line can follow by chance.
constexpr std::array<bool, 8> kPattern = {true, false, true, true, false, true, false, false};
constexpr uint8_t kStatusInputs = 0xF8;  // S3..S7; bits 0..2 are reserved

// DataIn is an input, so asking to set it does nothing.
void SetLine(ProgrammerLine line, bool level) {
  switch (line) {
    case ProgrammerLine::Select:
      return SetSelect(level);
    case ProgrammerLine::Clock:
      return SetClock(level);
    case ProgrammerLine::DataOut:
      return SetDataOut(level);
    case ProgrammerLine::Aux:
      return SetAuxLine(level);
    case ProgrammerLine::DataIn:
      return;
  }
}

void SetLine(I2cSignal signal, bool level) {
  switch (signal) {
    case I2cSignal::Scl:
      return SetScl(level);
    case I2cSignal::SdaPull:
      return SetSda(level);
    case I2cSignal::Wp:
      return SetWriteProtectPin(level);
    case I2cSignal::SclSense:
    case I2cSignal::SdaSense:
      return;
  }
}

uint8_t RegisterImage(PortRegister reg) {
  return static_cast<uint8_t>(reg == PortRegister::Data ? DataImage : ControlImage);
}

// The status inputs' pin levels: the port's own inversion undone.
uint8_t StatusPinLevels() {
  // One read serves all five inputs, so their levels belong to the same moment. If only S7
  // inverts, a raw 0x7F becomes 0xFF here and 0xF8 once the reserved bits are masked off.
  uint8_t levels = PortRead(StatusPort);
  for (int n = 3; n < 8; ++n) {
    const PortBit bit{PortRegister::Status, static_cast<uint8_t>(1u << n)};
    if (PortInverts(bit)) levels = static_cast<uint8_t>(levels ^ bit.mask);
  }
  return static_cast<uint8_t>(levels & kStatusInputs);
}

// The pattern holds both levels, so at most one of the four flags can survive all eight steps and
// the order of the tests below does not matter. A single step out of line gives Erratic.
Follow FollowOf(const std::array<bool, kPattern.size()>& seen) {
  bool same = true, inverted = true, high = true, low = true;
  for (std::size_t i = 0; i < kPattern.size(); ++i) {
    same = same && seen[i] == kPattern[i];
    inverted = inverted && seen[i] != kPattern[i];
    high = high && seen[i];
    low = low && !seen[i];
  }
  if (same) return Follow::Same;
  if (inverted) return Follow::Inverted;
  if (high) return Follow::High;
  if (low) return Follow::Low;
  return Follow::Erratic;
}

template <typename Line>
ReadBack ReadBackOf(Line line) {
  const LineWiring& wiring = ActiveLineMap().of(line);
  const uint32_t port = PortAddress(wiring.reg);
  ReadBack back;
  SetLine(line, true);
  // The image is taken after the setter has run, so it holds the value this change left there.
  back.wroteHigh = RegisterImage(wiring.reg);
  back.readHigh = PortRead(port);
  SetLine(line, false);
  back.wroteLow = RegisterImage(wiring.reg);
  back.readLow = PortRead(port);
  // Only the line's own bit is compared. Wrote 0x05 and read 0xC5 still counts as the same for
  // mask 0x04.
  back.same = ((back.wroteHigh ^ back.readHigh) & wiring.mask) == 0 &&
              ((back.wroteLow ^ back.readLow) & wiring.mask) == 0;
  return back;
}

// Drives line through the pattern and back to low; sense: how the line
// layer reads the input that should follow it.
template <typename Line, typename Sense>
LineFollow FollowOf(Line line, uint8_t own, Sense sense) {
  std::array<bool, kPattern.size()> dataOut{};
  std::array<std::array<bool, kPattern.size()>, 8> inputs{};
  for (std::size_t i = 0; i < kPattern.size(); ++i) {
    SetLine(line, kPattern[i]);
    dataOut[i] = sense();
    const uint8_t levels = StatusPinLevels();
    for (int n = 3; n < 8; ++n) inputs[n][i] = (levels & (1u << n)) != 0;
  }
  SetLine(line, false);
  LineFollow follow;
  follow.dataOut = FollowOf(dataOut);
  for (int n = 3; n < 8; ++n) {
    const uint8_t mask = static_cast<uint8_t>(1u << n);
    // The expected input is already reported in dataOut, so it is left out of the others.
    if (mask == own) continue;
    const Follow other = FollowOf(inputs[n]);
    if (other == Follow::Same || other == Follow::Inverted) {
      follow.others.push_back({PortRegister::Status, mask});
    }
  }
  return follow;
}

}  // namespace

ReadBack ReadBackLine(ProgrammerLine line) {
  return ReadBackOf(line);
}

ReadBack ReadBackLine(I2cSignal signal) {
  return ReadBackOf(signal);
}

bool DataOutLevel() {
  return ReadDataIn();
}

LineFollow FollowLine(ProgrammerLine line) {
  return FollowOf(line, ActiveLineMap().of(ProgrammerLine::DataIn).mask,
                  [] { return ReadDataIn(); });
}

LineFollow FollowLine(I2cSignal driven, I2cSignal sense) {
  const LineWiring wiring = ActiveLineMap().of(sense);
  LineFollow follow = FollowOf(driven, wiring.mask, [&wiring] {
    return LevelIn(wiring, PortRead(PortAddress(wiring.reg)));
  });
  // The pattern ends with the line low, which for SDA would keep the bus pulled down.
  if (driven == I2cSignal::SdaPull) SetSda(true);
  return follow;
}

}  // namespace lpt
