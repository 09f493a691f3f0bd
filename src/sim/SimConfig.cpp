#include "sim/SimConfig.h"

#include <limits>
#include <set>
#include <string_view>
#include <vector>

#include "chips/Catalogue.h"
#include "sim/FaultChips.h"
#include "sim/Microwire93Chip.h"
#include "sim/Spi25Chip.h"
#include "sim/WriteCycle.h"
#include "support/BinaryFile.h"
#include "support/RunErrors.h"

namespace lpt::sim {

namespace {

constexpr std::string_view kChipList =
    "25010, 25020, 25040, 93c46, 93c56, 93c66, 93c76, 93c86, empty, stuck-low, stuck-high";
constexpr std::string_view kKeyList =
    "image, org, time, access-ns, twc-ms, eral-ms, wral-ms, page, bp, fault, bad-addr, "
    "bad-bit, fail-after, probe";
constexpr std::string_view kFaultList = "writes-ignored, never-ready, bad-bit";

constexpr uint64_t kMaxAccessNs = 1'000'000'000;  // one second per register access
constexpr uint64_t kMaxCycleMs = 60'000;
constexpr uint64_t kMaxCount = std::numeric_limits<int64_t>::max();

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

[[noreturn]] void Fail(const std::string& what) {
  throw UsageError("sim: " + what);
}

bool IsStandAloneFault(const std::string& chip) {
  return chip == "empty" || chip == "stuck-low" || chip == "stuck-high";
}

// Decimal or 0x hex, at most max.
uint64_t ParseNumber(const std::string& key, const std::string& value, uint64_t max) {
  auto bad = [&]() -> uint64_t {
    Fail(key + "=" + value + ": expected a number from 0 to " + std::to_string(max) +
         " (decimal or 0x hex)");
  };
  std::string_view digits = value;
  unsigned base = 10;
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    base = 16;
    digits.remove_prefix(2);
  }
  if (digits.empty()) return bad();
  uint64_t result = 0;
  for (char c : digits) {
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return bad();
    }
    if (digit >= base || digit > max || result > (max - digit) / base) return bad();
    result = result * base + digit;
  }
  return result;
}

std::vector<std::string> SplitCommas(const std::string& text) {
  std::vector<std::string> items;
  size_t begin = 0;
  while (true) {
    size_t comma = text.find(',', begin);
    items.push_back(text.substr(begin, comma - begin));
    if (comma == std::string::npos) break;
    begin = comma + 1;
  }
  return items;
}

// Refuses the keys that do not fit the chosen chip, and half-given faults.
void CheckFitsChip(const SimConfig& config, const std::set<std::string>& given) {
  const std::optional<ChipInfo> info = FindChip(config.chip);
  auto refuse = [&](const char* key, const std::string& why) {
    if (given.count(key)) Fail(std::string(key) + "= " + why);
  };
  if (!info) {
    const std::string why = "needs a chip with a memory, not " + config.chip;
    for (const char* key : {"image", "org", "twc-ms", "eral-ms", "wral-ms", "page", "bp", "fault",
                            "bad-addr", "bad-bit"}) {
      refuse(key, why);
    }
    return;
  }
  const std::string name(info->name);
  if (info->family == ChipFamily::Spi25) {
    for (const char* key : {"org", "eral-ms", "wral-ms"})
      refuse(key, "applies to 93xx chips, not " + name);
    if (config.pageBytes) {
      const uint32_t page = *config.pageBytes;
      if (page == 0 || (page & (page - 1)) != 0 || page > info->sizeBytes) {
        Fail("page=" + std::to_string(page) + ": expected a power of two from 1 to " +
             std::to_string(info->sizeBytes));
      }
    }
  } else {
    for (const char* key : {"page", "bp"}) refuse(key, "applies to 25xx chips, not " + name);
  }
  if (config.badAddress) {
    if (*config.badAddress >= info->sizeBytes) {
      Fail("bad-addr=" + std::to_string(*config.badAddress) + ": the " + name + " has bytes 0 to " +
           std::to_string(info->sizeBytes - 1));
    }
    if (!given.count("fault=bad-bit")) Fail("bad-addr= needs fault=bad-bit");
  } else if (given.count("fault=bad-bit")) {
    Fail("fault=bad-bit needs bad-addr=N (and bad-bit=0..7, default 0)");
  } else if (given.count("bad-bit")) {
    Fail("bad-bit= needs fault=bad-bit and bad-addr=N");
  }
}

}  // namespace

