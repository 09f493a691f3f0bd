/*
 * Builds a socket's wiring, from register bits to chip pins, out of an adapter's profile. The
 * PinOf overloads look up one line each, by programmer line or by two-wire signal, and the wiring
 * functions gather the results into a SocketWiring. A gang board starts from the common wiring and
 * replaces select and data-out for each socket.
 */
#include "sim/Wiring.h"

#include "chips/Adapter.h"

namespace lpt::sim {

namespace {

LineWiring PinOf(const Adapter& adapter, ProgrammerLine line) {
  const std::optional<AdapterLine>& wired = adapter.line(line);
  // Mask 0 marks the pin as not wired; PinLevel then returns high without looking at the register
  // named here.
  if (!wired) return {line, PortRegister::Control, 0, false};
  return WiringOf(*wired, line);
}

LineWiring PinOf(const Adapter& adapter, I2cSignal signal) {
  const std::optional<AdapterLine>& wired = adapter.line(signal);
  if (!wired) return {EngineLineOf(signal), PortRegister::Control, 0, false};
  return WiringOf(*wired, signal);
}

}  // namespace

SocketWiring SocketWiringOf(const Adapter& adapter) {
  SocketWiring wiring;
  wiring.cs = PinOf(adapter, ProgrammerLine::Select);
  wiring.sck = PinOf(adapter, ProgrammerLine::Clock);
  wiring.si = PinOf(adapter, ProgrammerLine::DataOut);
  wiring.aux = PinOf(adapter, ProgrammerLine::Aux);
  wiring.so = PinOf(adapter, ProgrammerLine::DataIn);
  // With mask 0, PinsFrom compares 0 with 0 whatever the data register holds, so an externally
  // supplied chip counts as powered throughout.
  wiring.supplyMask = adapter.supply == SupplyKind::External ? 0 : adapter.supplyMask;
  return wiring;
}

SocketWiring TwoWireWiringOf(const Adapter& adapter) {
  SocketWiring wiring;
  wiring.cs = {ProgrammerLine::Select, PortRegister::Control, 0, false};
  wiring.sck = PinOf(adapter, I2cSignal::Scl);
  wiring.si = PinOf(adapter, I2cSignal::SdaPull);
  wiring.so = PinOf(adapter, I2cSignal::SdaSense);
  wiring.aux = PinOf(adapter, I2cSignal::Wp);
  wiring.sckSense = PinOf(adapter, I2cSignal::SclSense);
  wiring.supplyMask = adapter.supply == SupplyKind::External ? 0 : adapter.supplyMask;
  wiring.twoWire = true;
  wiring.siOpenDrain = KindOf(I2cSignal::SdaPull) == I2cLineKind::OpenDrain;
  wiring.auxUnwiredHigh = false;
  return wiring;
}

std::vector<SocketWiring> SocketWiringsOf(const Adapter& adapter) {
  const SocketWiring first = SocketWiringOf(adapter);
  if (!adapter.gang()) return {first};
  std::vector<SocketWiring> wirings;
  // Both gang lists are indexed by socket, so each needs at least sockets() entries.
  for (std::size_t n = 0; n < adapter.sockets(); ++n) {
    SocketWiring wiring = first;
    wiring.cs = WiringOf(adapter.gangSelects[n], ProgrammerLine::Select);
    wiring.so = WiringOf(adapter.gangDataOuts[n], ProgrammerLine::DataIn);
    wirings.push_back(wiring);
  }
  return wirings;
}

}  // namespace lpt::sim
