#include "production/PatchForm.h"

#include <cstdio>

#include "support/TextParse.h"

namespace lpt {

namespace {

constexpr uint32_t kMacBytes = 6;

uint64_t PowerOrMax(uint64_t base, uint32_t exponent) {
  uint64_t result = 1;
  for (uint32_t i = 0; i < exponent; ++i) {
    if (result > UINT64_MAX / base) return UINT64_MAX;
    result *= base;
  }
  return result;
}

// The values below base^digits, or every uint64 where that is larger.
uint64_t Below(uint64_t base, uint32_t digits) {
  const uint64_t power = PowerOrMax(base, digits);
  return power == UINT64_MAX ? UINT64_MAX : power - 1;
}

std::string Digits(uint64_t value, uint32_t length, bool hex) {
  std::string text(length, '0');
  const uint64_t base = hex ? 16 : 10;
  for (uint32_t i = length; i > 0 && value > 0; --i) {
    text[i - 1] = "0123456789ABCDEF"[value % base];
    value /= base;
  }
  return text;
}

std::string MacText(const std::vector<uint8_t>& bytes) {
  std::string text;
  char part[4];
  for (uint8_t byte : bytes) {
    std::snprintf(part, sizeof part, "%s%02X", text.empty() ? "" : ":", byte);
    text += part;
  }
  return text;
}

}  // namespace

uint64_t LargestValue(const JobField& field) {
  switch (field.form) {
    case PatchForm::LittleEndian:
    case PatchForm::BigEndian:
      return Below(256, field.length);
    case PatchForm::Bcd:
      return Below(10, 2 * field.length);
    case PatchForm::AsciiDecimal:
      return Below(10, field.length);
    case PatchForm::AsciiHex:
      return Below(16, field.length);
    case PatchForm::Mac:
      return Below(256, kMacBytes - static_cast<uint32_t>(field.prefix.size()));
  }
  return 0;
}

std::vector<uint8_t> EncodeValue(const JobField& field, uint64_t value) {
  std::vector<uint8_t> bytes(field.length, 0);
  switch (field.form) {
    case PatchForm::LittleEndian:
      for (uint32_t i = 0; i < field.length; ++i, value >>= 8) bytes[i] = value & 0xFF;
      break;
    case PatchForm::BigEndian:
      for (uint32_t i = field.length; i > 0; --i, value >>= 8) bytes[i - 1] = value & 0xFF;
      break;
    case PatchForm::Bcd:
      for (uint32_t i = field.length; i > 0; --i) {
        const uint8_t low = value % 10;
        value /= 10;
        const uint8_t high = value % 10;
        value /= 10;
        bytes[i - 1] = static_cast<uint8_t>(high << 4 | low);
      }
      break;
    case PatchForm::AsciiDecimal:
    case PatchForm::AsciiHex: {
      const std::string text = Digits(value, field.length, field.form == PatchForm::AsciiHex);
      bytes.assign(text.begin(), text.end());
      break;
    }
    case PatchForm::Mac:
      for (size_t i = 0; i < field.prefix.size(); ++i) bytes[i] = field.prefix[i];
      for (uint32_t i = kMacBytes; i > field.prefix.size(); --i, value >>= 8) {
        bytes[i - 1] = value & 0xFF;
      }
      break;
  }
  return bytes;
}

std::string ValueText(const JobField& field, uint64_t value) {
  switch (field.form) {
    case PatchForm::AsciiHex:
      return Digits(value, field.length, true);
    case PatchForm::Mac:
      return MacText(EncodeValue(field, value));
    default:
      return std::to_string(value);
  }
}

std::optional<uint64_t> ParseCell(const JobField& field, const std::string& cell,
                                  std::string& why) {
  const uint64_t largest = LargestValue(field);
  if (field.form == PatchForm::Mac) {
    // "02:00:5E:00:00:01" or with '-' between the bytes.
    std::vector<uint8_t> bytes;
    size_t at = 0;
    while (at <= cell.size() && bytes.size() < kMacBytes) {
      const std::optional<uint64_t> byte = ParseNumber("0x" + cell.substr(at, 2), 0, 0xFF);
      if (!byte || at + 2 > cell.size()) break;
      bytes.push_back(static_cast<uint8_t>(*byte));
      at += 2;
      if (at < cell.size() && (cell[at] == ':' || cell[at] == '-')) ++at;
    }
    if (bytes.size() != kMacBytes || at != cell.size()) {
      why = "\"" + cell + "\" is not a MAC address (six hex bytes such as 02:00:5E:00:00:01)";
      return std::nullopt;
    }
    for (size_t i = 0; i < field.prefix.size(); ++i) {
      if (bytes[i] != field.prefix[i]) {
        why = cell + " does not begin with the prefix " + MacText(field.prefix);
        return std::nullopt;
      }
    }
    uint64_t value = 0;
    for (size_t i = field.prefix.size(); i < kMacBytes; ++i) value = value << 8 | bytes[i];
    return value;
  }
  const std::optional<uint64_t> value = field.form == PatchForm::AsciiHex
                                            ? ParseNumber("0x" + cell, 0, largest)
                                            : ParseNumber(cell, 0, largest);
  if (!value) {
    why = "\"" + cell + "\": " +
          (field.form == PatchForm::AsciiHex
               ? "expected hex digits up to " + Digits(largest, field.length, true)
               : NumberExpected(0, largest));
  }
  return value;
}

void PatchImage(const Job& job, uint64_t index, std::vector<uint8_t>& image) {
  for (size_t f = 0; f < job.fields.size(); ++f) {
    const JobField& field = job.fields[f];
    const std::vector<uint8_t> bytes = EncodeValue(field, job.FieldValue(f, index));
    for (uint32_t i = 0; i < field.length; ++i) image.at(field.address + i) = bytes[i];
  }
}

std::string ValuesText(const Job& job, uint64_t index) {
  std::string text;
  if (!job.rows.empty()) text = "row " + std::to_string(index + 1) + ":";
  for (size_t f = 0; f < job.fields.size(); ++f) {
    if (!text.empty()) text += ' ';
    text += job.fields[f].name + "=" + ValueText(job.fields[f], job.FieldValue(f, index));
  }
  return text;
}

}  // namespace lpt
