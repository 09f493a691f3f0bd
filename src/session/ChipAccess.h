#pragma once
// Whole-range chip operations on the powered socket, built on the line layer
// and the two instruction sets (hard for 25xx, lib93 for 93xx). The loops
// report their progress and stop between chunks (Cancelled) once the cancel
// flag is up.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "session/BitDifferences.h"
#include "session/Cancel.h"
#include "session/ChipPlan.h"
#include "session/Progress.h"

namespace lpt {

// The socket does not answer as the chosen part (the session's check before
// a command, CheckChipAnswers), or a chip never finished its programming
// cycle. Exit code 5.
class ChipNotAnswering : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ChipSession;

// The plan's range, in chip order (16-bit words low byte first).
std::vector<uint8_t> ReadChip(const ChipPlan& plan, Progress& progress, const CancelFlag& cancel);
// The 93xx writes throw ChipNotAnswering after a programming cycle that
// never showed ready. bytes: the plan's range in chip order.
void WriteChip(const ChipPlan& plan, const std::vector<uint8_t>& bytes, Progress& progress,
               const CancelFlag& cancel);
// 93xx: ERAL. 25xx: every byte written with 0xFF.
void EraseChip(const ChipPlan& plan, Progress& progress, const CancelFlag& cancel);
// 93xx: ERAL, then WRAL of value. 25xx: every byte written with value.
void FillChip(const ChipPlan& plan, uint32_t value, Progress& progress, const CancelFlag& cancel);
// 25xx only.
uint8_t ReadStatusRegister();

// The image a fill leaves in chip order.
std::vector<uint8_t> FilledImage(const ChipPlan& plan, uint32_t value);

// One byte that read back other than it should: its chip address (the
// plan's offset included), the byte expected and the byte read.
struct ByteMismatch {
  uint32_t address = 0;
  uint8_t expected = 0;
  uint8_t got = 0;

  bool operator==(const ByteMismatch&) const = default;
};
struct Mismatch {
  uint32_t compared = 0;            // bytes compared
  std::vector<ByteMismatch> bytes;  // every one that differs, by address
  BitDifferences bits;              // over every compared byte

  uint32_t count() const { return static_cast<uint32_t>(bytes.size()); }
};
// only: the bytes to compare, one flag per byte; empty compares them all.
Mismatch Compare(const ChipPlan& plan, const std::vector<uint8_t>& expected,
                 const std::vector<uint8_t>& actual, const std::vector<bool>& only = {});
// Reads the range back and compares it with expected.
Mismatch VerifyChip(const ChipPlan& plan, const std::vector<uint8_t>& expected, Progress& progress,
                    const CancelFlag& cancel);
// "verify failed: 3 of 512 bytes differ; first at 0x010: expected 0x5A, read 0xFF;
// bit 5 random: wrong in 3 bytes (1 read 1, 2 read 0)"; for a mismatch of at least one byte.
std::string MismatchText(const ChipPlan& plan, const Mismatch& mismatch);

// What no chip in the socket looks like, on either path: a 25xx status that
// does not read idle with the write-enable latch set right after WREN, and
// a 93xx that shows ready at once after its first programming instruction.
bool SpiAnswersWriteEnable(uint8_t status);
ChipNotAnswering SpiNotAnswering(const ChipPlan& plan, uint8_t status);
ChipNotAnswering MicrowireReadyAtOnce(const ChipPlan& plan, const std::string& what);

// The operations on the session's path (AccessProfile): the ones above on
// the reference path, the fast path's otherwise.
std::vector<uint8_t> ReadChip(ChipSession& session, const ChipPlan& plan, Progress& progress,
                              const CancelFlag& cancel);
Mismatch VerifyChip(ChipSession& session, const ChipPlan& plan,
                    const std::vector<uint8_t>& expected, Progress& progress,
                    const CancelFlag& cancel);
// 25xx only.
uint8_t ReadStatusRegister(ChipSession& session);

// A part of the range that one write covers: bytes from start on.
struct WritePiece {
  uint32_t start = 0;  // from the plan's offset
  uint32_t length = 0;
};

// What a write, an erase or a fill is to do, worked out before the first
// byte goes to the chip, so that a front end knows how much that is.
struct WriteJob {
  enum class Kind {
    Image,     // the pieces, from bytes
    EraseAll,  // 93xx ERAL (the reference path: every 25xx byte 0xFF too)
    FillAll,   // 93xx ERAL, then WRAL of value (the reference path: every 25xx byte too)
  };
  Kind kind = Kind::Image;
  ChipPlan plan;
  std::vector<uint8_t> bytes;  // the range as it is to end, in chip order
  std::vector<bool> set;       // the bytes the job sets; empty: every one
  uint32_t value = 0;          // FillAll
  // Image: what goes to the chip, in order. The reference path writes each
  // run of set bytes; the fast path each page piece (25xx) or word (93xx)
  // whose bytes the chip does not already hold.
  std::vector<WritePiece> pieces;
  uint64_t bytesToWrite = 0;
  uint64_t bytesUnchanged = 0;  // set bytes the chip already held: skipped
  // The fast path: the whole range as it read before the job, where it was
  // read whole (not with writeAll; not where a 25xx piece that differs was
  // left unread past its first differing byte, or a sparse image's gaps).
  std::optional<std::vector<uint8_t>> before;
  // The fast path: every byte read before the job was 0xFF, as an erased
  // chip and an empty socket read alike.
  bool readErased = false;
};

// What a job did besides its bytes, for the person: "block protection
// cleared ...".
struct WriteOutcome {
  std::vector<std::string> notes;
};

// The fast path reads the range first (reading advances), unless the
// profile writes everything; the reference path touches nothing here.
// bytes: the range in chip order; set as in WriteJob.
WriteJob PrepareWrite(ChipSession& session, const ChipPlan& plan, std::vector<uint8_t> bytes,
                      std::vector<bool> set, Progress& reading, const CancelFlag& cancel);
WriteJob PrepareErase(ChipSession& session, const ChipPlan& plan, Progress& reading,
                      const CancelFlag& cancel);
WriteJob PrepareFill(ChipSession& session, const ChipPlan& plan, uint32_t value, Progress& reading,
                     const CancelFlag& cancel);
// progress advances by the bytes written, bytesToWrite in all.
WriteOutcome RunWrite(ChipSession& session, const WriteJob& job, Progress& progress,
                      const CancelFlag& cancel);
// The range after the job, for the verify: read back; on the fast path,
// where nothing was written, the first read stands for it.
std::vector<uint8_t> ReadBack(ChipSession& session, const WriteJob& job, Progress& progress,
                              const CancelFlag& cancel);

}  // namespace lpt
