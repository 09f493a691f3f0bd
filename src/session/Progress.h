#pragma once
// How far a chip operation has got: the operations report the bytes they
// have done, and a front end shows them (a bar on a terminal, a window's
// progress bar) or ignores them.
#include <cstdint>

namespace lpt {

class Progress {
 public:
  virtual ~Progress() = default;
  // bytes more are done (read, written, erased).
  virtual void Advance(uint64_t bytes) = 0;
};

}  // namespace lpt
