#pragma once
// The whole-range operations on the fast path (session/ChipAccess.h says
// what each does): one READ instruction for a range, writes that skip what
// the chip already holds, and 25xx block protection cleared only where a
// write needs it.
#include <cstdint>
#include <vector>

#include "session/AccessProfile.h"
#include "session/ChipAccess.h"
#include "session/FastChip.h"

namespace lpt {

// Refuses, before any port access, a profile the plan cannot take: the fast
// path's options on the reference path, --page on a 93xx, or a page that is
// not a power of two from 1 to the chip's size (UsageError).
void CheckAccessProfile(const ChipPlan& plan, const AccessProfile& profile);

// 25xx and 24xx: each run of set bytes (set as WriteJob's), cut at the page
// boundaries a write cannot cross.
std::vector<WritePiece> PagePieces(const ChipPlan& plan, const std::vector<bool>& set,
                                   uint32_t pageBytes);

std::vector<uint8_t> FastReadChip(FastChip& chip, const ChipPlan& plan, Progress& progress,
                                  const CancelFlag& cancel);
uint8_t FastReadStatus(FastChip& chip);

// Fills in the job's pieces and counts; reads the range first unless the
// profile writes everything (a 93xx that sends no dummy 0 before its data
// is no chip: ChipNotAnswering).
void FastPrepare(FastChip& chip, WriteJob& job, Progress& reading, const CancelFlag& cancel);
WriteOutcome FastRun(FastChip& chip, const WriteJob& job, Progress& progress,
                     const CancelFlag& cancel);

}  // namespace lpt
