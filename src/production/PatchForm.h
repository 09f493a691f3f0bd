#pragma once
// A field's value as the bytes its form lays into the image, and as the
// text the record and the run's lines show.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "production/Job.h"

namespace lpt {

// The largest value the field's bytes can hold in its form (after the
// prefix, for a MAC address).
uint64_t LargestValue(const JobField& field);
// The field's length in bytes; value must be at most LargestValue.
std::vector<uint8_t> EncodeValue(const JobField& field, uint64_t value);
// "1002" for the numeric forms, "0003E8" for ascii-hex, "02:00:5E:00:00:01"
// for a MAC address.
std::string ValueText(const JobField& field, uint64_t value);
// A CSV cell as the field's value: a number (decimal or 0x hex), hex digits
// for ascii-hex, a whole MAC address (with the field's prefix) for mac.
// nullopt with why set when it does not fit.
std::optional<uint64_t> ParseCell(const JobField& field, const std::string& cell, std::string& why);
// Lays every field's value for pool value index into image.
void PatchImage(const Job& job, uint64_t index, std::vector<uint8_t>& image);
// "serial=1002 mac=02:00:5E:00:00:01" (and "row 4: " first for a CSV job).
std::string ValuesText(const Job& job, uint64_t index);

}  // namespace lpt
