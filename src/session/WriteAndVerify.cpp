#include "session/WriteAndVerify.h"

#include <algorithm>

#include "chips/Catalogue.h"
#include "session/ChipSession.h"

namespace lpt {

namespace {

constexpr const char* kNothingWritten = "nothing was written; the chip holds its old content";

// Passes the progress on and counts it, so that a cancel can say how far
// the stage got.
class Counted : public Progress {
 public:
  explicit Counted(Progress& shown) : shown_(shown) {}
  void Advance(uint64_t bytes) override {
    done += bytes;
    shown_.Advance(bytes);
  }
  uint64_t done = 0;

 private:
  Progress& shown_;
};

// How far from the range's start it holds its new content once written
// bytes of the job are done. A job goes through the range in address order,
// and what lies before its next piece either held the new content already
// (skipped) or is no byte the job sets.
uint32_t DoneUpTo(const WriteJob& job, uint64_t written) {
  if (job.pieces.empty()) {
    return static_cast<uint32_t>(std::min<uint64_t>(written, job.plan.length));
  }
  for (const WritePiece& piece : job.pieces) {
    if (written < piece.length) return piece.start + static_cast<uint32_t>(written);
    written -= piece.length;
  }
  return job.plan.length;
}

// "0x000-0x57F written"
std::string WrittenText(const ChipPlan& plan, uint32_t upTo) {
  return HexText(plan.offset, 3) + "-" + HexText(plan.offset + upTo - 1, 3) + " written";
}

WriteJob Prepare(ChipSession& session, const ChipPlan& plan, const WriteRequest& request,
                 Progress& reading, const CancelFlag& cancel) {
  switch (request.kind) {
    case WriteRequest::Kind::Erase:
      return PrepareErase(session, plan, reading, cancel);
    case WriteRequest::Kind::Fill:
      return PrepareFill(session, plan, request.value, reading, cancel);
    case WriteRequest::Kind::Image:
      break;
  }
  return PrepareWrite(session, plan, request.bytes, request.set, reading, cancel);
}

}  // namespace

WriteRequest ImageRequest(std::vector<uint8_t> bytes, std::vector<bool> set) {
  WriteRequest request;
  request.bytes = std::move(bytes);
  request.set = std::move(set);
  return request;
}

WriteRequest EraseRequest() {
  WriteRequest request;
  request.kind = WriteRequest::Kind::Erase;
  return request;
}

WriteRequest FillRequest(uint32_t value) {
  WriteRequest request;
  request.kind = WriteRequest::Kind::Fill;
  request.value = value;
  return request;
}

const char* VerbOf(WriteRequest::Kind kind) {
  switch (kind) {
    case WriteRequest::Kind::Erase:
      return "erase";
    case WriteRequest::Kind::Fill:
      return "fill";
    case WriteRequest::Kind::Image:
      break;
  }
  return "write";
}

WriteResult WriteAndVerify(ChipSession& session, const ChipPlan& plan, const WriteRequest& request,
                           StageProgress& progress, const CancelFlag& cancel) {
  const std::string verb = VerbOf(request.kind);
  progress.Begin("read", plan.length);
  WriteJob job;
  try {
    job = Prepare(session, plan, request, progress, cancel);
  } catch (const Cancelled&) {
    throw Cancelled(kNothingWritten);
  }

  progress.Begin(verb, job.bytesToWrite);
  Counted writing(progress);
  WriteResult result;
  try {
    result.notes = RunWrite(session, job, writing, cancel).notes;
  } catch (const Cancelled&) {
    if (writing.done == 0) throw Cancelled(kNothingWritten);
    throw Cancelled(WrittenText(plan, DoneUpTo(job, writing.done)) +
                    ", the rest holds its old content; run the " + verb + " again");
  }
  result.written = job.bytesToWrite;
  result.skipped = job.bytesUnchanged;
  if (!request.verify) return result;

  progress.Begin("verify", plan.length);
  try {
    result.readBack = ReadBack(session, job, progress, cancel);
  } catch (const Cancelled&) {
    throw Cancelled(WrittenText(plan, plan.length) + "; the verify did not finish");
  }
  // The job's bytes are the range as it is to end: the image, or the
  // erased or filled words.
  result.mismatch = Compare(plan, job.bytes, result.readBack, request.set);
  return result;
}

}  // namespace lpt
