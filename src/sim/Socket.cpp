/*
 * Keeps the last bytes written to the data and control registers and derives each socket's pins
 * from them through that socket's wiring. A write reaches a chip as a pin update, and a status
 * read asks the chips for their outputs and turns them back into register bits. Socket 1 has its
 * own members, while further gang sockets sit in others_ at index socket - 1. Both access paths
 * take the time once, record the access with it and only then advance the clock.
 */
#include "sim/Socket.h"

#include "sim/Wiring.h"

namespace lpt::sim {

Socket::Socket(Clock& clock) : clock_(clock) {
  pins_ = PinsFrom(trace_.wiring, data_, control_);
}

void Socket::SetWiring(const SocketWiring& wiring) {
  trace_.wiring = wiring;
  pins_ = PinsFrom(trace_.wiring, data_, control_);
  if (chip_) chip_->Update(pins_, clock_.NowNs());
}

void Socket::Insert(std::unique_ptr<Chip> chip) {
  chip_ = std::move(chip);
  // The chip learns the levels it sits in; it only acts on later changes.
  if (chip_) chip_->Update(pins_, clock_.NowNs());
}

// Drops the earlier gang positions together with their chips, so chips for socket 2 and up go in
// after this call. Socket 1 keeps its chip, and an empty list leaves its wiring alone.
void Socket::SetGang(const std::vector<SocketWiring>& wirings) {
  others_.clear();
  trace_.gang = wirings.size() > 1 ? wirings : std::vector<SocketWiring>{};
  if (wirings.empty()) return;
  SetWiring(wirings.front());
  for (std::size_t n = 1; n < wirings.size(); ++n) {
    others_.push_back({wirings[n], nullptr, PinsFrom(wirings[n], data_, control_)});
  }
}

void Socket::InsertAt(std::size_t socket, std::unique_ptr<Chip> chip) {
  // InsertAt and pinsAt throw std::out_of_range for a socket past the gang, whereas chipAt returns
  // nullptr.
  if (socket == 0) return Insert(std::move(chip));
  Position& position = others_.at(socket - 1);
  position.chip = std::move(chip);
  if (position.chip) position.chip->Update(position.pins, clock_.NowNs());
}

Chip* Socket::chipAt(std::size_t socket) {
  if (socket == 0) return chip();
  return socket <= others_.size() ? others_[socket - 1].chip.get() : nullptr;
}

Pins Socket::pinsAt(std::size_t socket) const {
  return socket == 0 ? pins_ : others_.at(socket - 1).pins;
}

void Socket::StreamTrace(TraceSink* sink) {
  sink_ = sink;
  if (sink_) sink_->Start(data_, control_, trace_.wiring);
}

void Socket::Record(uint8_t offset, uint8_t value, bool write, uint64_t nowNs) {
  if (sink_) sink_->Take({nowNs, offset, value, write});
  if (!trace_.enabled) return;
  // The start levels are those before the first event, which is why WriteRegister records before
  // it changes data_ or control_.
  if (trace_.events.empty()) {
    trace_.startData = data_;
    trace_.startControl = control_;
  }
  trace_.events.push_back({nowNs, offset, value, write});
}

void Socket::WriteRegister(unsigned offset, uint8_t value) {
  const uint64_t now = clock_.NowNs();
  Record(static_cast<uint8_t>(offset), value, true, now);
  // Writes to the status register (an input) and to any other offset change nothing.
  if (offset == kDataOffset) data_ = value;
  if (offset == kControlOffset) control_ = value;
  const Pins next = PinsFrom(trace_.wiring, data_, control_);
  // A write that moves none of the pins, such as a repeated value, reaches neither chip nor
  // contact.
  if (!(next == pins_)) {
    pins_ = next;
    if (chip_) chip_->Update(pins_, now);
    if (contact_) contact_->InputsChanged(now);
  }
  for (Position& position : others_) {
    const Pins pins = PinsFrom(position.wiring, data_, control_);
    if (pins == position.pins) continue;
    position.pins = pins;
    if (position.chip) position.chip->Update(pins, now);
  }
  clock_.AdvanceNs(accessCostNs_);
}

uint8_t Socket::ReadRegister(unsigned offset) {
  const uint64_t now = clock_.NowNs();
  uint8_t value = 0xFF;
  if (offset == kDataOffset) value = data_;
  if (offset == kControlOffset) value = control_;
  if (offset == kStatusOffset) {
    // A floating output (deselected, no chip, no supply) is pulled up.
    const bool live = chip_ && (pins_.vcc || !chip_->NeedsSupply());
    Drive drive = live ? chip_->Output(now) : Drive::HighZ;
    bool high = drive != Drive::Low;
    if (contact_) high = contact_->Sample(high, drive != Drive::HighZ, now);
    // An open data-out line overrides chip and contact, but a low SDA below still wins.
    if (trace_.wiring.soOpen) high = true;
    // On an open-drain SDA the host's own pull shows too.
    if (trace_.wiring.siOpenDrain && !pins_.si) high = false;
    value = StatusFor(trace_.wiring, high, pins_.sck);
    // Each socket of a gang drives its own bit; the others read their pull-ups.
    for (Position& position : others_) {
      const bool on = position.chip && (position.pins.vcc || !position.chip->NeedsSupply());
      const Drive out = on ? position.chip->Output(now) : Drive::HighZ;
      // ANDing keeps every low bit: 0xBF from one socket and 0xDF from another give 0x9F.
      value = static_cast<uint8_t>(
          value & StatusFor(position.wiring, out != Drive::Low, position.pins.sck));
    }
  }
  Record(static_cast<uint8_t>(offset), value, false, now);
  clock_.AdvanceNs(accessCostNs_);
  return value;
}

}  // namespace lpt::sim
