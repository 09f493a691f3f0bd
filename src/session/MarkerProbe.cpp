/*
 * Changes one cell of a chip, looks at what happened and puts the old value back, then words the
 * result for a person. WriteMarker fills a MarkerProbe step by step, narrowing the list of cells
 * that may have changed as reads succeed; the text functions work from that record and touch no
 * chip. Reads and writes go through the callbacks in MarkerCells, so the same steps serve byte and
 * word memories.
 */
#include "session/MarkerProbe.h"

#include "hardware/PortBackend.h"
#include "support/TextParse.h"

namespace lpt {

namespace {

// The mask sets the width: two digits for 0xFF, four for 0xFFFF.
std::string ValueText(uint32_t value, uint32_t mask) {
  return HexText(value, mask > 0xFF ? 4 : 2);
}

std::string CellText(uint32_t at, const MarkerCells& cells) {
  return cells.unit + AddressHex(at);
}

// The cells that may have changed, the one written first.
std::string ChangedCellsText(const MarkerProbe& probe, const MarkerCells& cells) {
  // A lone cell other than the written address comes from the look at 0: with a marker sent to
  // 0x2000 and seen at 0, the list is just 0. An empty list falls back to the written address.
  const std::vector<uint32_t>& changed = probe.changed;
  if (changed.size() == 1 && changed[0] != probe.address) {
    return CellText(changed[0], cells) + " (the marker written at " +
           CellText(probe.address, cells) + " landed there: the memory wraps)";
  }
  std::string text = CellText(changed.empty() ? probe.address : changed[0], cells);
  for (size_t i = 1; i < changed.size(); ++i) {
    text += " (or " + CellText(changed[i], cells) +
            (changed[i] == 0 ? ", where the memory wraps there)" : ")");
  }
  return text;
}

}  // namespace

std::string AddressHex(uint32_t value) {
  return HexText(value, value > 0xFFF ? 4 : 3);
}

MarkerProbe WriteMarker(const MarkerCells& cells, const MarkerRequest& request) {
  MarkerProbe probe;
  const uint32_t at = request.at;
  probe.address = at;
  // Nothing is written before the old value is known: a port failure here
  // leaves the chip as it was, and is the caller's.
  probe.original = cells.read(at);
  // Flipping every bit under the mask gives a value that must differ from the old one, 0xA5
  // becoming 0x5A, so a write that was refused cannot read back as the marker.
  probe.marker = probe.original ^ cells.mask;
  probe.changed = request.reaches.empty() ? std::vector<uint32_t>{at} : request.reaches;
  try {
    if (!cells.write(at, probe.marker)) {
      probe.stopped = ProbeStop::ChipBusy;
    } else {
      const uint32_t now = cells.read(at);
      probe.took = now == probe.marker;
      if (probe.took && request.lookAtZero) {
        probe.aliased = cells.read(0) == probe.marker;
        // From here one cell is left in doubt instead of all that the request named, so a later
        // stop reports only the cell to mend.
        probe.changed = {probe.aliased ? 0 : at};
      }
      if (probe.took && request.whileMarked) request.whileMarked();
      // A cell that still reads its old value is not written again. Any other value, even one that
      // is neither old nor marker, gets the old value written back.
      if (now != probe.original && !cells.write(at, probe.original)) {
        probe.stopped = ProbeStop::ChipBusy;
      } else {
        // Success is judged by a fresh read, not by the write having ended.
        probe.restored = cells.read(at) == probe.original;
      }
    }
  } catch (const PortFault& fault) {
    // Covers the marker's write and all that follows, whileMarked included. Findings made before
    // the failure are kept, and restored is still false, so the text below is made.
    probe.stopped = ProbeStop::PortFailed;
    probe.fault = fault.what();
  }
  if (probe.restored) {
    probe.changed.clear();
  } else {
    probe.left = MarkerLeftText(probe, cells);
  }
  return probe;
}

std::string MarkerLeftText(const MarkerProbe& probe, const MarkerCells& cells) {
  const std::string original = ValueText(probe.original, cells.mask);
  const std::string marker = ValueText(probe.marker, cells.mask);
  const std::string where = ChangedCellsText(probe, cells);
  if (probe.stopped == ProbeStop::ChipBusy) {
    return where + " may hold " + marker + ", " + original +
           " or a write cut short: its state is unknown; its old value was " + original;
  }
  return where + " may hold " + marker + " where " + original + " was: write " + original +
         " back there";
}

std::string MarkerText(const MarkerProbe& probe, const MarkerCells& cells) {
  std::string text = "write probe: wrote " + ValueText(probe.marker, cells.mask) + " at " +
                     CellText(probe.address, cells) + " where " +
                     ValueText(probe.original, cells.mask) + " was";
  // The stops are dealt with first because a probe cut short may have took still false merely for
  // want of a read, which must not be told as a refused write.
  switch (probe.stopped) {
    case ProbeStop::PortFailed:
      return text + ", and then the port failed (" + probe.fault +
             "); nothing more reached the chip: " + MarkerLeftText(probe, cells);
    case ProbeStop::ChipBusy:
      return text +
             ", and the chip still showed busy when the wait for its write cycle ran out; "
             "nothing more was sent to it: " +
             MarkerLeftText(probe, cells);
    case ProbeStop::None:
      break;
  }
  if (!probe.took) {
    text +=
        ", and it did not read back (the chip refused the write: block protection, or a "
        "faulty chip)";
  } else if (probe.aliased) {
    text += ", and it showed at 0 too (the memory wraps there)";
  } else {
    text += ", and 0 kept its own content (the memory goes on past it)";
  }
  return text + (probe.restored
                     ? "; the old value was restored"
                     : "; restoring the old value FAILED: " + MarkerLeftText(probe, cells));
}

}  // namespace lpt
