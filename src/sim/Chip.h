#pragma once
// What a chip in the socket sees and drives: the levels of its pins.
#include <cstdint>
#include <string>
#include <vector>

namespace lpt::sim {

// Input pin levels at the chip, true = high. aux is WP on a 25xx and ORG on
// a 93xx; vcc is true only while all eight data lines are high.
struct Pins {
  bool cs = false;
  bool sck = false;
  bool si = false;
  bool aux = false;
  bool vcc = false;
  friend bool operator==(const Pins&, const Pins&) = default;
};

enum class Drive : uint8_t { Low, High, HighZ };

// What a byte left undefined by a power loss mid-cycle holds in the model:
// neither erased (0xFF) nor cleared (0x00), so a read-back tells it apart.
inline constexpr uint8_t kUndefinedByteMarker = 0xA5;

// What a chip with self-timed programming cycles tells a timing check.
struct CycleLog {
  uint64_t refused = 0;  // instructions ignored because a cycle was running
  uint64_t early = 0;    // taken after the cycle ended but before its datasheet
                         // maximum, with no ready status shown in between
  uint64_t startNs = 0;  // when the latest cycle began
  uint64_t maxNs = 0;    // its datasheet maximum
};

class Chip {
 public:
  virtual ~Chip() = default;
  virtual std::string Name() const = 0;
  // Called with the new levels whenever any input pin changes.
  virtual void Update(const Pins& pins, uint64_t nowNs) = 0;
  // The data-out pin now (the level may depend on time: a write cycle ends).
  virtual Drive Output(uint64_t nowNs) = 0;
  // Whether the output works only while the chip is supplied (a wire does
  // without).
  virtual bool NeedsSupply() const { return true; }
  // The memory array, as the image file holds it. For 93xx parts word i of
  // the x16 organisation is bytes 2i (low) and 2i+1 (high); byte a of the
  // x8 organisation is byte a.
  virtual std::vector<uint8_t>& Memory() = 0;
  // Bytes left undefined by a power loss during a write cycle.
  virtual std::vector<uint32_t> UndefinedBytes() const { return {}; }
  // The account of its programming cycles, at one address for the chip's
  // life; nullptr for a chip without any.
  virtual const CycleLog* Cycles() const { return nullptr; }
};

}  // namespace lpt::sim
