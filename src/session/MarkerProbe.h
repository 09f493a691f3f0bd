#pragma once
// The one place the program writes a byte it does not own: a marker (the
// old value with every bit flipped) written into the chip, looked for where
// the memory would wrap, and the old value written back at once. detect
// uses it to settle an open size, the check before a write to find a chip
// smaller than the part chosen. A port that stops answering or a chip whose
// write cycle never ends stops the probe where it is, sends nothing more,
// and leaves in the probe which cells may hold what instead of their old
// value, so that the person can put it back.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace lpt {

enum class ProbeStop {
  None,
  PortFailed,  // the port stopped answering with the marker sent
  ChipBusy,    // a write cycle had not ended when the wait for it ran out
};

struct MarkerProbe {
  uint32_t address = 0;  // in the chip's units: bytes (25xx), words or bytes by organisation (93xx)
  uint32_t original = 0;
  uint32_t marker = 0;
  bool took = false;      // the marker read back where it was written
  bool aliased = false;   // it showed at address 0 as well: the memory wraps at address
  bool restored = false;  // the old value read back at the end
  ProbeStop stopped = ProbeStop::None;
  // Where restored is false: the cells that may hold the marker (or a
  // write cut short) in place of original, the one written first.
  std::vector<uint32_t> changed;
  std::string fault;  // the port's own words, where it failed
  std::string left;   // where restored is false, MarkerLeftText
};

// The memory as the probe sees it, one cell (a byte, or a 93xx word) at a
// time.
struct MarkerCells {
  uint32_t mask;  // 0xFF or 0xFFFF
  std::function<uint32_t(uint32_t at)> read;
  // Returns after the write cycle; false when the chip still showed busy
  // once the wait for it ran out (then nothing more goes to it).
  std::function<bool(uint32_t at, uint32_t value)> write;
  std::string unit;  // "" (25xx bytes), "byte ", "word "
};

struct MarkerRequest {
  uint32_t at = 0;
  // The cells a write at `at` can reach: itself, and 0 where the memory
  // may wrap there; narrowed once the reads tell.
  std::vector<uint32_t> reaches;
  // Look for the marker at 0 as well (the memory wraps at `at`).
  bool lookAtZero = true;
  // Runs with the marker in place, after the looks, before the restore:
  // further reads while it is there.
  std::function<void()> whileMarked;
};

// Never throws PortFault once the marker is on its way: the probe says
// where it stopped. A port failure while the old value is read, before
// anything is written, is thrown as it is.
MarkerProbe WriteMarker(const MarkerCells& cells, const MarkerRequest& request);

// An address in three hex digits, four above 0xFFF: "0x0FF", "0x2000".
std::string AddressHex(uint32_t value);

// What a stopped probe leaves, for a person: "0x2000 (or 0x0000, where the
// memory wraps there) may hold 0x00 where 0xFF was: write 0xFF back there".
std::string MarkerLeftText(const MarkerProbe& probe, const MarkerCells& cells);
// The probe's first line, whatever its outcome.
std::string MarkerText(const MarkerProbe& probe, const MarkerCells& cells);

}  // namespace lpt
