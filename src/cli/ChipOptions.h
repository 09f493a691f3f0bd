#pragma once
// The options every chip command shares: what a chip session is asked for
// (the part, the port, the trace, the confirmation), and the command line's
// own -q.
#include <optional>
#include <string>

#include "formats/ImageFile.h"
#include "session/ChipPlan.h"
#include "session/ChipSession.h"

namespace CLI {
class App;
}

namespace lpt::cli {

struct ChipOptions : PartChoice, SessionOptions {
  bool quiet = false;
  bool gangSkipEmpty = false;  // a gang board: empty sockets are left out
};

// The help of --port, the same in every command: the values, the default,
// and the image key of the simulated socket.
std::string PortHelp();

// -c, --port, --base, --org, --trace, --yes, --force, -q, -v, --timing, --clock-us.
void AddChipOptions(CLI::App& command, ChipOptions& options);
// --adapter, for the chip commands, detect and selftest.
void AddAdapterOption(CLI::App& command, SessionOptions& options);
// The commands that change the chip: --page and --all.
void AddWriteOptions(CLI::App& command, ChipOptions& options);
// --format, --word-order, --offset, --length; --pad and --truncate when
// the command reads an image file.
void AddImageOptions(CLI::App& command, ImageOptions& options, bool readsImage);

}  // namespace lpt::cli
