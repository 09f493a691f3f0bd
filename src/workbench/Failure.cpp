#include "workbench/Failure.h"

#include "hardware/PortBackend.h"
#include "hardware/nthard.h"
#include "program/ExitCodes.h"
#include "session/Cancel.h"
#include "session/ChipAccess.h"
#include "session/ChipSession.h"
#include "support/RunErrors.h"

namespace lpt::workbench {

namespace {

Failure Worded(std::exception_ptr error, uint64_t done, uint64_t total) {
  try {
    std::rethrow_exception(error);
  } catch (const UsageError& e) {
    return {e.what(), kExitUsage};
  } catch (const RangeError& e) {
    return {e.what(), kExitUsage};
  } catch (const FileError& e) {
    return {e.what(), kExitFileError};
  } catch (const NoPortAccess& e) {
    // The start-up chain wrote why on stderr only; the window says it too.
    const std::string why = NoAccessText();
    return {why.empty() ? std::string(e.what()) : why, kExitNoPortAccess};
  } catch (const ChipNotAnswering& e) {
    return {e.what(), kExitChipCheck};
  } catch (const PortFault& e) {
    return {std::string("the port failed: ") + e.what(), kExitNoPortAccess};
  } catch (const Cancelled& cancelled) {
    return {"cancelled after " + std::to_string(done) + " of " + std::to_string(total) +
                " bytes; the socket was powered down" +
                (cancelled.left().empty() ? "" : "; " + cancelled.left()),
            kExitInterrupted};
  } catch (const std::exception& e) {
    return {std::string("unexpected failure: ") + e.what(), kExitFileError};
  }
}

}  // namespace

Failure FailureOf(std::exception_ptr error, uint64_t done, uint64_t total) {
  Failure failure = Worded(error, done, total);
  // The start-up report ends its last line; the log and the box add their own.
  while (!failure.message.empty() && failure.message.back() == '\n') failure.message.pop_back();
  return failure;
}

}  // namespace lpt::workbench
