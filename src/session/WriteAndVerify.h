#pragma once
// A write, an erase or a fill from start to end, the same for every front
// end: the fast path's read of the range first (what the chip already holds
// is skipped), the write, then the read-back of the whole range and its
// comparison with what was asked. A cancel says how far the chip was changed.
#include <cstdint>
#include <string>
#include <vector>

#include "session/Cancel.h"
#include "session/ChipAccess.h"
#include "session/ChipPlan.h"
#include "session/Progress.h"

namespace lpt {

class ChipSession;

// What the range is to hold afterwards.
struct WriteRequest {
  enum class Kind { Image, Erase, Fill };
  Kind kind = Kind::Image;
  std::vector<uint8_t> bytes;  // Image: the range in chip order
  std::vector<bool> set;       // Image: the bytes it sets, one flag each; empty: every one
  uint32_t value = 0;          // Fill: the word every word gets
  bool verify = true;          // read the range back and compare
};
WriteRequest ImageRequest(std::vector<uint8_t> bytes, std::vector<bool> set = {});
WriteRequest EraseRequest();
WriteRequest FillRequest(uint32_t value);

// "write", "erase", "fill": the request's stage, and the command a person
// runs again after a cancel.
const char* VerbOf(WriteRequest::Kind kind);

struct WriteResult {
  std::vector<std::string> notes;  // "block protection cleared ..."
  uint64_t written = 0;            // bytes that went to the chip
  uint64_t skipped = 0;            // bytes the request sets that the chip held already
  // The whole range as it reads after the write, in chip order (the bytes
  // the request leaves alone too); empty without the verify.
  std::vector<uint8_t> readBack;
  Mismatch mismatch;  // the read-back against the bytes the request sets
};

// The stages progress goes through: "read" (the fast path reads the range
// first; on the reference path it is empty), the request's verb, and
// "verify" unless the request skips it. A cancel throws Cancelled whose
// left() says what the chip holds: "nothing was written; ...", "0x000-0x57F
// written, the rest holds its old content; run the write again", or
// "0x000-0x1FF written; the verify did not finish".
WriteResult WriteAndVerify(ChipSession& session, const ChipPlan& plan, const WriteRequest& request,
                           StageProgress& progress, const CancelFlag& cancel);

}  // namespace lpt
