#include "production/CycleParts.h"

#include <cstdio>

#include "support/Checksums.h"

namespace lpt {

std::vector<bool> SetWithFields(const Job& job, const std::vector<bool>& set) {
  std::vector<bool> fieldSet = set;
  if (fieldSet.empty()) return fieldSet;
  for (const JobField& field : job.fields) {
    for (uint32_t i = 0; i < field.length; ++i) fieldSet.at(field.address + i) = true;
  }
  return fieldSet;
}

std::string Crc32Text(const std::vector<uint8_t>& bytes) {
  char text[16];
  std::snprintf(text, sizeof text, "%08x", Crc32(bytes));
  return text;
}

ValueState ValueStateAfter(const Job& job, bool verified) {
  if (verified) return ValueState::Used;
  return job.onFail == OnFail::Void ? ValueState::Voided : ValueState::Free;
}

std::string FailedValueText(ValueState state) {
  return state == ValueState::Voided ? "; its value is void" : "; its value goes to the next chip";
}

std::string Plural(uint64_t n, const char* one) {
  return std::to_string(n) + " " + one + (n == 1 ? "" : "s");
}

}  // namespace lpt
