// Any text as an adapter profile: it parses or is refused with a
// UsageError; a profile that parses has the serial lines, the two-wire
// lines or both, puts each signal of a position on a bit of its own (a bit
// both positions use wired alike, the supply and enables on bits of their
// own), its inputs on the status register and its outputs elsewhere, and
// builds its line map and its description.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "chips/Adapter.h"
#include "hardware/LineMap.h"
#include "support/RunErrors.h"

namespace {

void Require(bool property) {
  if (!property) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lpt;
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    const Adapter adapter = ParseAdapter(text, "fuzz.adapter");
    // Bits by register, for the supply and enables (shared by both
    // positions), the serial lines and the two-wire lines.
    uint8_t common[3] = {0, 0, 0}, serial[3] = {0, 0, 0}, twoWire[3] = {0, 0, 0};
    auto claim = [&](uint8_t* own, PortBit bit) {
      const int reg = static_cast<int>(bit.reg);
      Require(bit.mask != 0 && (own[reg] & bit.mask) == 0 && (common[reg] & bit.mask) == 0);
      own[reg] = static_cast<uint8_t>(own[reg] | bit.mask);
    };
    Require(adapter.hasSerialLines() || adapter.hasTwoWireLines());
    for (size_t i = 0; i < kProgrammerLineCount; ++i) {
      const auto& line = adapter.lines[i];
      Require(line.has_value() == adapter.hasSerialLines() ||
              (!line && static_cast<ProgrammerLine>(i) == ProgrammerLine::Aux));
      if (!line) continue;
      const bool input = KindOf(static_cast<ProgrammerLine>(i)) == LineKind::Input;
      Require(input == (line->bit.reg == PortRegister::Status));
      claim(serial, line->bit);
    }
    for (size_t i = 0; i < kI2cSignalCount; ++i) {
      const I2cSignal signal = static_cast<I2cSignal>(i);
      const auto& line = adapter.twoWire[i];
      const bool needed =
          signal == I2cSignal::Scl || signal == I2cSignal::SdaPull || signal == I2cSignal::SdaSense;
      Require(!needed || line.has_value() == adapter.hasTwoWireLines());
      if (!line) continue;
      Require((KindOf(signal) == I2cLineKind::Sensed) == (line->bit.reg == PortRegister::Status));
      claim(twoWire, line->bit);
      // A bit both positions use is wired alike in both.
      for (const auto& other : adapter.lines) {
        if (other && other->bit == line->bit) {
          Require(other->cableInverts == line->cableInverts && other->idle == line->idle &&
                  other->exit == line->exit);
        }
      }
    }
    for (int reg = 0; reg < 3; ++reg)
      common[reg] = static_cast<uint8_t>(serial[reg] | twoWire[reg]);
    uint8_t none[3] = {0, 0, 0};
    for (const EnableLine& enable : adapter.enables) {
      Require(enable.bit.reg != PortRegister::Status);
      claim(none, enable.bit);
    }
    if (adapter.supply == SupplyKind::DataLines) {
      Require(((common[0] | none[0]) & adapter.supplyMask) == 0);
    }
    LineMapOf(adapter);
    Require(!DescribeAdapter(adapter).empty());
  } catch (const UsageError&) {
  }
  return 0;
}
