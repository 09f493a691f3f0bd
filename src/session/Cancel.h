#pragma once
// A request to stop a chip operation: a front end raises the flag (Ctrl-C,
// a Cancel button) and the operation's loops look at it between chunks, so
// the session always powers the socket down in order (lines low, then
// supply off) before the operation's failure reaches the front end.
#include <atomic>
#include <stdexcept>
#include <string>
#include <utility>

namespace lpt {

// Thrown by the loops once the flag is up.
class Cancelled : public std::runtime_error {
 public:
  Cancelled() : std::runtime_error("cancelled") {}
  // left: what the operation left on the chip, for the person: "0x000-0x57F
  // written, the rest holds its old content; run the write again".
  explicit Cancelled(std::string left) : Cancelled() { left_ = std::move(left); }
  // Empty where the operation changes nothing (a read, a verify).
  const std::string& left() const { return left_; }

 private:
  std::string left_;
};

// Lock-free, so a signal handler (Linux), a console's own thread (Windows)
// or a window's thread may raise it while the operation runs on another.
class CancelFlag {
 public:
  void Raise() { raised_.store(true); }
  void Clear() { raised_.store(false); }
  bool Raised() const { return raised_.load(); }
  // Throws Cancelled when the flag is up.
  void StopIfRaised() const {
    if (Raised()) throw Cancelled();
  }

 private:
  static_assert(std::atomic<bool>::is_always_lock_free);
  std::atomic<bool> raised_{false};
};

}  // namespace lpt