SimConfig ParseSimConfig(const std::string& text) {
  SimConfig config;
  std::vector<std::string> items = SplitCommas(text);
  size_t first = 0;
  if (items[0].find('=') == std::string::npos) {
    // The chip comes first; an empty first item keeps the default.
    if (!items[0].empty()) {
      const std::string chip = Lower(items[0]);
      if (!FindChip(chip) && !IsStandAloneFault(chip)) {
        Fail("unknown chip \"" + items[0] + "\"; expected one of " + std::string(kChipList));
      }
      config.chip = chip;
    }
    first = 1;
  }
  std::set<std::string> given;
  for (size_t i = first; i < items.size(); ++i) {
    const std::string& item = items[i];
    const size_t equals = item.find('=');
    if (equals == std::string::npos) {
      Fail("\"" + item +
           "\" is not KEY=VALUE (the chip may only come first); keys: " + std::string(kKeyList));
    }
    const std::string key = Lower(item.substr(0, equals));
    const std::string value = item.substr(equals + 1);
    const std::string word = Lower(value);
    const std::string once = key == "fault" ? key + "=" + word : key;
    if (!given.insert(once).second) Fail(once + " given twice");
    auto expect = [&](const char* accepted) -> void {
      Fail(key + "=" + value + ": expected " + accepted);
    };
    if (key == "image") {
      if (value.empty()) expect("a file name");
      config.image = value;
    } else if (key == "org") {
      if (value != "8" && value != "16") expect("8 or 16");
      config.org = value == "8" ? 8 : 16;
    } else if (key == "time") {
      if (word != "virtual" && word != "real") expect("virtual or real");
      config.time = word == "virtual" ? Clock::Mode::Virtual : Clock::Mode::Real;
    } else if (key == "access-ns") {
      config.accessNs = ParseNumber(key, value, kMaxAccessNs);
    } else if (key == "twc-ms") {
      config.twcMs = static_cast<uint32_t>(ParseNumber(key, value, kMaxCycleMs));
    } else if (key == "eral-ms") {
      config.eralMs = static_cast<uint32_t>(ParseNumber(key, value, kMaxCycleMs));
    } else if (key == "wral-ms") {
      config.wralMs = static_cast<uint32_t>(ParseNumber(key, value, kMaxCycleMs));
    } else if (key == "page") {
      config.pageBytes = static_cast<uint32_t>(ParseNumber(key, value, 1u << 16));
    } else if (key == "bp") {
      config.blockProtect = static_cast<uint8_t>(ParseNumber(key, value, 3));
    } else if (key == "fault") {
      if (word == "writes-ignored") {
        config.writesIgnored = true;
      } else if (word == "never-ready") {
        config.neverReady = true;
      } else if (word != "bad-bit") {
        expect(std::string(kFaultList).c_str());
      }
    } else if (key == "bad-addr") {
      config.badAddress = static_cast<uint32_t>(ParseNumber(key, value, 1u << 16));
    } else if (key == "bad-bit") {
      config.badBit = static_cast<int>(ParseNumber(key, value, 7));
    } else if (key == "fail-after") {
      config.failAfter = ParseNumber(key, value, kMaxCount);
    } else if (key == "probe") {
      if (word != "fault") expect("fault");
      config.probeFault = true;
    } else {
      Fail("unknown option \"" + key + "\"; expected one of " + std::string(kKeyList));
    }
  }
  CheckFitsChip(config, given);
  return config;
}

std::unique_ptr<Chip> MakeChip(const SimConfig& config) {
  if (config.chip == "empty") return nullptr;
  if (config.chip == "stuck-low" || config.chip == "stuck-high") {
    return std::make_unique<StuckChip>(config.chip == "stuck-high");
  }
  const std::optional<ChipInfo> info = FindChip(config.chip);
  if (!info)
    Fail("unknown chip \"" + config.chip + "\"; expected one of " + std::string(kChipList));

  ChipFaults faults;
  faults.writesIgnored = config.writesIgnored;
  faults.neverReady = config.neverReady;
  faults.badAddress = config.badAddress;
  faults.badBit = config.badBit;

  std::unique_ptr<Chip> chip;
  if (info->family == ChipFamily::Spi25) {
    Spi25Params params = DefaultSpi25Params(*info);
    if (config.twcMs) params.writeCycleNs = *config.twcMs * kNsPerMs;
    if (config.pageBytes) params.pageBytes = *config.pageBytes;
    params.blockProtect = config.blockProtect;
    if (config.wpen) {
      if (!info->statusHasWpen) {
        Fail("wpen= applies to the 25080 and larger; the " + std::string(info->name) +
             " has no WPEN bit");
      }
      params.wpen = *config.wpen;
    }
    params.faults = faults;
    chip = std::make_unique<Spi25Chip>(params);
  } else {
    Microwire93Params params = DefaultMicrowire93Params(*info);
    if (config.org && info->organisation != Organisation::OrgPin) {
      Fail("org= ties the ORG pin; the " + std::string(info->name) + " has none (" +
           std::string(OrganisationText(*info)) + ")");
    }
    params.org = config.org;
    if (config.twcMs) params.writeCycleNs = *config.twcMs * kNsPerMs;
    if (config.eralMs) params.eraseAllNs = *config.eralMs * kNsPerMs;
    if (config.wralMs) params.writeAllNs = *config.wralMs * kNsPerMs;
    params.faults = faults;
    chip = std::make_unique<Microwire93Chip>(params);
  }

  if (!config.image.empty()) {
    std::vector<uint8_t> bytes;
    try {
      // The image is stored back at the end: a file that cannot take it is
      // refused now, before the chip's new contents could be lost.
      bytes = ReadWholeFile(config.image, OpenMode::ReadWrite);
    } catch (const FileError& error) {
      Fail("image \"" + config.image +
           "\" cannot be opened for reading and writing back: " + error.what());
    }
    if (bytes.size() != info->sizeBytes) {
      Fail("image \"" + config.image + "\" holds " + std::to_string(bytes.size()) + " bytes; the " +
           std::string(info->name) + " holds " + std::to_string(info->sizeBytes) + " bytes");
    }
    chip->Memory() = std::move(bytes);
  }
  return chip;
}

void StoreImage(Chip& chip, const std::string& path) {
  WriteFileAtomically(path, chip.Memory());
}

}  // namespace lpt::sim
