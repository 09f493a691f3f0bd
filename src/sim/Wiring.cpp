#include "sim/Wiring.h"

#include "chips/Adapter.h"

namespace lpt::sim {

namespace {

LineWiring PinOf(const Adapter& adapter, ProgrammerLine line) {
  const std::optional<AdapterLine>& wired = adapter.line(line);
  if (!wired) return {line, PortRegister::Control, 0, false};
  return WiringOf(*wired, line);
}

}  // namespace

SocketWiring SocketWiringOf(const Adapter& adapter) {
  SocketWiring wiring;
  wiring.cs = PinOf(adapter, ProgrammerLine::Select);
  wiring.sck = PinOf(adapter, ProgrammerLine::Clock);
  wiring.si = PinOf(adapter, ProgrammerLine::DataOut);
  wiring.aux = PinOf(adapter, ProgrammerLine::Aux);
  wiring.so = PinOf(adapter, ProgrammerLine::DataIn);
  wiring.supplyMask = adapter.supply == SupplyKind::External ? 0 : adapter.supplyMask;
  return wiring;
}

std::vector<SocketWiring> SocketWiringsOf(const Adapter& adapter) {
  const SocketWiring first = SocketWiringOf(adapter);
  if (!adapter.gang()) return {first};
  std::vector<SocketWiring> wirings;
  for (std::size_t n = 0; n < adapter.sockets(); ++n) {
    SocketWiring wiring = first;
    wiring.cs = WiringOf(adapter.gangSelects[n], ProgrammerLine::Select);
    wiring.so = WiringOf(adapter.gangDataOuts[n], ProgrammerLine::DataIn);
    wirings.push_back(wiring);
  }
  return wirings;
}

}  // namespace lpt::sim
