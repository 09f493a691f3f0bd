#pragma once
// How far a chip operation has got: the operations report the bytes they
// have done, and a front end shows them (a bar on a terminal, a window's
// progress bar) or ignores them.
#include <cstdint>
#include <string>

namespace lpt {

class Progress {
 public:
  virtual ~Progress() = default;
  // bytes more are done (read, written, erased).
  virtual void Advance(uint64_t bytes) = 0;
};

// The progress of an operation in stages, each counted from 0 on its own:
// a write's "read" (the fast path reads the range first), "write", then
// "verify".
class StageProgress : public Progress {
 public:
  // A new stage begins: totalBytes are to be done in it.
  virtual void Begin(const std::string& stage, uint64_t totalBytes) = 0;
};

}  // namespace lpt
