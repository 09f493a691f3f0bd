#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

#include "hardware/PortList.h"

namespace lpt {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPrefix = "parport";

// "parport12" -> 12; nullopt for any other name ("default", "parport", "parportx").
std::optional<unsigned> PortNumber(const std::string& name) {
  if (name.size() <= kPrefix.size() || name.compare(0, kPrefix.size(), kPrefix) != 0) {
    return std::nullopt;
  }
  unsigned number = 0;
  for (size_t i = kPrefix.size(); i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9' || number > 9999) return std::nullopt;
    number = number * 10 + static_cast<unsigned>(name[i] - '0');
  }
  return number;
}

std::string FirstLine(const fs::path& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// base-addr holds the base and the ECP base (0 for none), in decimal,
// separated by a tab.
void ReadBases(const fs::path& file, ParallelPort& port) {
  std::istringstream line(FirstLine(file));
  uint64_t base = 0, high = 0;
  if (!(line >> base) || base == 0 || base > 0xFFFF) return;
  port.base = static_cast<uint32_t>(base);
  if (line >> high && high != 0 && high <= 0xFFFF) {
    // The ECP block has three registers, as the standard block has.
    port.ranges.push_back({static_cast<uint32_t>(high), static_cast<uint32_t>(high + 2)});
  }
}

// Each entry of folder named parportN, as the port numbered N.
template <class Visit>
std::error_code ForEachPortEntry(const std::string& folder, std::map<unsigned, ParallelPort>& found,
                                 Visit visit) {
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (const std::optional<unsigned> number = PortNumber(name)) {
      ParallelPort& port = found[*number];
      port.name = name;
      visit(entry.path(), port);
    }
  }
  return error;
}

}  // namespace

PortListing ListParallelPorts(const PortListSource& source) {
  PortListing listing;
  std::map<unsigned, ParallelPort> found;
  // The kernel's own list: every port its parport driver holds, with or
  // without a ppdev device.
  ForEachPortEntry(source.procFolder, found, [](const fs::path& entry, ParallelPort& port) {
    ReadBases(entry / "base-addr", port);
    port.modes = FirstLine(entry / "modes");
  });
  // The devices, which a program opens: a device the kernel does not list
  // (its /proc entries hidden) is still a port.
  const std::error_code error = ForEachPortEntry(
      source.devFolder, found,
      [](const fs::path& entry, ParallelPort& port) { port.device = entry.string(); });
  if (error && error != std::errc::no_such_file_or_directory) {
    listing.problem = source.devFolder + " cannot be read: " + error.message();
  }
  for (auto& [number, port] : found) listing.ports.push_back(std::move(port));
  return listing;
}

}  // namespace lpt
