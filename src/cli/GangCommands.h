#pragma once
// The chip commands on a gang board (--adapter gang): every filled socket
// at once, one summary line per socket with its outcome and CRC-32, and
// the worst socket's exit code as the command's.
#include <cstddef>
#include <string>
#include <vector>

#include "cli/ChipOptions.h"
#include "formats/ImageFile.h"
#include "session/ChipPlan.h"
#include "session/WriteAndVerify.h"

namespace lpt::cli {

// Whether the command's adapter (--adapter, else $LPT_EEPROM_ADAPTER) is a
// gang board. A bad adapter is left for the session to report.
bool GangChosen(const ChipOptions& options);

// Refuses what a gang board does not take: --retry-slower (each socket
// would want its own clock) and, for read, more than one pass.
void CheckGangOptions(bool retrySlower, uint32_t passes = 1);

// "chip-%n.bin" for socket 3: "chip-3.bin". A read on the gang board
// writes one file per socket, so the name must hold %n (UsageError).
std::string SocketFileName(const std::string& pattern, std::size_t socket);

// write, erase and fill: change says what it does (for the question on a
// real port), done what the summary says of a socket that verified
// ("wrote and verified 512 bytes of image.bin to 25040").
int GangWrite(const ChipOptions& options, const ChipPlan& plan, const WriteRequest& request,
              const std::string& change, const std::string& done);
int GangRead(const ChipOptions& options, const ChipPlan& plan, const ImageOptions& image,
             const std::string& outputPattern);
int GangVerify(const ChipOptions& options, const ChipPlan& plan, const LoadedImage& image,
               const std::string& input);

}  // namespace lpt::cli
