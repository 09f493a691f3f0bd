#pragma once
// The part of write, erase and fill that they share: the session, the
// write and its verify (session/WriteAndVerify.h) with the bar on stderr,
// the notes, a mismatch reported as the error it is, and --retry-slower.
#include <optional>
#include <string>

#include "cli/ChipOptions.h"
#include "session/WriteAndVerify.h"

namespace lpt::cli {

// change says what the command does, for the question on a real port. The
// result after the socket is powered down and the notes are said; none
// after a mismatch, which is reported (the command ends with
// kExitVerifyMismatch). With retrySlower a verify that fails runs the
// command again at a slower clock, which writes only what still differs.
std::optional<WriteResult> RunChipWrite(const ChipOptions& options, const ChipPlan& plan,
                                        const std::string& change, const WriteRequest& request,
                                        bool retrySlower = false);

}  // namespace lpt::cli
