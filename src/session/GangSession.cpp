/*
 * Runs one read, verify or write on several chips of one kind at the same time and keeps a result
 * for each socket. A byte with one bit per socket says who takes part: CheckSockets builds inUse_
 * from the sockets that pass, and Read, Verify and Write start from it. Those three work on copies
 * of results_, so what the check found carries into each command. Write also keeps its own copy of
 * the mask and drops a chip that stays busy from it, so that the others go on.
 */
#include "session/GangSession.h"

#include <algorithm>
#include <map>

#include "chips/Catalogue.h"
#include "hardware/FastLines.h"
#include "program/ExitCodes.h"
#include "protocols/FastMicrowire.h"
#include "protocols/FastSpi.h"
#include "session/ChipGuard.h"
#include "session/FastAccess.h"
#include "session/FastChip.h"
#include "support/Checksums.h"
#include "support/RunErrors.h"
#include "support/TextParse.h"

namespace lpt {

namespace {

constexpr uint64_t kNsPerMs = 1'000'000;
// A read of the whole range goes in READs of this many bytes, so that the
// progress moves and a cancel acts between them; each costs an instruction
// and an address more, well under 1% of a chunk.
constexpr uint32_t kReadChunkBytes = 256;
constexpr uint8_t kNoBlockProtection = 0x00;

// Sockets count from 0 here and the mask is one byte, so an index has to stay below 8. Index 2
// gives 0x04.
uint8_t Bit(std::size_t socket) {
  return static_cast<uint8_t>(1u << socket);
}

// Messages count sockets from 1: index 0 is "socket 1".
std::string SocketName(std::size_t socket) {
  return "socket " + std::to_string(socket + 1);
}

// 25xx: each run of set bytes cut at the page boundaries; 93xx: each set
// word.
std::vector<WritePiece> PiecesOf(const ChipPlan& plan, const std::vector<bool>& set,
                                 uint32_t pageBytes) {
  if (!plan.microwire()) return PagePieces(plan, set, pageBytes);
  std::vector<WritePiece> pieces;
  const uint32_t step = plan.bytesPerWord();
  // An empty set stands for the whole range; otherwise the flag of a word's first byte decides for
  // the word. With 2-byte words and only bytes 4 and 5 set, the one piece is {4, 2}.
  for (uint32_t at = 0; at < plan.length; at += step) {
    if (set.empty() || set[at]) pieces.push_back({at, step});
  }
  return pieces;
}

// Piece starts count from the start of the plan's range, not of the chip, and both images must
// reach to the piece's end.
bool Differs(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b,
             const WritePiece& piece) {
  return !std::equal(a.begin() + piece.start, a.begin() + piece.start + piece.length,
                     b.begin() + piece.start);
}

// The low byte comes first: the bytes 34 12 make the word 0x1234.
uint32_t WordAt(const ChipPlan& plan, const std::vector<uint8_t>& bytes, uint32_t at) {
  return plan.bytesPerWord() == 2 ? bytes[at] | (uint32_t{bytes[at + 1]} << 8) : bytes[at];
}

// Leaves counts, bytes and notes alone, so a failed socket still shows how far it came.
void Fail(SocketResult& result, const std::string& problem, int exitCode) {
  result.outcome = SocketOutcome::Failed;
  result.problem = problem;
  result.exitCode = exitCode;
}

// The sockets still busy after a cycle's timeout: failed, and out of what follows.
void StillBusy(std::vector<SocketResult>& results, uint8_t& active, uint8_t busy, uint64_t waitedMs,
               const std::string& where) {
  // Taking the bit out of active is what makes the caller's later steps pass the socket by; a busy
  // mask of 0 changes nothing.
  for (std::size_t n = 0; n < results.size(); ++n) {
    if ((busy & Bit(n)) == 0) continue;
    Fail(results[n], "chip still busy after " + std::to_string(waitedMs) + " ms " + where,
         kExitChipCheck);
    active = static_cast<uint8_t>(active & ~Bit(n));
  }
}

}  // namespace

// Codes are compared as plain numbers and the largest wins; an empty list gives kExitOk.
int WorstExitCode(const std::vector<SocketResult>& results) {
  int worst = kExitOk;
  for (const SocketResult& result : results) worst = std::max(worst, result.exitCode);
  return worst;
}

GangSession::GangSession(const SessionOptions& options, const ChipPlan& plan,
                         const std::string& change, SessionUi& ui, const GangOptions& gang)
    : options_(options), plan_(plan) {
  // Refused before the session is made, so there is nothing to close on this way out.
  if (plan.i2c()) {
    throw UsageError(ChipLabel(plan) +
                     ": the 24-series cannot go on a gang board: its chips would share one SDA "
                     "line and answer at the same address");
  }
  // The sockets are checked here, one at a time, rather than by the session.
  options_.gang = true;
  // Both flags must be set before the next line, because the session is made from options_.
  options_.waitsForChip = true;
  session_ = std::make_unique<ChipSession>(options_, plan_, change, ui);
  try {
    if (session_->fast() == nullptr) {
      throw UsageError("a gang board runs on the fast path only (--timing fast, the default)");
    }
    // There is an entry for each socket of the adapter, used or not, so that index n and Bit(n)
    // mean the same socket everywhere.
    results_.resize(session_->adapter().sockets());
    for (std::size_t n = 0; n < results_.size(); ++n) results_[n].socket = n + 1;
    // With waitsForChips the check is left to a later CheckAgain. A non-empty change text is what
    // marks the command as one that changes the chip.
    if (!gang.waitsForChips) CheckSockets(!change.empty(), gang, true);
    // The command's trace begins after the checks, as on a single socket.
    session_->StartBusTrace();
  } catch (...) {
    // The destructor does not run when a constructor throws, so the session is closed here. An
    // error from Close is dropped, so that the one that led here is reported.
    try {
      session_->Close();
    } catch (...) {
    }
    throw;
  }
  (void)ui;
}

GangSession::~GangSession() = default;

// Relies on the constructor, which lets no session without a fast path through.
FastChip& GangSession::fast() {
  return *session_->fast();
}

void GangSession::Close() {
  session_->Close();
}

void GangSession::PowerDown() {
  session_->PowerDown();
}

void GangSession::PowerUp() {
  session_->PowerUp();
}

// Powers the board up and builds inUse_ and results_ anew. As refuse is false, a socket that does
// not pass is marked in its result instead of ending the command with an exception. The supply
// stays on afterwards.
const std::vector<SocketResult>& GangSession::CheckAgain(bool changes) {
  PowerUp();
  GangOptions leftOut;
  leftOut.skipEmpty = true;
  CheckSockets(changes, leftOut, false);
  return results_;
}

// Only sockets still in use change, so one that already failed or was empty keeps its own reason.
// With inUse_ 0x07 and sockets 0x0C, just bit 2 goes and 0x03 remains.
void GangSession::LeaveOut(uint8_t sockets, const std::string& why) {
  for (std::size_t n = 0; n < results_.size(); ++n) {
    if ((sockets & inUse_ & Bit(n)) == 0) continue;
    inUse_ = static_cast<uint8_t>(inUse_ & ~Bit(n));
    results_[n].outcome = SocketOutcome::LeftOut;
    results_[n].problem = why;
  }
}

// Points the lines at one socket at a time and sorts the answers: a chip that passes joins inUse_,
// a silent socket is left out, and a chip with a problem is used under force, or else fails. With
// refuse set, such a problem is kept until the loop ends and then thrown for the whole board.
void GangSession::CheckSockets(bool changes, const GangOptions& gang, bool refuse) {
  FastLines& lines = fast().lines();
  inUse_ = 0;
  for (SocketResult& result : results_) {
    const std::size_t socket = result.socket;
    // The reset wipes the socket number too, hence the copy put back after it.
    result = {};
    result.socket = socket;
  }
  std::vector<std::size_t> empty;
  std::string emptyProblem;  // what the first empty socket showed
  std::string refused;
  for (std::size_t n = 0; n < results_.size(); ++n) {
    lines.Target(Bit(n));
    std::string problem;
    try {
      problem = session_->CheckAnswers(changes);
    } catch (const std::runtime_error& busy) {
      // A chip that never ends a cycle (ChipStillBusy, or the guard's
      // ChipNotAnswering naming the cell it left) is a bad chip, not a
      // wrong set-up: its socket fails and the others go on.
      lines.Target(lines.everySocket());
      // The target was widened first, so that the lines address every socket again when the error
      // is passed on.
      if (dynamic_cast<const ChipStillBusy*>(&busy) == nullptr &&
          dynamic_cast<const ChipNotAnswering*>(&busy) == nullptr) {
        throw;
      }
      // This holds with refuse set as well: a chip stuck in a cycle costs only its own socket,
      // unless no other is usable.
      Fail(results_[n], busy.what(), kExitChipCheck);
      continue;
    }
    lines.Target(lines.everySocket());
    if (problem.empty()) {
      inUse_ = static_cast<uint8_t>(inUse_ | Bit(n));
      continue;
    }
    // Tested before force, so force never puts an empty socket in use.
    if (NothingAnswers(problem)) {
      if (empty.empty()) emptyProblem = problem;
      empty.push_back(n);
      results_[n].outcome = SocketOutcome::LeftOut;
      results_[n].problem = "empty (" + problem + ")";
      continue;
    }
    if (options_.force) {
      inUse_ = static_cast<uint8_t>(inUse_ | Bit(n));
      results_[n].notes.push_back("used regardless, as asked: " + problem);
      continue;
    }
    if (!refuse) {
      Fail(results_[n], problem, kExitChipCheck);
      continue;
    }
    // Only the first problem is kept for the message, though the remaining sockets are still
    // checked.
    if (refused.empty()) refused = SocketName(n) + ": " + problem;
  }
  if (!refuse) return;
  // A chip with a problem is reported ahead of empty sockets, and skipEmpty does not let it pass.
  if (!refused.empty()) throw ChipNotAnswering(refused);
  if (!empty.empty() && !gang.skipEmpty) {
    std::string names;
    // Indices 1 and 3 give "2, 4".
    for (std::size_t n : empty) names += (names.empty() ? "" : ", ") + std::to_string(n + 1);
    throw ChipNotAnswering(std::string(empty.size() == 1 ? "socket " : "sockets ") + names +
                           (empty.size() == 1 ? " holds" : " hold") + " no chip: " + emptyProblem +
                           "; put a chip in, or leave empty sockets out with --gang-skip-empty");
  }
  // Reached when each socket was either empty and allowed to be, or stuck in a cycle. Socket 1
  // picks the wording.
  if (inUse_ == 0) {
    const SocketResult& first = results_.front();
    throw ChipNotAnswering(first.outcome == SocketOutcome::LeftOut
                               ? "no socket of the gang board holds a chip: " + emptyProblem
                               : "no socket of the gang board holds a chip that answers; "
                                 "socket 1: " +
                                     first.problem);
  }
}

// Outcome, problem and notes stay, so a socket that was left out or failed is still reported so;
// data and counts of a command start from nothing.
std::vector<SocketResult> GangSession::Fresh() const {
  std::vector<SocketResult> results = results_;
  for (SocketResult& result : results) {
    result.bytes.clear();
    result.mismatch = {};
    result.written = result.skipped = 0;
  }
  return results;
}

// Returns a buffer of the range's length for every socket, also for those not in the mask, so that
// the index stays the socket. Callers must look only at the sockets they asked for.
std::vector<std::vector<uint8_t>> GangSession::ReadAll(uint8_t sockets, Progress& progress,
                                                       const CancelFlag& cancel) {
  std::vector<std::vector<uint8_t>> bytes(results_.size(), std::vector<uint8_t>(plan_.length));
  std::vector<std::vector<uint8_t>> chunk;
  const uint32_t step = plan_.bytesPerWord();
  for (uint32_t done = 0; done < plan_.length;) {
    cancel.StopIfRaised();
    // The last chunk takes what remains: 600 bytes go as 256, 256 and 88.
    const uint32_t count = std::min(kReadChunkBytes, plan_.length - done);
    if (FastSpi* spi = fast().spi()) {
      spi->ReadSockets(sockets, plan_.offset + done, count, chunk);
    } else {
      // The 93xx engine counts in words, so offset and length must be whole words. With 2-byte
      // words, byte 256 is word 128 and a full chunk is 128 words.
      fast().microwire()->ReadSockets(sockets, (plan_.offset + done) / step, count / step, chunk);
    }
    // Relies on chunk having an entry for each socket, in the mask or not.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
      std::copy(chunk[n].begin(), chunk[n].end(), bytes[n].begin() + done);
    }
    done += count;
    progress.Advance(count);
  }
  return bytes;
}

