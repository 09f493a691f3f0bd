#include "production/JobFile.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <sstream>

#include "chips/Adapter.h"
#include "production/PatchForm.h"
#include "support/BinaryFile.h"
#include "support/TextParse.h"

namespace lpt {

namespace {

// Larger job or CSV files are no job's: a pool of a million rows is read
// in well under a second, and a wrong file given by mistake is refused
// before it fills the memory.
constexpr uint64_t kLargestJobFile = 1 << 20;
constexpr uint64_t kLargestCsvFile = 64 << 20;
constexpr uint32_t kMacBytes = 6;

struct Entry {
  std::string value;
  int line = 0;
};

// One section: the top of the file or a [field NAME].
struct Section {
  std::string name;  // empty for the top
  int line = 0;
  std::map<std::string, Entry> keys;
};

const char* const kTopKeys[] = {"name", "part",  "org",    "adapter",
                                "port", "image", "values", "on-fail"};
const char* const kFieldKeys[] = {"address", "length", "form", "prefix",
                                  "first",   "step",   "last", "column"};

struct NamedForm {
  const char* name;
  PatchForm form;
};
constexpr NamedForm kForms[] = {{"le", PatchForm::LittleEndian},
                                {"be", PatchForm::BigEndian},
                                {"bcd", PatchForm::Bcd},
                                {"ascii-dec", PatchForm::AsciiDecimal},
                                {"ascii-hex", PatchForm::AsciiHex},
                                {"mac", PatchForm::Mac}};

std::string ReadTextFile(const std::string& path, size_t limit) {
  const std::vector<uint8_t> bytes = ReadWholeFile(path, OpenMode::ReadOnly, limit);
  return std::string(bytes.begin(), bytes.end());
}

std::string Trim(std::string_view text) {
  const size_t start = text.find_first_not_of(" \t\r");
  if (start == std::string_view::npos) return "";
  const size_t end = text.find_last_not_of(" \t\r");
  return std::string(text.substr(start, end - start + 1));
}

class Reader {
 public:
  explicit Reader(std::string fileName) : file_(std::move(fileName)) {}

  [[noreturn]] void Fail(int line, const std::string& what, const std::string& message) const {
    throw JobError(file_ + ":" + std::to_string(line) + ": " + what + ": " + message);
  }

  std::vector<Section> Sections(const std::string& text) const {
    std::vector<Section> sections(1);
    std::istringstream in(text);
    std::string raw;
    for (int line = 1; std::getline(in, raw); ++line) {
      const std::string content = Trim(raw.substr(0, raw.find('#')));
      if (content.empty()) continue;
      if (content.front() == '[') {
        sections.push_back(Header(content, line, sections));
        continue;
      }
      const size_t equals = content.find('=');
      if (equals == std::string::npos) {
        Fail(line, content, "expected \"key = value\" or \"[field NAME]\"");
      }
      const std::string key = Lower(Trim(content.substr(0, equals)));
      const std::string value = Trim(content.substr(equals + 1));
      Section& section = sections.back();
      const auto& known = section.name.empty() ? kTopKeys : kFieldKeys;
      if (std::find_if(std::begin(known), std::end(known),
                       [&](const char* k) { return key == k; }) == std::end(known)) {
        std::string list;
        for (const char* k : known) list += std::string(list.empty() ? "" : ", ") + k;
        Fail(line, key.empty() ? "=" : key,
             std::string("unknown key ") + (section.name.empty() ? "" : "in a field ") +
                 "(expected one of " + list + ")");
      }
      if (value.empty()) Fail(line, key, "no value after '='");
      if (section.keys.count(key)) {
        Fail(line, key,
             "given twice (first on line " + std::to_string(section.keys[key].line) + ")");
      }
      section.keys[key] = {value, line};
    }
    return sections;
  }

  uint64_t Number(const Entry& entry, const std::string& key, uint64_t max) const {
    const std::optional<uint64_t> value = ParseNumber(entry.value, 0, max);
    if (!value) Fail(entry.line, key, "\"" + entry.value + "\": " + NumberExpected(0, max));
    return *value;
  }

  const std::string& file() const { return file_; }

