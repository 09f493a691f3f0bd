// The operations on the session's path: the reference operations of
// ChipAccess.cpp as they stand, or the fast path's (FastAccess.cpp).
#include "session/ChipAccess.h"
#include "session/ChipSession.h"
#include "session/FastAccess.h"

namespace lpt {

namespace {

// The runs of set bytes, each written as a range of its own.
std::vector<WritePiece> SetRuns(const WriteJob& job) {
  // An empty set stands for the whole range and gives a single run. Starts count from the plan's
  // offset, not from chip address 0: length 6 with set 0, 1, 1, 0, 0, 1 gives {1, 2} and {5, 1}.
  std::vector<WritePiece> runs;
  for (uint32_t at = 0; at < job.plan.length;) {
    if (!job.set.empty() && !job.set[at]) {
      ++at;
      continue;
    }
    uint32_t end = at;
    while (end < job.plan.length && (job.set.empty() || job.set[end])) ++end;
    runs.push_back({at, end - at});
    at = end;
  }
  return runs;
}

// The reference path does no reading beforehand, so it leaves the reading progress alone. There an
// image job counts just its set bytes, a whole-chip job the full length.
WriteJob Prepared(ChipSession& session, WriteJob job, Progress& reading, const CancelFlag& cancel) {
  if (FastChip* fast = session.fast()) {
    FastPrepare(*fast, job, reading, cancel);
  } else if (job.kind == WriteJob::Kind::Image) {
    job.pieces = SetRuns(job);
    for (const WritePiece& run : job.pieces) job.bytesToWrite += run.length;
  } else {
    job.bytesToWrite = job.plan.length;
  }
  return job;
}

WriteJob ImageJob(const ChipPlan& plan, std::vector<uint8_t> bytes, std::vector<bool> set) {
  WriteJob job;
  job.plan = plan;
  job.bytes = std::move(bytes);
  job.set = std::move(set);
  return job;
}

// The reference path's whole-chip jobs, and the fast path's on a 93xx (one
// instruction each); the fast path writes a 25xx's bytes as an image.
WriteJob WholeChipJob(ChipSession& session, const ChipPlan& plan, WriteJob::Kind kind,
                      uint32_t value) {
  if (session.fast() != nullptr && !plan.microwire()) {
    return ImageJob(plan, FilledImage(plan, value), {});
  }
  // The filled image goes along, though RunWrite's reference path works from kind, plan and value
  // alone for these jobs.
  WriteJob job = ImageJob(plan, FilledImage(plan, value), {});
  job.kind = kind;
  job.value = value;
  return job;
}

}  // namespace

std::vector<uint8_t> ReadChip(ChipSession& session, const ChipPlan& plan, Progress& progress,
                              const CancelFlag& cancel) {
  if (FastChip* fast = session.fast()) return FastReadChip(*fast, plan, progress, cancel);
  // Without the session argument this picks the reference overload, so it is no recursion.
  return ReadChip(plan, progress, cancel);
}

Mismatch VerifyChip(ChipSession& session, const ChipPlan& plan,
                    const std::vector<uint8_t>& expected, Progress& progress,
                    const CancelFlag& cancel) {
  return Compare(plan, expected, ReadChip(session, plan, progress, cancel));
}

uint8_t ReadStatusRegister(ChipSession& session) {
  if (FastChip* fast = session.fast()) return FastReadStatus(*fast);
  return ReadStatusRegister();
}

WriteJob PrepareWrite(ChipSession& session, const ChipPlan& plan, std::vector<uint8_t> bytes,
                      std::vector<bool> set, Progress& reading, const CancelFlag& cancel) {
  return Prepared(session, ImageJob(plan, std::move(bytes), std::move(set)), reading, cancel);
}

WriteJob PrepareErase(ChipSession& session, const ChipPlan& plan, Progress& reading,
                      const CancelFlag& cancel) {
  // An erase is prepared as a fill with kErasedWord; on the fast path of a 25xx its kind is
  // dropped and it becomes an image of that value.
  return Prepared(session, WholeChipJob(session, plan, WriteJob::Kind::EraseAll, kErasedWord),
                  reading, cancel);
}

WriteJob PrepareFill(ChipSession& session, const ChipPlan& plan, uint32_t value, Progress& reading,
                     const CancelFlag& cancel) {
  return Prepared(session, WholeChipJob(session, plan, WriteJob::Kind::FillAll, value), reading,
                  cancel);
}

// The job must come from one of the Prepare functions on the same session: on the reference path,
// an image job without pieces would write nothing. That path returns a default outcome.
WriteOutcome RunWrite(ChipSession& session, const WriteJob& job, Progress& progress,
                      const CancelFlag& cancel) {
  if (FastChip* fast = session.fast()) return FastRun(*fast, job, progress, cancel);
  switch (job.kind) {
    case WriteJob::Kind::Image:
      for (const WritePiece& run : job.pieces) {
        // Each run becomes a plan of its own: with offset 0x100, the run {5, 1} is written at
        // 0x105. job.bytes begins at the range's first byte, so run.start alone indexes it.
        ChipPlan part = job.plan;
        part.offset = job.plan.offset + run.start;
        part.length = run.length;
        const auto first = job.bytes.begin() + run.start;
        WriteChip(part, std::vector<uint8_t>(first, first + run.length), progress, cancel);
      }
      break;
    case WriteJob::Kind::EraseAll:
      EraseChip(job.plan, progress, cancel);
      break;
    case WriteJob::Kind::FillAll:
      FillChip(job.plan, job.value, progress, cancel);
      break;
  }
  return {};
}

std::vector<uint8_t> ReadBack(ChipSession& session, const WriteJob& job, Progress& progress,
                              const CancelFlag& cancel) {
  // Nothing needed writing, so the contents read beforehand still stand and a second read is
  // saved. Progress still moves by the full length, so a stage counted over the whole range comes
  // to its end.
  if (job.before && job.bytesToWrite == 0) {
    progress.Advance(job.plan.length);
    return *job.before;
  }
  return ReadChip(session, job.plan, progress, cancel);
}

}  // namespace lpt
