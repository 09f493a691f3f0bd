#pragma once
// A production job as its file describes it: the part, the adapter and the
// port, the image every chip gets, and the fields patched per chip, each
// from a sequence of numbers or from a column of a CSV file.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "session/ChipPlan.h"

namespace lpt {

// How a field's value is laid into its bytes.
enum class PatchForm {
  LittleEndian,  // "le": binary, lowest byte first
  BigEndian,     // "be": binary, highest byte first
  Bcd,           // "bcd": two decimal digits a byte, highest first
  AsciiDecimal,  // "ascii-dec": decimal digits, zero-padded to the length
  AsciiHex,      // "ascii-hex": upper-case hex digits, zero-padded
  Mac,           // "mac": six bytes, a fixed prefix and the value after it
};

struct JobField {
  std::string name;
  int line = 0;  // of its [field NAME] header, for messages
  uint32_t address = 0;
  uint32_t length = 0;
  PatchForm form = PatchForm::LittleEndian;
  std::vector<uint8_t> prefix;  // mac: the fixed first bytes
  // A sequence: first, first + step, ... up to last.
  uint64_t first = 0;
  uint64_t step = 1;
  uint64_t last = 0;
  std::string column;  // else the CSV column the values come from
};

// What a chip that fails its verify does with its value.
enum class OnFail {
  Void,  // the value is never used again (the failed chip may hold it)
  Next,  // the next chip gets the same value
};

struct Job {
  std::string path;  // the job file as given
  std::string name;  // "name =", else the file's name without extension
  PartChoice part;
  // The wiring: what the job names; the record holds the one a run used
  // (--adapter, LPT_EEPROM_ADAPTER, else the socket's).
  std::string adapter = "socket";
  bool adapterNamed = false;  // the job file has an adapter line
  std::optional<std::string> port;
  std::string image;       // resolved against the job's folder
  std::string valuesFile;  // the CSV, resolved alike; empty for sequences
  OnFail onFail = OnFail::Void;
  std::vector<JobField> fields;
  // The CSV's rows, each with a value for every field (in field order),
  // and the line each row is on.
  std::vector<std::vector<uint64_t>> rows;
  std::vector<int> rowLines;

  // How many chips the values last for: the CSV's rows, else the shortest
  // field's sequence.
  uint64_t poolSize() const;
  // Field f's value for the pool's value number index (from 0).
  uint64_t FieldValue(size_t f, uint64_t index) const;
};

}  // namespace lpt