 private:
  Section Header(const std::string& content, int line, const std::vector<Section>& done) const {
    const std::string inner =
        content.back() == ']' ? Trim(content.substr(1, content.size() - 2)) : std::string();
    const std::string kind = inner.substr(0, inner.find_first_of(" \t"));
    const std::string name =
        kind.size() < inner.size() ? Trim(inner.substr(kind.size())) : std::string();
    if (Lower(kind) != "field" || name.empty()) {
      Fail(line, content, "expected a section \"[field NAME]\"");
    }
    const bool plain = std::all_of(name.begin(), name.end(), [](char c) {
      return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
    });
    if (!plain) Fail(line, content, "a field's name is letters, digits, '-' and '_'");
    for (const Section& section : done) {
      if (section.name == name) {
        Fail(
            line, content,
            "a second field \"" + name + "\" (first on line " + std::to_string(section.line) + ")");
      }
    }
    return Section{name, line, {}};
  }

  std::string file_;
};

const Entry* Find(const Section& section, const std::string& key) {
  const auto it = section.keys.find(key);
  return it == section.keys.end() ? nullptr : &it->second;
}

std::string Resolved(const std::string& folder, const std::string& name) {
  const std::filesystem::path path(name);
  if (path.is_absolute() || folder.empty()) return name;
  return (std::filesystem::path(folder) / path).string();
}

std::vector<uint8_t> Prefix(const Reader& reader, const Entry& entry) {
  std::vector<uint8_t> bytes;
  std::string rest = entry.value;
  while (!rest.empty()) {
    const size_t colon = rest.find_first_of(":-");
    const std::string part = rest.substr(0, colon);
    const std::optional<uint64_t> byte = ParseNumber("0x" + part, 0, 0xFF);
    if (part.empty() || part.size() > 2 || !byte) {
      reader.Fail(entry.line, "prefix",
                  "\"" + entry.value + "\": expected hex bytes such as 02:00:5E");
    }
    bytes.push_back(static_cast<uint8_t>(*byte));
    rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
    if (colon != std::string::npos && rest.empty()) {
      reader.Fail(entry.line, "prefix", "\"" + entry.value + "\" ends with a separator");
    }
  }
  if (bytes.empty() || bytes.size() >= kMacBytes) {
    reader.Fail(entry.line, "prefix", "a MAC prefix is 1 to 5 bytes");
  }
  return bytes;
}

JobField Field(const Reader& reader, const Section& section, const ChipPlan& plan, bool fromCsv) {
  JobField field;
  field.name = section.name;
  field.line = section.line;
  const std::string where = "[field " + section.name + "]";
  auto required = [&](const char* key) -> const Entry& {
    const Entry* entry = Find(section, key);
    if (!entry) reader.Fail(section.line, where, std::string("no ") + key + " given");
    return *entry;
  };

  const Entry& form = required("form");
  const auto named = std::find_if(std::begin(kForms), std::end(kForms),
                                  [&](const NamedForm& f) { return Lower(form.value) == f.name; });
  if (named == std::end(kForms)) {
    reader.Fail(form.line, "form",
                "\"" + form.value + "\": expected le, be, bcd, ascii-dec, ascii-hex or mac");
  }
  field.form = named->form;
  const uint32_t size = plan.chip.sizeBytes;
  const Entry& address = required("address");
  field.address = static_cast<uint32_t>(reader.Number(address, "address", size - 1));

  const Entry* length = Find(section, "length");
  if (field.form == PatchForm::Mac) {
    if (length && reader.Number(*length, "length", UINT32_MAX) != kMacBytes) {
      reader.Fail(length->line, "length", "a MAC address is 6 bytes");
    }
    field.length = kMacBytes;
    const Entry* prefix = Find(section, "prefix");
    if (prefix) field.prefix = Prefix(reader, *prefix);
  } else {
    if (const Entry* prefix = Find(section, "prefix")) {
      reader.Fail(prefix->line, "prefix", "only a mac field has a prefix");
    }
    // Past 8 binary bytes (or the digits of 2^64) a value would not fit
    // the sequence's arithmetic; a longer field is no serial number.
    const uint32_t longest =
        field.form == PatchForm::LittleEndian || field.form == PatchForm::BigEndian ? 8
        : field.form == PatchForm::Bcd                                              ? 10
        : field.form == PatchForm::AsciiHex                                         ? 16
                                                                                    : 20;
    field.length = static_cast<uint32_t>(reader.Number(required("length"), "length", longest));
    if (field.length == 0) reader.Fail(required("length").line, "length", "a field of no bytes");
  }
  if (uint64_t{field.address} + field.length > size) {
    reader.Fail(address.line, "address",
                HexText(field.address) + " + " + std::to_string(field.length) +
                    " bytes is outside the " + std::string(plan.chip.name) + "'s " +
                    std::to_string(size) + " bytes");
  }

  const uint64_t largest = LargestValue(field);
  if (fromCsv) {
    field.column = required("column").value;
    for (const char* key : {"first", "step", "last"}) {
      if (const Entry* entry = Find(section, key)) {
        reader.Fail(entry->line, key, "the values come from the CSV file (values =)");
      }
    }
    return field;
  }
  if (const Entry* column = Find(section, "column")) {
    reader.Fail(column->line, "column", "a column needs the CSV file named by \"values =\"");
  }
  field.first = reader.Number(required("first"), "first", largest);
  field.last = reader.Number(required("last"), "last", largest);
  if (const Entry* step = Find(section, "step")) {
    field.step = reader.Number(*step, "step", UINT64_MAX);
    if (field.step == 0)
      reader.Fail(step->line, "step", "a step of 0 never reaches the last value");
  }
  const int lastLine = required("last").line;
  if (field.last < field.first) {
    reader.Fail(
        lastLine, "last",
        std::to_string(field.last) + " is below the first value " + std::to_string(field.first));
  }
  if ((field.last - field.first) % field.step != 0) {
    const Entry* step = Find(section, "step");
    reader.Fail(step ? step->line : lastLine, "step",
                std::to_string(field.step) + " from " + std::to_string(field.first) +
                    " never reaches the last value " + std::to_string(field.last));
  }
  return field;
}

void CheckOverlaps(const Reader& reader, const std::vector<JobField>& fields) {
  for (size_t a = 0; a < fields.size(); ++a) {
    for (size_t b = 0; b < a; ++b) {
      const JobField& x = fields[a];
      const JobField& y = fields[b];
      if (x.address < y.address + y.length && y.address < x.address + x.length) {
        reader.Fail(x.line, "[field " + x.name + "]",
                    "its bytes " + HexText(x.address) + "-" + HexText(x.address + x.length - 1) +
                        " overlap those of field \"" + y.name + "\" (" + HexText(y.address) + "-" +
                        HexText(y.address + y.length - 1) + ")");
      }
    }
  }
}

std::vector<std::string> CsvCells(const std::string& line) {
  std::vector<std::string> cells;
  std::string cell;
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        cell += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        cell += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      cells.push_back(Trim(cell));
      cell.clear();
    } else {
      cell += c;
    }
  }
  cells.push_back(Trim(cell));
  return cells;
}

