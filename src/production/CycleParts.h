#pragma once
// What a production run's loops on one socket and on a gang board share:
// the bytes each chip's write covers, what becomes of its value, and the
// texts of its row and lines.
#include <cstdint>
#include <string>
#include <vector>

#include "production/Job.h"
#include "production/JobRecord.h"

namespace lpt {

// The image's set bytes and every field's: the fields are written whatever
// the image leaves out. Empty (the whole range) stays empty.
std::vector<bool> SetWithFields(const Job& job, const std::vector<bool>& set);
// "00a1b2c3": the CRC-32 of bytes, as the record keeps it.
std::string Crc32Text(const std::vector<uint8_t>& bytes);
// What becomes of a chip's value after its verify: used where it passed,
// else as the job's on-fail says.
ValueState ValueStateAfter(const Job& job, bool verified);
// "; its value is void" or "; its value goes to the next chip": the end of
// a failed chip's outcome line.
std::string FailedValueText(ValueState state);
// "1 chip", "3 chips".
std::string Plural(uint64_t n, const char* one);

}  // namespace lpt
