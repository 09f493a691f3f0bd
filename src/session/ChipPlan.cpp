#include "session/ChipPlan.h"

#include "support/RunErrors.h"
#include "support/TextParse.h"

namespace lpt {

namespace {

// --org and --word-order are refused alike on a 25xx: it has neither an
// organisation pin nor 16-bit words.
UsageError NotFor25Series(const std::string& option, const ChipPlan& plan) {
  return UsageError(option + " applies to 93-series chips; the " + std::string(plan.chip.name) +
                    " has no organisation pin and no 16-bit words");
}

}  // namespace

uint32_t ParseCount(const std::string& text, const std::string& option) {
  constexpr uint32_t kMax = 0xFFFFFFFF;
  const std::optional<uint64_t> value = ParseNumber(text, 0, kMax);
  if (!value) throw UsageError(option + " \"" + text + "\": " + NumberExpected(0, kMax, true));
  return static_cast<uint32_t>(*value);
}

std::string ChipLabel(const ChipPlan& plan) {
  std::string label = "the " + std::string(plan.chip.name);
  if (plan.microwire()) label += plan.wordBits == 16 ? " (x16)" : " (x8)";
  return label;
}

ChipPlan PlanChip(const PartChoice& part) {
  const std::optional<ChipInfo> chip = FindChip(part.chip);
  if (!chip) {
    throw UsageError("unknown chip \"" + part.chip + "\"; known chips: " + KnownChipNames());
  }
  ChipPlan plan{*chip};
  if (plan.microwire()) {
    plan.wordBits = part.org.value_or(DefaultWordBits(*chip));
    if (plan.wordBits != 8 && plan.wordBits != 16) {
      throw UsageError("--org " + std::to_string(plan.wordBits) +
                       ": expected 8 or 16 (the 93-series organisation)");
    }
    if (!HasWordBits(*chip, plan.wordBits)) {
      throw UsageError("--org " + std::to_string(plan.wordBits) + ": the " +
                       std::string(chip->name) + " has no ORG pin; it is " +
                       std::string(OrganisationText(*chip)));
    }
  } else if (part.org) {
    throw NotFor25Series("--org", plan);
  }
  plan.length = chip->sizeBytes;
  return plan;
}

void PlanRange(ChipPlan& plan, const RangeChoice& range) {
  const uint32_t size = plan.chip.sizeBytes;
  const std::string chipBytes =
      "the " + std::string(plan.chip.name) + "'s " + std::to_string(size) + " bytes";
  if (range.offset) plan.offset = ParseCount(*range.offset, "--offset");
  if (plan.offset >= size) {
    throw UsageError("--offset " + *range.offset + " is outside " + chipBytes);
  }
  plan.length = size - plan.offset;
  if (range.length) {
    plan.length = ParseCount(*range.length, "--length");
    if (plan.length == 0) throw UsageError("--length 0: nothing to do");
    if (plan.length > size - plan.offset) {
      throw UsageError("--offset " + range.offset.value_or("0") + " with --length " +
                       *range.length + " ends past " + chipBytes);
    }
  }
  if (plan.wordBits == 16 && (plan.offset % 2 != 0 || plan.length % 2 != 0)) {
    throw UsageError("--offset and --length must be even: " + ChipLabel(plan) +
                     " holds 16-bit words");
  }
  if (range.wordOrder && !plan.microwire()) throw NotFor25Series("--word-order", plan);
  plan.bigEndianWords = range.wordOrder == "be" && plan.wordBits == 16;
}

}  // namespace lpt
