#include "sim/TwoWireBus.h"

#include "sim/Wiring.h"

namespace lpt::sim {

std::vector<BusLevels> TwoWireLevels(const Trace& trace) {
  // First pass: the chip's pull in each stretch between two SCL falls, from
  // the status reads taken in it while the host let SDA go.
  std::vector<bool> chipPulls{false};
  {
    uint8_t data = trace.startData, control = trace.startControl;
    Pins pins = PinsFrom(data, control);
    for (const TraceEvent& event : trace.events) {
      if (!event.write) {
        if (event.offset == kStatusOffset && pins.si && !SoLevelFrom(event.value)) {
          chipPulls.back() = true;
        }
        continue;
      }
      if (event.offset == kDataOffset) data = event.value;
      if (event.offset == kControlOffset) control = event.value;
      const Pins next = PinsFrom(data, control);
      if (pins.sck && !next.sck) chipPulls.push_back(false);
      pins = next;
    }
  }
  // Second pass: the levels, the chip's pull as found for each stretch.
  std::vector<BusLevels> levels;
  uint8_t data = trace.startData, control = trace.startControl;
  Pins pins = PinsFrom(data, control);
  size_t stretch = 0;
  auto levelsOf = [&](uint64_t ns) {
    return BusLevels{ns, pins.sck, pins.si && !(pins.vcc && chipPulls[stretch]), pins.aux,
                     pins.vcc};
  };
  levels.push_back(levelsOf(0));
  for (const TraceEvent& event : trace.events) {
    if (event.write) {
      if (event.offset == kDataOffset) data = event.value;
      if (event.offset == kControlOffset) control = event.value;
      const Pins next = PinsFrom(data, control);
      if (pins.sck && !next.sck) ++stretch;
      pins = next;
    }
    levels.push_back(levelsOf(event.ns));
  }
  return levels;
}

}  // namespace lpt::sim