std::vector<SocketResult> GangSession::Read(Progress& progress, const CancelFlag& cancel) {
  std::vector<SocketResult> results = Fresh();
  const std::vector<std::vector<uint8_t>> bytes = ReadAll(inUse_, progress, cancel);
  for (std::size_t n = 0; n < results.size(); ++n) {
    if ((inUse_ & Bit(n)) == 0) continue;
    results[n].bytes = bytes[n];
    results[n].crc32 = Crc32(bytes[n]);
    // A warning about the content is only a note; outcome and exit code stay as they were.
    if (const std::string warning = ReadWarning(plan_, bytes[n]); !warning.empty()) {
      results[n].notes.push_back(warning);
    }
  }
  return results;
}

std::vector<SocketResult> GangSession::Verify(const std::vector<std::vector<uint8_t>>& expected,
                                              const std::vector<bool>& set, Progress& progress,
                                              const CancelFlag& cancel) {
  std::vector<SocketResult> results = Fresh();
  const std::vector<std::vector<uint8_t>> bytes = ReadAll(inUse_, progress, cancel);
  for (std::size_t n = 0; n < results.size(); ++n) {
    if ((inUse_ & Bit(n)) == 0) continue;
    SocketResult& result = results[n];
    result.bytes = bytes[n];
    result.crc32 = Crc32(bytes[n]);
    // A single image serves all sockets. Otherwise the list goes by socket index, so a left-out
    // socket still takes up its place, and at() throws when the list is too short.
    result.mismatch =
        Compare(plan_, expected.size() == 1 ? expected[0] : expected.at(n), bytes[n], set);
    if (result.mismatch.count() > 0) {
      Fail(result, MismatchText(plan_, result.mismatch), kExitVerifyMismatch);
    }
  }
  return results;
}

