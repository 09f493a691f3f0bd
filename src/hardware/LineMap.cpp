/*
 * Turns an adapter profile into the table that line changes look up, together with the register
 * images for rest and exit. Programmer lines go in first, then gang sockets, two-wire signals and
 * enables, each adding its bits to the same four images. Since every step touches only its own
 * mask, bits that no line or enable claims stay 0.
 */
#include "hardware/LineMap.h"

namespace lpt {

namespace {

// Changes only the mask's bits in the image of the chosen register. Any register other than Data
// lands in the control image, so callers pass outputs only.
void Put(uint8_t& data, uint8_t& control, PortRegister reg, uint8_t mask, bool set) {
  uint8_t& image = reg == PortRegister::Data ? data : control;
  image = static_cast<uint8_t>(set ? image | mask : image & ~mask);
}

}  // namespace

LineMap LineMapOf(const Adapter& adapter) {
  LineMap map;
  for (std::size_t i = 0; i < kProgrammerLineCount; ++i) {
    const ProgrammerLine which = static_cast<ProgrammerLine>(i);
    const std::optional<AdapterLine>& line = adapter.lines[i];
    if (!line) {
      // Mask 0 makes a missing line harmless to look up, and skipping the rest keeps it out of the
      // images.
      map.lines[i] = {which, PortRegister::Control, 0, false};
      continue;
    }
    const LineWiring wiring = WiringOf(*line, which);
    map.lines[i] = wiring;
    // An input needs its wiring for sampling but has no level to drive, so it adds nothing to the
    // images.
    if (KindOf(which) != LineKind::Output) continue;
    if (wiring.reg == PortRegister::Data) map.linesOnData = true;
    Put(map.restData, map.restControl, wiring.reg, wiring.mask, BitSetFor(wiring, line->idle));
    Put(map.exitData, map.exitControl, wiring.reg, wiring.mask, BitSetFor(wiring, line->exit));
  }
  // A single-socket adapter keeps these entries, while a gang board overwrites them below with its
  // first socket's own lines.
  map.selects[0] = map.of(ProgrammerLine::Select);
  map.dataIns[0] = map.of(ProgrammerLine::DataIn);
  if (adapter.gang()) {
    map.sockets = static_cast<uint8_t>(adapter.sockets());
    for (std::size_t n = 0; n < adapter.sockets(); ++n) {
      const AdapterLine& select = adapter.gangSelects[n];
      const LineWiring wiring = WiringOf(select, ProgrammerLine::Select);
      map.selects[n] = wiring;
      map.dataIns[n] = WiringOf(adapter.gangDataOuts[n], ProgrammerLine::DataIn);
      if (wiring.reg == PortRegister::Data) map.linesOnData = true;
      Put(map.restData, map.restControl, wiring.reg, wiring.mask, BitSetFor(wiring, select.idle));
      Put(map.exitData, map.exitControl, wiring.reg, wiring.mask, BitSetFor(wiring, select.exit));
    }
  }
  map.serialLines = adapter.hasSerialLines();
  map.twoWireLines = adapter.hasTwoWireLines();
  for (std::size_t i = 0; i < kI2cSignalCount; ++i) {
    const I2cSignal which = static_cast<I2cSignal>(i);
    const std::optional<AdapterLine>& line = adapter.twoWire[i];
    if (!line) {
      map.twoWire[i] = {EngineLineOf(which), PortRegister::Control, 0, false};
      continue;
    }
    const LineWiring wiring = WiringOf(*line, which);
    map.twoWire[i] = wiring;
    if (KindOf(which) == I2cLineKind::Sensed) continue;
    // A bit both positions share is wired alike in both (the profile's
    // rule), so setting it again changes nothing.
    if (wiring.reg == PortRegister::Data) map.linesOnData = true;
    Put(map.restData, map.restControl, wiring.reg, wiring.mask, BitSetFor(wiring, line->idle));
    Put(map.exitData, map.exitControl, wiring.reg, wiring.mask, BitSetFor(wiring, line->exit));
  }
  for (const EnableLine& enable : adapter.enables) {
    if (enable.bit.reg == PortRegister::Data) map.linesOnData = true;
    const bool inverts = PortInverts(enable.bit);
    // An enable has no LineWiring, so the port's inversion is applied here. A high level on an
    // inverting bit gives true != true, which clears the bit.
    Put(map.restData, map.restControl, enable.bit.reg, enable.bit.mask, enable.level != inverts);
    Put(map.exitData, map.exitControl, enable.bit.reg, enable.bit.mask, enable.exit != inverts);
  }
  // The supply bits stay out of the images and are kept apart as a mask, so that the supply can be
  // switched separately from the lines. An external supply gives 0, whatever mask the profile
  // holds.
  map.supplyMask = adapter.supply == SupplyKind::External ? 0 : adapter.supplyMask;
  return map;
}

}  // namespace lpt
