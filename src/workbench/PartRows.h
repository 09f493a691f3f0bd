#pragma once
// The part picker's rows: every catalogue part, a 93xx with an ORG pin once
// for each organisation, and a search over them.
#include <string>
#include <vector>

#include "session/ChipPlan.h"

namespace lpt::workbench {

struct PartRow {
  PartChoice part;
  std::string label;  // "25640 (95640), 8192 bytes", "93C66 x16, 256 words"
};

std::vector<PartRow> PartRows();
// The rows whose label holds text, case-insensitive; every row for "".
std::vector<size_t> FindParts(const std::vector<PartRow>& rows, const std::string& text);
// The row for a part, or rows.size() when the catalogue has none such.
size_t RowOf(const std::vector<PartRow>& rows, const PartChoice& part);

}  // namespace lpt::workbench