// Goes in stages: settle what each socket shall hold, read what it holds now, work out which
// sockets need which piece, write, and read back. A chip that fails in one stage is out of active
// for the next.
std::vector<SocketResult> GangSession::Write(const std::vector<WriteRequest>& requests,
                                             StageProgress& progress, const CancelFlag& cancel) {
  // With one request per socket, sockets out of use count too, as the index is the socket. Kind,
  // set and verify come from the first request alone; only bytes and value may differ.
  if (requests.empty() || (requests.size() != 1 && requests.size() != results_.size())) {
    throw std::logic_error("a gang write takes one request, or one per socket");
  }
  const WriteRequest& first = requests.front();
  const WriteRequest::Kind kind = first.kind;
  const std::string verb = VerbOf(kind);
  std::vector<SocketResult> results = Fresh();
  uint8_t active = inUse_;
  const std::size_t sockets = results_.size();
  auto wanted = [&](std::size_t n) -> const WriteRequest& {
    return requests.size() == 1 ? first : requests[n];
  };

  // What each socket is to hold at the end.
  std::vector<std::vector<uint8_t>> target(sockets);
  for (std::size_t n = 0; n < sockets; ++n) {
    switch (kind) {
      case WriteRequest::Kind::Image:
        target[n] = wanted(n).bytes;
        break;
      case WriteRequest::Kind::Erase:
        // A 25xx erase has no instruction of its own here: it is a page write of kErasedByte, so
        // pages already blank are skipped like any others.
        target[n] = FilledImage(plan_, plan_.microwire() ? 0xFFFF : kErasedByte);
        break;
      case WriteRequest::Kind::Fill:
        target[n] = FilledImage(plan_, wanted(n).value);
        break;
    }
  }
  // Erase and fill take an empty set, which means the whole range. The reference keeps the
  // temporary alive to the end of the method.
  const std::vector<bool>& set =
      kind == WriteRequest::Kind::Image ? first.set : std::vector<bool>{};
  // A 93xx erase or fill of the whole part is one ERAL (and WRAL) for all.
  const bool wholeMicrowire = plan_.microwire() && kind != WriteRequest::Kind::Image &&
                              plan_.offset == 0 && plan_.length == plan_.chip.sizeBytes;
  const bool writeAll = fast().profile().writeAll;

  // The range as it reads before, every socket at once, unless everything
  // is written anyway.
  progress.Begin("read", writeAll || wholeMicrowire ? 0 : plan_.length);
  std::vector<std::vector<uint8_t>> before;
  try {
    // When no read is made, before stays empty and must not be indexed: below, writeAll is tested
    // ahead of Differs, and the loop does not run at all for a whole 93xx.
    if (!writeAll && !wholeMicrowire) before = ReadAll(active, progress, cancel);
  } catch (const Cancelled&) {
    throw Cancelled("nothing was written; every chip holds its old content");
  }

  const std::vector<WritePiece> pieces = PiecesOf(plan_, set, fast().pageBytes());
  // needs[p]: the sockets that piece p goes to.
  std::vector<uint8_t> needs(pieces.size());
  uint64_t toWrite = 0;
  // written and skipped count per socket, toWrite once per piece, because the sockets are
  // programmed together. A 32-byte piece that two of three sockets need adds 32 to toWrite, to
  // written of those two and to skipped of the third.
  for (std::size_t p = 0; p < pieces.size() && !wholeMicrowire; ++p) {
    for (std::size_t n = 0; n < sockets; ++n) {
      if ((active & Bit(n)) == 0) continue;
      if (writeAll || Differs(before[n], target[n], pieces[p])) {
        needs[p] = static_cast<uint8_t>(needs[p] | Bit(n));
        results[n].written += pieces[p].length;
      } else {
        results[n].skipped += pieces[p].length;
      }
    }
    if (needs[p] != 0) toWrite += pieces[p].length;
  }
  if (wholeMicrowire) {
    toWrite = plan_.length;
    for (std::size_t n = 0; n < sockets; ++n) {
      if ((active & Bit(n)) != 0) results[n].written = plan_.length;
    }
  }

  progress.Begin(verb, toWrite);
  uint64_t done = 0;
  // Looks at done when it is called, not here, so the text fits the moment of the cancel. A piece
  // counts only after its wait, and cancel is polled before a piece starts.
  auto cancelled = [&] {
    return Cancelled(done == 0 ? "nothing was written; every chip holds its old content"
                               : "the " + verb +
                                     " stopped part way: every chip in use holds part of "
                                     "its new content; run the " +
                                     verb + " again");
  };
  try {
    if (FastSpi* spi = fast().spi()) {
      const SpiPart part = SpiPartOf(plan_.chip);
      // A low WP can lock the status register of a 25xx, so it is released before any WriteStatus.
      spi->ReleaseWriteProtect(true);
      // Block protection is non-volatile: cleared only on a chip where a
      // write of its own lands in it.
      std::vector<uint8_t> status(sockets);
      uint8_t writing = 0;
      // The union of all needs: a chip that has nothing to write is not asked for its status and
      // keeps its protection.
      for (uint8_t need : needs) writing = static_cast<uint8_t>(writing | need);
      if (writing != 0) spi->ReadStatusSockets(writing, status.data());
      for (std::size_t n = 0; n < sockets; ++n) {
        if ((writing & Bit(n)) == 0) continue;
        const ProtectedRange range = ProtectedBy(status[n], plan_.chip.sizeBytes);
        if (range.count == 0) continue;
        bool overlaps = false;
        for (std::size_t p = 0; p < pieces.size(); ++p) {
          // lo and hi are chip addresses and hi is the piece's last byte. With 0x800 bytes
          // protected from 0x1800, a 32-byte piece at 0x17E0 ends at 0x17FF and misses them; one
          // at 0x1800 overlaps.
          const uint32_t lo = plan_.offset + pieces[p].start, hi = lo + pieces[p].length - 1;
          if ((needs[p] & Bit(n)) != 0 && lo < range.first + range.count && hi >= range.first) {
            overlaps = true;
          }
        }
        if (!overlaps) continue;
        FastLines& lines = fast().lines();
        // Narrowed to this socket, so that the status write does not reach chips whose protection
        // may stay. The target is widened again after a timeout too.
        lines.Target(Bit(n));
        try {
          spi->WriteStatus(kNoBlockProtection, plan_.offset);
          results[n].notes.push_back("block protection cleared");
        } catch (const ChipStillBusy& busy) {
          Fail(results[n], busy.what(), kExitChipCheck);
          active = static_cast<uint8_t>(active & ~Bit(n));
        }
        lines.Target(lines.everySocket());
      }
      for (std::size_t p = 0; p < pieces.size(); ++p) {
        // needs was worked out before the first write; active takes out the sockets that have
        // failed since.
        const uint8_t need = static_cast<uint8_t>(needs[p] & active);
        if (need == 0) continue;
        cancel.StopIfRaised();
        const WritePiece& piece = pieces[p];
        // Sockets that take the same bytes share one transfer: each group
        // is named by its first socket.
        std::vector<std::pair<std::size_t, uint8_t>> groups;
        // Comparing with the group's first socket is enough, since equal bytes are equal for the
        // whole group. If sockets 0 and 2 take the same bytes and socket 1 others, the groups are
        // {0, 0x05} and {1, 0x02}.
        for (std::size_t n = 0; n < sockets; ++n) {
          if ((need & Bit(n)) == 0) continue;
          auto same = std::find_if(groups.begin(), groups.end(), [&](const auto& group) {
            return !Differs(target[group.first], target[n], piece);
          });
          if (same == groups.end()) {
            groups.push_back({n, Bit(n)});
          } else {
            same->second = static_cast<uint8_t>(same->second | Bit(n));
          }
        }
        // Here first is a socket index and hides the request of that name. The pages are started
        // one after another and share the single wait below, so the write cycles overlap.
        for (const auto& [first, group] : groups) {
          spi->StartPage(group, plan_.offset + piece.start, target[first].data() + piece.start,
                         piece.length);
        }
        const uint64_t startNs = fast().lines().now();
        const uint8_t busy = spi->WaitReadySockets(need);
        StillBusy(results, active, busy, (fast().lines().now() - startNs) / kNsPerMs,
                  AtAddressText(plan_.offset + piece.start, part.sizeBytes));
        // Counted once whatever the number of groups, in step with toWrite, and also when a chip
        // stayed busy.
        done += piece.length;
        progress.Advance(piece.length);
      }
      if (active != 0) {
        // WriteDisable goes to the targeted sockets, so chips that dropped out are kept out of it.
        fast().lines().Target(active);
        spi->WriteDisable();
        fast().lines().Target(fast().lines().everySocket());
      }
      spi->ReleaseWriteProtect(false);
    } else {
      FastMicrowire& mw = *fast().microwire();
      const MicrowirePart& part = mw.part();
      // A 93xx ignores erase and write instructions until it has been enabled.
      mw.EraseWriteEnable(active, true);
      if (wholeMicrowire) {
        // The only look at cancel on this way: a stop between ERAL and WRAL would leave the chips
        // blank instead of filled.
        cancel.StopIfRaised();
        mw.StartEraseAll(active);
        uint64_t startNs = fast().lines().now();
        StillBusy(results, active, mw.WaitReadySockets(active, part.teralMaxMs),
                  (fast().lines().now() - startNs) / kNsPerMs, "after ERAL");
        // An erase is complete after ERAL. A chip that did not finish it is no longer in active
        // and gets no WRAL.
        if (kind == WriteRequest::Kind::Fill && active != 0) {
          // One WRAL per value: sockets filled alike share it.
          std::map<uint32_t, uint8_t> groups;
          // A new key starts with mask 0. Sockets 0 and 1 filled with 0xAAAA and socket 2 with
          // 0x5555 make two WRALs, for masks 0x04 and 0x03, and one wait for 0x07.
          for (std::size_t n = 0; n < sockets; ++n) {
            if ((active & Bit(n)) != 0) groups[wanted(n).value] |= Bit(n);
          }
          uint8_t all = 0;
          for (const auto& [value, group] : groups) {
            mw.StartWriteAll(group, value);
            all = static_cast<uint8_t>(all | group);
          }
          startNs = fast().lines().now();
          StillBusy(results, active, mw.WaitReadySockets(all, part.twralMaxMs),
                    (fast().lines().now() - startNs) / kNsPerMs, "after WRAL");
        }
        done = plan_.length;
        progress.Advance(plan_.length);
      } else {
        const uint32_t step = plan_.bytesPerWord();
        for (std::size_t p = 0; p < pieces.size(); ++p) {
          const uint8_t need = static_cast<uint8_t>(needs[p] & active);
          if (need == 0) continue;
          cancel.StopIfRaised();
          // From bytes to the chip's word address: offset 16 and start 6 with 2-byte words give
          // word 11.
          const uint32_t word = (plan_.offset + pieces[p].start) / step;
          std::map<uint32_t, uint8_t> groups;
          for (std::size_t n = 0; n < sockets; ++n) {
            // Grouped by the word's value, so sockets that take the same word share one write, and
            // one wait serves all groups.
            if ((need & Bit(n)) != 0) groups[WordAt(plan_, target[n], pieces[p].start)] |= Bit(n);
          }
          for (const auto& [value, group] : groups) mw.StartWrite(group, word, value);
          const uint64_t startNs = fast().lines().now();
          StillBusy(results, active, mw.WaitReadySockets(need, part.twcMaxMs),
                    (fast().lines().now() - startNs) / kNsPerMs,
                    AtAddressText(word * step, part.geometry.words * step));
          done += pieces[p].length;
          progress.Advance(pieces[p].length);
        }
      }
      if (active != 0) mw.EraseWriteEnable(active, false);
    }
  } catch (const Cancelled&) {
    throw cancelled();
  }

  // Every chip failed on the way: nothing is left to read back.
  if (!first.verify || active == 0) return results;
  progress.Begin("verify", plan_.length);
  std::vector<std::vector<uint8_t>> readBack;
  try {
    // Only chips still in active are read back, so one that stayed busy keeps that as its problem
    // rather than a mismatch.
    readBack = ReadAll(active, progress, cancel);
  } catch (const Cancelled&) {
    throw Cancelled("every chip in use was written; the verify did not finish");
  }
  for (std::size_t n = 0; n < sockets; ++n) {
    if ((active & Bit(n)) == 0) continue;
    SocketResult& result = results[n];
    result.bytes = readBack[n];
    result.crc32 = Crc32(readBack[n]);
    // Each socket is held against its own target, with the same set that chose the pieces.
    result.mismatch = Compare(plan_, target[n], readBack[n], set);
    if (result.mismatch.count() > 0) {
      Fail(result, MismatchText(plan_, result.mismatch), kExitVerifyMismatch);
    }
  }
  return results;
}

}  // namespace lpt
