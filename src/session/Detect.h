#pragma once
// What the socket holds, told from reads alone: whether a chip answers and
// of which family, its address width and its size, and how sure each is.
// The size comes from where the memory repeats (a read past the end wraps
// to 0); where the content cannot tell (an erased chip repeats everywhere)
// the sizes that remain are given. Asked to, a marker written at a
// boundary and restored settles what the reads left open.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "chips/Catalogue.h"
#include "session/Cancel.h"
#include "session/ChipProbes.h"
#include "session/MarkerProbe.h"

namespace lpt {

enum class SocketState {
  Chip,            // a 25xx or 93xx answers as one
  NothingAnswers,  // data-out reads high throughout: no chip, no supply, or held high
  HeldLow,         // data-out reads low throughout
  Unrecognised,    // data-out moves, but not as a chip of either family
};

enum class Certainty {
  Certain,    // the reads (or the marker) allow nothing else
  Likely,     // the content repeats where the smallest fitting part would wrap;
              // a larger part holding the same data twice would read alike
  Undecided,  // several parts fit; the list says which
};

struct Detection {
  SocketState state = SocketState::NothingAnswers;
  std::optional<ChipFamily> family;
  SpiStatusProbe status;  // always taken: it is the first look
  // 25xx: 1 or 2 address bytes; empty where the reads could not tell.
  std::optional<int> spiAddressBytes;
  // 93xx: the address bits before the dummy 0 with ORG high and with ORG low.
  std::optional<int> bitsOrgHigh;
  std::optional<int> bitsOrgLow;
  // Sizes in bytes that fit, ascending, and how sure the smallest is.
  std::vector<uint32_t> sizes;
  Certainty certainty = Certainty::Undecided;
  // Every catalogue part that fits what was seen, in catalogue order; the
  // part named when the certainty is Certain or Likely.
  std::vector<ChipInfo> candidates;
  std::optional<ChipInfo> part;
  // 93xx: where part is an A or B part, the part with an ORG pin that reads
  // alike with the pin tied (no read tells them apart; either works).
  std::optional<ChipInfo> orgTied;
  // Each marker written; where one stopped (the port failed, or the chip
  // stayed busy) it is the last, and detection went no further.
  std::vector<MarkerProbe> probes;
  // One line per finding, for a person.
  std::vector<std::string> findings;
};

struct DetectRequest {
  // Settle an undecided width or size by writing one marker at a boundary,
  // reading its possible alias and restoring the old value.
  bool writeProbe = false;
};

// On a powered socket with no part chosen (a ChipSession without a plan).
// Throws Cancelled between steps once cancel is raised. A port failure
// with a marker written is not thrown: the probe tells what it left, and
// nothing more reaches the port.
Detection DetectChip(const DetectRequest& request, const CancelFlag& cancel);

// "chip", "nothing-answers", "stuck-low", "unrecognised".
const char* SocketStateText(SocketState state);
// "certain", "likely", "undecided".
const char* CertaintyText(Certainty certainty);

}  // namespace lpt