void ReadCsv(Job& job, const Entry& values) {
  const std::string text = ReadTextFile(job.valuesFile, kLargestCsvFile);
  const Reader csv(job.valuesFile);
  std::istringstream in(text);
  std::string raw;
  std::vector<int> columns;  // per field, its cell
  for (int line = 1; std::getline(in, raw); ++line) {
    if (Trim(raw).empty()) continue;
    const std::vector<std::string> cells = CsvCells(raw);
    if (columns.empty()) {
      for (const JobField& field : job.fields) {
        const auto at = std::find(cells.begin(), cells.end(), field.column);
        if (at == cells.end()) {
          Reader(job.path).Fail(values.line, "values",
                                job.valuesFile + " has no column \"" + field.column + "\" (field " +
                                    field.name + ") in its first line");
        }
        columns.push_back(static_cast<int>(at - cells.begin()));
      }
      continue;
    }
    std::vector<uint64_t> row;
    for (size_t f = 0; f < job.fields.size(); ++f) {
      const JobField& field = job.fields[f];
      if (static_cast<size_t>(columns[f]) >= cells.size() || cells[columns[f]].empty()) {
        csv.Fail(line, field.column, "no value");
      }
      std::string why;
      const std::optional<uint64_t> value = ParseCell(field, cells[columns[f]], why);
      if (!value) csv.Fail(line, field.column, why);
      row.push_back(*value);
    }
    job.rows.push_back(std::move(row));
    job.rowLines.push_back(line);
  }
  if (job.rows.empty())
    Reader(job.path).Fail(values.line, "values", job.valuesFile + " has no rows");
}

}  // namespace

