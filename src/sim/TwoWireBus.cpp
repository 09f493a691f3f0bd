/*
 * Rebuilds the bus levels from register accesses, one stretch between SCL falls at a time. Take
 * holds the accesses back and notes any read that shows the chip pulling SDA; Flush replays them
 * from the registers at the stretch's start, with that one pull applied to all.
 */
#include "sim/TwoWireBus.h"

#include "sim/Wiring.h"

namespace lpt::sim {

namespace {

BusLevels LevelsOf(uint64_t ns, const Pins& pins, bool chipPulls) {
  return {ns, pins.sck, pins.si && !(pins.vcc && chipPulls), pins.aux, pins.vcc};
}

}  // namespace

TwoWireWalk::TwoWireWalk(const SocketWiring& wiring, uint8_t data, uint8_t control, Emit emit)
    : wiring_(wiring),
      emit_(std::move(emit)),
      data_(data),
      control_(control),
      stretchData_(data),
      stretchControl_(control) {}

BusLevels TwoWireWalk::start() const {
  return LevelsOf(0, PinsFrom(wiring_, stretchData_, stretchControl_), false);
}

void TwoWireWalk::Take(const TraceEvent& event) {
  const Pins before = PinsFrom(wiring_, data_, control_);
  if (event.write) {
    if (event.offset == kDataOffset) data_ = event.value;
    if (event.offset == kControlOffset) control_ = event.value;
    // The falling write itself is queued after the flush, so it opens the next stretch.
    const Pins after = PinsFrom(wiring_, data_, control_);
    // A fall ends the stretch before it: the chip may move SDA from here on.
    if (before.sck && !after.sck) Flush();
  } else if (event.offset == kStatusOffset && before.si && !SoLevelFrom(wiring_, event.value)) {
    // While the host holds SDA low, a low reading says nothing about the chip.
    chipPulls_ = true;
  }
  stretch_.push_back(event);
}

void TwoWireWalk::Flush() {
  uint8_t data = stretchData_, control = stretchControl_;
  for (const TraceEvent& event : stretch_) {
    if (event.write) {
      if (event.offset == kDataOffset) data = event.value;
      if (event.offset == kControlOffset) control = event.value;
    }
    emit_(event, LevelsOf(event.ns, PinsFrom(wiring_, data, control), chipPulls_));
  }
  stretch_.clear();
  // Taken from the replay, not from data_ and control_, which already include the falling write
  // when Take calls this.
  stretchData_ = data;
  stretchControl_ = control;
  chipPulls_ = false;
}

std::vector<BusLevels> TwoWireLevels(const Trace& trace) {
  std::vector<BusLevels> levels;
  TwoWireWalk walk(
      trace.wiring, trace.startData, trace.startControl,
      [&levels](const TraceEvent&, const BusLevels& after) { levels.push_back(after); });
  levels.push_back(walk.start());
  for (const TraceEvent& event : trace.events) walk.Take(event);
  // Without this the accesses since the last fall would be missing.
  walk.Flush();
  return levels;
}

}  // namespace lpt::sim
