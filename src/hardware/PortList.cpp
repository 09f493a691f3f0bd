#include "hardware/PortList.h"

#include <algorithm>

#include "support/TextParse.h"

namespace lpt {

namespace {

std::string RangeText(const IoRange& range) {
  return HexText(range.first) + "-" + HexText(range.last);
}

std::string Joined(const std::vector<IoRange>& ranges) {
  std::string text;
  for (const IoRange& range : ranges) text += (text.empty() ? "" : ", ") + RangeText(range);
  return text.empty() ? "-" : text;
}

std::string Padded(std::string text, size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

#if defined(_WIN32)
constexpr const char* kRangesHeading = "I/O ranges";
constexpr const char* kNoPorts =
    "No parallel port found: the system's device list has no LPT port.\n"
    "A port on a PCI or PCIe card appears there (as LPT3, say) once its driver is installed.\n";
#else
constexpr const char* kRangesHeading = "ECP registers";
constexpr const char* kNoPorts =
    "No parallel port found: the kernel lists none (/proc/sys/dev/parport) and /dev has no\n"
    "parport device. A port on the board or on a card needs the kernel's driver:\n"
    "  sudo modprobe parport_pc ppdev\n";
#endif

}  // namespace

std::string PortListText(const PortListing& listing) {
  if (!listing.problem.empty() && listing.ports.empty()) {
    return "The list of ports cannot be read: " + listing.problem + "\n";
  }
  if (listing.ports.empty()) return kNoPorts;

  const std::vector<std::string> headings = {"port", "base", kRangesHeading, "device", "modes"};
  std::vector<std::vector<std::string>> rows;
  bool anyModes = false;
  for (const ParallelPort& port : listing.ports) {
    rows.push_back({port.name, port.base ? HexText(*port.base) : "unknown", Joined(port.ranges),
                    port.device.empty() ? "-" : port.device, port.modes});
    anyModes = anyModes || !port.modes.empty();
  }
  const size_t columns = anyModes ? headings.size() : headings.size() - 1;
  std::vector<size_t> widths(columns);
  for (size_t c = 0; c < columns; ++c) {
    widths[c] = headings[c].size();
    for (const auto& row : rows) widths[c] = std::max(widths[c], row[c].size());
  }
  auto line = [&](const std::vector<std::string>& cells) {
    std::string text;
    for (size_t c = 0; c < columns; ++c) {
      text += c + 1 < columns ? Padded(cells[c], widths[c] + 2) : cells[c];
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text + "\n";
  };
  std::string text = line(headings);
  for (const auto& row : rows) text += line(row);

  // How to use what was found: the base of a card elsewhere than 0x378
  // is the one that people miss.
  const ParallelPort* example = nullptr;
  for (const ParallelPort& port : listing.ports) {
    if (port.base && (example == nullptr || (*example->base == 0x378 && *port.base != 0x378))) {
      example = &port;
    }
  }
  if (example != nullptr) {
    text += "Give a command the port's base, such as --base " + HexText(*example->base);
#if !defined(_WIN32)
    if (!example->device.empty()) text += ", or its device: --port ppdev:" + example->device;
#endif
    text += ".\n";
  }
#if !defined(_WIN32)
  for (const ParallelPort& port : listing.ports) {
    if (port.device.empty()) {
      text += port.name + " has no ppdev device; for --port ppdev load it: sudo modprobe ppdev\n";
    }
  }
#endif
  if (!listing.problem.empty()) text += "Not all could be read: " + listing.problem + "\n";
  return text;
}

}  // namespace lpt