uint64_t Job::poolSize() const {
  if (!valuesFile.empty()) return rows.size();
  uint64_t size = UINT64_MAX;
  for (const JobField& field : fields) {
    size = std::min(size, (field.last - field.first) / field.step + 1);
  }
  return size;
}

uint64_t Job::FieldValue(size_t f, uint64_t index) const {
  if (!valuesFile.empty()) return rows.at(index).at(f);
  return fields[f].first + index * fields[f].step;
}

const char* FormName(PatchForm form) {
  for (const NamedForm& f : kForms) {
    if (f.form == form) return f.name;
  }
  return "?";
}

Job ParseJob(const std::string& text, const std::string& fileName, const std::string& folder) {
  const Reader reader(fileName);
  const std::vector<Section> sections = reader.Sections(text);
  const Section& top = sections.front();
  Job job;
  job.path = fileName;
  job.name = std::filesystem::path(fileName).stem().string();
  if (const Entry* name = Find(top, "name")) job.name = name->value;

  const Entry* part = Find(top, "part");
  if (!part) reader.Fail(1, "part", "no part given (part = 25040, for example)");
  job.part.chip = part->value;
  ChipPlan plan;
  try {
    plan = PlanChip(job.part);
  } catch (const UsageError& error) {
    reader.Fail(part->line, "part", error.what());
  }
  if (const Entry* org = Find(top, "org")) {
    const uint64_t bits = reader.Number(*org, "org", 16);
    if (bits != 8 && bits != 16) reader.Fail(org->line, "org", "expected 8 or 16");
    if (!plan.microwire()) {
      reader.Fail(org->line, "org",
                  "the " + std::string(plan.chip.name) +
                      " has no organisation pin; org is for 93-series parts");
    }
    job.part.org = static_cast<int>(bits);
    try {
      plan = PlanChip(job.part);
    } catch (const UsageError& error) {
      reader.Fail(org->line, "org", error.what());
    }
  }
  if (const Entry* adapter = Find(top, "adapter")) {
    // A built-in name, or a profile file found beside the job as its image
    // is; checked now, so that a bad profile stops the job before any chip.
    const std::string& given = adapter->value;
    const auto builtIn =
        std::find_if(BuiltInAdapters().begin(), BuiltInAdapters().end(),
                     [&](const Adapter& known) { return Lower(known.name) == Lower(given); });
    job.adapter = builtIn != BuiltInAdapters().end() ? builtIn->name : Resolved(folder, given);
    job.adapterNamed = true;
    std::string refused;
    try {
      refused = AdapterRefuses(LoadAdapter(job.adapter), plan.i2c(), plan.chip.name);
    } catch (const UsageError& error) {
      reader.Fail(adapter->line, "adapter", error.what());
    }
    if (!refused.empty()) reader.Fail(adapter->line, "adapter", refused);
  }

  if (const Entry* port = Find(top, "port")) job.port = port->value;
  const Entry* image = Find(top, "image");
  if (!image) reader.Fail(1, "image", "no image given (image = board.bin, for example)");
  job.image = Resolved(folder, image->value);
  if (const Entry* onFail = Find(top, "on-fail")) {
    const std::string value = Lower(onFail->value);
    if (value != "void" && value != "next") {
      reader.Fail(onFail->line, "on-fail", "\"" + onFail->value + "\": expected void or next");
    }
    job.onFail = value == "void" ? OnFail::Void : OnFail::Next;
  }
  const Entry* values = Find(top, "values");
  if (values) job.valuesFile = Resolved(folder, values->value);

  if (sections.size() == 1) {
    reader.Fail(1, "[field NAME]", "no field to patch per chip; the job needs at least one");
  }
  for (size_t i = 1; i < sections.size(); ++i) {
    job.fields.push_back(Field(reader, sections[i], plan, values != nullptr));
  }
  CheckOverlaps(reader, job.fields);
  if (values) ReadCsv(job, *values);
  return job;
}

Job LoadJob(const std::string& path) {
  const std::string text = ReadTextFile(path, kLargestJobFile);
  return ParseJob(text, path, std::filesystem::path(path).parent_path().string());
}

}  // namespace lpt
