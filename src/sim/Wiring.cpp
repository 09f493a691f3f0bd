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

}  // namespace lpt::sim
