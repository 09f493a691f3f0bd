/*
 * Builds the list of selectable parts from the catalogue and looks rows up by label text or by
 * part. A row's index is its identity for callers, and the order in which rows are added decides
 * which one an unspecific lookup finds.
 */
#include "workbench/PartRows.h"

#include "support/TextParse.h"

namespace lpt::workbench {

namespace {

std::string Label(const ChipInfo& chip, int wordBits) {
  std::string label(chip.name);
  if (!chip.alias.empty()) label += " (" + std::string(chip.alias) + ")";
  if (chip.family == ChipFamily::Microwire93) {
    label += " x" + std::to_string(wordBits) + ", ";
    // Sizes are held in bytes, so a 16-bit part of 512 bytes reads "256 words".
    label += wordBits == 16 ? std::to_string(chip.sizeBytes / 2) + " words"
                            : std::to_string(chip.sizeBytes) + " bytes";
  } else {
    label += ", " + std::to_string(chip.sizeBytes) + " bytes";
  }
  return label;
}

}  // namespace

std::vector<PartRow> PartRows() {
  std::vector<PartRow> rows;
  auto add = [&rows](const ChipInfo& chip, std::optional<int> org, int wordBits) {
    PartRow row;
    row.part.chip = std::string(chip.name);
    row.part.org = org;
    row.label = Label(chip, wordBits);
    rows.push_back(std::move(row));
  };
  for (const ChipInfo& chip : kCatalogue) {
    if (chip.family != ChipFamily::Microwire93) {
      add(chip, std::nullopt, 8);
    } else if (chip.organisation == Organisation::OrgPin) {
      // The x16 row goes in first, so RowOf gives it for such a part when no organisation is
      // named.
      add(chip, 16, 16);
      add(chip, 8, 8);
    } else {
      // A fixed organisation is the part's own: no ORG to ask for.
      add(chip, std::nullopt, chip.organisation == Organisation::X16Only ? 16 : 8);
    }
  }
  return rows;
}

std::vector<size_t> FindParts(const std::vector<PartRow>& rows, const std::string& text) {
  const std::string wanted = Lower(text);
  std::vector<size_t> found;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (Lower(rows[i].label).find(wanted) != std::string::npos) found.push_back(i);
  }
  return found;
}

// The name is resolved through FindChip first, then rows are compared by the catalogue's name. An
// organisation missing on either side matches, so a fixed part is found whatever org is asked for.
size_t RowOf(const std::vector<PartRow>& rows, const PartChoice& part) {
  const std::optional<ChipInfo> chip = FindChip(part.chip);
  if (!chip) return rows.size();
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].part.chip != chip->name) continue;
    if (!rows[i].part.org || !part.org || *rows[i].part.org == *part.org) return i;
  }
  return rows.size();
}

}  // namespace lpt::workbench
