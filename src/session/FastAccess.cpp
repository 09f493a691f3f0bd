#include "session/FastAccess.h"

#include <algorithm>

#include "protocols/I2cEeprom.h"
#include "support/RunErrors.h"
#include "support/TextParse.h"

namespace lpt {

namespace {

// One READ instruction covers the whole range; the progress moves and a
// cancel acts between these chunks (about 6 ms of a 25xx at 1 us per
// access), the chip staying selected in between.
constexpr uint32_t kReadChunkBytes = 256;
// About 80 ms of a 24xx in standard mode at 1 us per access; the address
// that opens each chunk adds 4 bytes to its 1024.
constexpr uint32_t kI2cReadChunkBytes = 1024;
constexpr uint8_t kNoBlockProtection = 0x00;
constexpr const char* kNoDummyBit =
    " sent no 0 before its read data (the data-out line stays high); check that the chip sits in "
    "the socket, the right way round, and that the socket has power";

bool Sets(const WriteJob& job, uint32_t at) {
  return job.set.empty() || job.set[at];
}

bool Differs(const WriteJob& job, const std::vector<uint8_t>& before, uint32_t start,
             uint32_t length) {
  return !std::equal(job.bytes.begin() + start, job.bytes.begin() + start + length,
                     before.begin() + start);
}

void Count(WriteJob& job, WritePiece piece, bool write) {
  if (write) {
    job.pieces.push_back(piece);
    job.bytesToWrite += piece.length;
  } else {
    job.bytesUnchanged += piece.length;
  }
}

std::vector<WritePiece> PagePieces(const WriteJob& job, uint32_t pageBytes) {
  return PagePieces(job.plan, job.set, pageBytes);
}

// 25xx: reads each piece until its first byte that differs; the rest of
// that piece is written anyway, so the READ ends there and starts again at
// the next piece (a new instruction costs a few address bytes, the rest of
// a large page many more). Pieces that follow each other and match share
// one READ.
void SpiReadFirst(FastSpi& spi, WriteJob& job, const std::vector<WritePiece>& pieces,
                  Progress& reading, const CancelFlag& cancel) {
  std::vector<uint8_t> before(job.plan.length);
  bool open = false, erased = true;
  // The range is known whole when the pieces cover it and every byte was read.
  bool whole = true;
  uint32_t next = 0;  // where the open READ stands, from the plan's offset
  for (const WritePiece& piece : pieces) {
    cancel.StopIfRaised();
    whole = whole && piece.start == next;
    if (open && next != piece.start) {
      spi.EndRead();
      open = false;
    }
    if (!open) spi.BeginRead(job.plan.offset + piece.start);
    open = true;
    next = piece.start;
    const uint32_t end = piece.start + piece.length;
    bool differs = false;
    while (next < end && !differs) {
      spi.ReadBytes(&before[next], 1);
      erased = erased && before[next] == kErasedByte;
      differs = before[next] != job.bytes[next];
      ++next;
    }
    if (next < end) {
      spi.EndRead();
      open = false;
      whole = false;
    }
    Count(job, piece, differs);
    reading.Advance(piece.length);
  }
  if (open) spi.EndRead();
  if (whole && next == job.plan.length) job.before = std::move(before);
  job.readErased = erased;
}

// 93xx: each word the job sets (an x16 image sets both bytes or neither),
// against the whole range read first.
void MicrowirePieces(WriteJob& job, bool writeAll) {
  const uint32_t step = job.plan.bytesPerWord();
  for (uint32_t at = 0; at < job.plan.length; at += step) {
    if (Sets(job, at)) {
      Count(job, {at, step}, writeAll || Differs(job, *job.before, at, step));
    }
  }
}

std::vector<uint8_t> ReadRange(FastChip& chip, const ChipPlan& plan, Progress& progress,
                               const CancelFlag& cancel, bool* dummyBitSeen) {
  if (FastI2c* i2c = chip.i2c())
    return ReadI2cRange(*i2c, plan, kI2cReadChunkBytes, progress, cancel);
  std::vector<uint8_t> bytes(plan.length);
  const uint32_t step = plan.bytesPerWord();
  cancel.StopIfRaised();
  if (FastSpi* spi = chip.spi()) {
    spi->BeginRead(plan.offset);
  } else {
    const bool dummy = chip.microwire()->BeginRead(plan.offset / step);
    if (dummyBitSeen != nullptr) *dummyBitSeen = dummy;
  }
  for (uint32_t done = 0; done < plan.length;) {
    cancel.StopIfRaised();
    const uint32_t count = std::min(kReadChunkBytes, plan.length - done);
    if (FastSpi* spi = chip.spi()) {
      spi->ReadBytes(bytes.data() + done, count);
    } else {
      chip.microwire()->ReadWords(bytes.data() + done, count / step);
    }
    done += count;
    progress.Advance(count);
  }
  if (FastSpi* spi = chip.spi()) {
    spi->EndRead();
  } else {
    chip.microwire()->EndRead();
  }
  return bytes;
}

std::string RangeText(const ProtectedRange& range) {
  return HexText(range.first, 3) + "-" + HexText(range.first + range.count - 1, 3);
}

bool Overlaps(const WriteJob& job, const ProtectedRange& range) {
  for (const WritePiece& piece : job.pieces) {
    const uint32_t first = job.plan.offset + piece.start, last = first + piece.length - 1;
    if (first < range.first + range.count && last >= range.first) return true;
  }
  return false;
}

WriteOutcome RunSpi(FastSpi& spi, const WriteJob& job, Progress& progress,
                    const CancelFlag& cancel) {
  WriteOutcome outcome;
  // An empty socket reads as an erased chip: where nothing is to be written
  // the chip is asked only when the range read as erased.
  const bool readErased =
      job.before && std::all_of(job.before->begin(), job.before->end(),
                                [](uint8_t byte) { return byte == kErasedByte; });
  if (job.pieces.empty() && !readErased) return outcome;
  spi.ReleaseWriteProtect(true);
  spi.WriteEnable();
  const uint8_t status = spi.ReadStatus();
  if (!SpiAnswersWriteEnable(status)) throw SpiNotAnswering(job.plan, status);
  if (!job.pieces.empty()) {
    const ProtectedRange range = ProtectedBy(status, job.plan.chip.sizeBytes);
    // Block protection is non-volatile: cleared only where a write lands in
    // it, since the chip would drop those bytes silently.
    if (range.count > 0 && Overlaps(job, range)) {
      spi.WriteStatus(kNoBlockProtection, job.plan.offset + job.pieces.front().start);
      outcome.notes.push_back("block protection cleared: it covered " + RangeText(range) + " of " +
                              ChipLabel(job.plan));
    }
  }
  for (const WritePiece& piece : job.pieces) {
    cancel.StopIfRaised();
    spi.WritePage(job.plan.offset + piece.start, job.bytes.data() + piece.start, piece.length);
    progress.Advance(piece.length);
  }
  spi.WriteDisable();
  spi.ReleaseWriteProtect(false);
  return outcome;
}

// 24xx: as SpiReadFirst, each piece read until its first byte that
// differs, the chip NACKed there (the rest of the piece is written anyway);
// a read goes on into the next piece where it follows and the byte matched.
void I2cReadFirst(FastI2c& bus, WriteJob& job, const std::vector<WritePiece>& pieces,
                  Progress& reading, const CancelFlag& cancel) {
  const I2cPart part = I2cPartOf(job.plan.chip);
  std::vector<uint8_t> before(job.plan.length);
  bool erased = true, whole = true;
  uint32_t lastEnd = 0;  // where the piece before ended
  size_t p = 0;
  while (p < pieces.size()) {
    cancel.StopIfRaised();
    uint32_t at = pieces[p].start;
    AnsweringOrNot([&] { I2cBeginRead(bus, part, job.plan.offset + at); });
    for (bool more = true; more;) {
      const WritePiece& piece = pieces[p];
      const uint32_t end = piece.start + piece.length;
      before[at] = bus.ReceiveBits();
      erased = erased && before[at] == kErasedByte;
      const bool differs = before[at] != job.bytes[at];
      ++at;
      const bool pieceDone = differs || at == end;
      if (pieceDone) {
        Count(job, piece, differs);
        reading.Advance(piece.length);
        whole = whole && piece.start == lastEnd && at == end;
        lastEnd = end;
        ++p;
      }
      more = !pieceDone || (p < pieces.size() && pieces[p].start == at);
      bus.Acknowledge(more);
    }
    bus.Stop();
  }
  if (whole && lastEnd == job.plan.length) job.before = std::move(before);
  job.readErased = erased;
}

// 24xx: WP low for the writes and high again after them. A chip that never
// acknowledged anything the check before the command has refused already.
void RunI2c(FastI2c& bus, const WriteJob& job, Progress& progress, const CancelFlag& cancel) {
  if (job.pieces.empty()) return;
  const I2cPart part = I2cPartOf(job.plan.chip);
  bus.SetWriteProtect(false);
  for (const WritePiece& piece : job.pieces) {
    cancel.StopIfRaised();
    AnsweringOrNot([&] {
      I2cWritePage(bus, part, job.plan.offset + piece.start, job.bytes.data() + piece.start,
                   piece.length);
    });
    progress.Advance(piece.length);
  }
  bus.SetWriteProtect(true);
}

uint32_t WordValue(const WriteJob& job, uint32_t at) {
  return job.plan.bytesPerWord() == 2 ? job.bytes[at] | (uint32_t{job.bytes[at + 1]} << 8)
                                      : job.bytes[at];
}

void CheckFirstCycle(const FastMicrowire& mw, const ChipPlan& plan, const std::string& what) {
  if (mw.lastPollSamples() <= 1) throw MicrowireReadyAtOnce(plan, what);
}

void RunMicrowire(FastMicrowire& mw, const WriteJob& job, Progress& progress,
                  const CancelFlag& cancel) {
  const uint32_t step = job.plan.bytesPerWord();
  switch (job.kind) {
    case WriteJob::Kind::Image: {
      if (job.pieces.empty()) return;
      mw.EraseWriteEnable();
      bool first = true;
      for (const WritePiece& piece : job.pieces) {
        cancel.StopIfRaised();
        const uint32_t word = (job.plan.offset + piece.start) / step;
        mw.Write(word, WordValue(job, piece.start));
        if (first) CheckFirstCycle(mw, job.plan, "write of word " + HexText(word));
        first = false;
        progress.Advance(piece.length);
      }
      break;
    }
    case WriteJob::Kind::EraseAll:
    case WriteJob::Kind::FillAll:
      cancel.StopIfRaised();
      mw.EraseWriteEnable();
      mw.EraseAll();
      CheckFirstCycle(mw, job.plan, "erase");
      // Erased first, as on the reference path: the same result whether or
      // not a part's WRAL erases by itself.
      if (job.kind == WriteJob::Kind::FillAll) mw.WriteAll(job.value);
      progress.Advance(job.plan.length);
      break;
  }
  mw.EraseWriteDisable();
}

}  // namespace

std::vector<WritePiece> PagePieces(const ChipPlan& plan, const std::vector<bool>& set,
                                   uint32_t pageBytes) {
  std::vector<WritePiece> pieces;
  const uint32_t length = plan.length, offset = plan.offset;
  auto sets = [&set](uint32_t at) { return set.empty() || set[at]; };
  for (uint32_t at = 0; at < length;) {
    if (!sets(at)) {
      ++at;
      continue;
    }
    const uint32_t pageEnd = ((offset + at) / pageBytes + 1) * pageBytes - offset;
    uint32_t end = at;
    while (end < length && end < pageEnd && sets(end)) ++end;
    pieces.push_back({at, end - at});
    at = end;
  }
  return pieces;
}

void CheckAccessProfile(const ChipPlan& plan, const AccessProfile& profile) {
  if (!profile.fast() &&
      (profile.pageBytes || profile.writeAll || profile.clockUs > 0 || profile.i2cFast)) {
    throw UsageError(
        "--page, --all, --clock-us and --i2c-speed apply to --timing fast; --timing reference "
        "keeps the window's timing and writes every byte");
  }
  if (profile.i2cFast && !plan.i2c()) {
    throw UsageError("--i2c-speed applies to 24-series chips; " + ChipLabel(plan) +
                     " is not on the two-wire bus");
  }
  if (!profile.pageBytes) return;
  const uint32_t page = *profile.pageBytes;
  if (plan.microwire()) {
    throw UsageError("--page applies to 25- and 24-series chips; " + ChipLabel(plan) +
                     " writes one word at a time");
  }
  const uint32_t size = plan.chip.sizeBytes;
  if (page == 0 || page > size || (page & (page - 1)) != 0) {
    throw UsageError("--page " + std::to_string(page) + ": expected a power of two from 1 to " +
                     std::to_string(size) + " (" + ChipLabel(plan) + "'s size)");
  }
}

std::vector<uint8_t> FastReadChip(FastChip& chip, const ChipPlan& plan, Progress& progress,
                                  const CancelFlag& cancel) {
  return ReadRange(chip, plan, progress, cancel, nullptr);
}

uint8_t FastReadStatus(FastChip& chip) {
  return chip.spi()->ReadStatus();
}

void FastPrepare(FastChip& chip, WriteJob& job, Progress& reading, const CancelFlag& cancel) {
  if (job.kind != WriteJob::Kind::Image) {
    job.bytesToWrite = job.plan.length;
    return;
  }
  const bool writeAll = chip.profile().writeAll;
  if (FastI2c* i2c = chip.i2c()) {
    const std::vector<WritePiece> pieces = PagePieces(job, chip.pageBytes());
    if (writeAll) {
      for (const WritePiece& piece : pieces) Count(job, piece, true);
    } else {
      I2cReadFirst(*i2c, job, pieces, reading, cancel);
    }
    return;
  }
  if (FastSpi* spi = chip.spi()) {
    const std::vector<WritePiece> pieces = PagePieces(job, chip.pageBytes());
    if (writeAll) {
      for (const WritePiece& piece : pieces) Count(job, piece, true);
    } else {
      SpiReadFirst(*spi, job, pieces, reading, cancel);
    }
    return;
  }
  if (!writeAll) {
    bool dummyBitSeen = true;
    job.before = ReadRange(chip, job.plan, reading, cancel, &dummyBitSeen);
    if (!dummyBitSeen) {
      throw ChipNotAnswering("no chip answers in the socket: " + ChipLabel(job.plan) + kNoDummyBit);
    }
  }
  MicrowirePieces(job, writeAll);
}

WriteOutcome FastRun(FastChip& chip, const WriteJob& job, Progress& progress,
                     const CancelFlag& cancel) {
  if (FastSpi* spi = chip.spi()) return RunSpi(*spi, job, progress, cancel);
  if (FastI2c* i2c = chip.i2c()) {
    RunI2c(*i2c, job, progress, cancel);
    return {};
  }
  RunMicrowire(*chip.microwire(), job, progress, cancel);
  return {};
}

}  // namespace lpt
