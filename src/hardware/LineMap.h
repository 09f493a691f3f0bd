#pragma once
// An adapter as the line layers drive it: for each programmer line its
// register bit and its inversion between register and chip pin (the port's
// and the cable's together), and the register values that hold every line
// at rest, in use and at the program's end. Built once when the adapter is
// chosen, so that a line change stays one table look-up and one write.
#include <array>
#include <cstdint>

#include "chips/Adapter.h"

namespace lpt {

struct LineMap {
  // By ProgrammerLine; a line the adapter lacks has mask 0 (changing it
  // changes no bit).
  std::array<LineWiring, kProgrammerLineCount> lines{};
  // By I2cSignal, the 24-series position's lines, each tagged with the
  // engine line it plays (EngineLineOf); mask 0 where the adapter lacks it.
  std::array<LineWiring, kI2cSignalCount> twoWire{};
  // Which positions the adapter has.
  bool serialLines = true;
  bool twoWireLines = false;
  // Every driven line at its idle level, every enable at its level in use;
  // the data register's supply bits clear.
  uint8_t restData = 0;
  uint8_t restControl = 0;
  // Every driven line and enable at its exit level, the supply off.
  uint8_t exitData = 0;
  uint8_t exitControl = 0;
  // Data register bits that supply the chip; 0 with an external supply.
  uint8_t supplyMask = 0;
  // Lines or enables on the data register: the rest writes it too (the
  // socket's data register carries only its supply and is left alone).
  bool linesOnData = false;
  // Each socket's select and data-out, socket 1 first: a gang board has
  // several, any other adapter one (the lines' own).
  uint8_t sockets = 1;
  std::array<LineWiring, kMaxGangSockets> selects{};
  std::array<LineWiring, kMaxGangSockets> dataIns{};

  constexpr const LineWiring& of(ProgrammerLine line) const {
    return lines[static_cast<std::size_t>(line)];
  }
  constexpr const LineWiring& of(I2cSignal signal) const {
    return twoWire[static_cast<std::size_t>(signal)];
  }
};

LineMap LineMapOf(const Adapter& adapter);

// The map a timed-edge engine drives the two-wire bus by: its clock line
// is SCL, its data line SDA's pull, its sample SDA's read-back, aux WP
// (EngineLineOf), and no select. Rest and exit images stay the adapter's.
constexpr LineMap TwoWirePosition(const LineMap& map) {
  LineMap position = map;
  position.sockets = 1;  // a two-wire bus is never a gang board's
  position.lines[static_cast<std::size_t>(ProgrammerLine::Select)] = {
      ProgrammerLine::Select, PortRegister::Control, 0, false};
  for (std::size_t i = 0; i < kI2cSignalCount; ++i) {
    const I2cSignal signal = static_cast<I2cSignal>(i);
    if (!PlaysEngineLine(signal)) continue;
    position.lines[static_cast<std::size_t>(EngineLineOf(signal))] = map.twoWire[i];
  }
  return position;
}

// The socket's own wiring (chips/Wiring.h), for the line layer's start:
// the same map LineMapOf gives the default adapter.
constexpr LineMap SocketLineMap() {
  LineMap map;
  for (std::size_t i = 0; i < kI2cSignalCount; ++i) {
    map.twoWire[i] = {EngineLineOf(static_cast<I2cSignal>(i)), PortRegister::Control, 0, false};
  }
  for (const LineWiring& wiring : kLineWiring) {
    map.lines[static_cast<std::size_t>(wiring.line)] = wiring;
  }
  for (const I2cSocketLine& two : kI2cSocketWiring) {
    LineWiring wiring = WiringOf(two.line);
    wiring.line = EngineLineOf(two.signal);
    map.twoWire[static_cast<std::size_t>(two.signal)] = wiring;
  }
  map.twoWireLines = true;
  map.restControl = map.exitControl = AllLinesLow(PortRegister::Control);
  map.supplyMask = kSupplyOn;
  map.selects[0] = map.of(ProgrammerLine::Select);
  map.dataIns[0] = map.of(ProgrammerLine::DataIn);
  return map;
}

}  // namespace lpt
