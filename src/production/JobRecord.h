#pragma once
// A job's record and its pool of values in a database: a row for every
// chip (time, station, part, adapter, values, CRC-32 of what was written,
// outcome) and a state for every value number taken from the pool. A
// value is reserved in one transaction before its chip is written and
// marked used in another after the verify, so that after a crash the
// reservations left behind are found and voided, and no value is ever on
// two chips.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "production/Database.h"
#include "production/Job.h"

namespace lpt {

// What becomes of a reserved value.
enum class ValueState { Used, Voided, Free };

struct ChipRow {
  std::string time;  // UTC, "2026-12-31 14:32:05"
  std::string station;
  std::string part;
  std::string adapter;
  std::string index;   // the value number from 1, as text
  std::string values;  // "serial=1002 mac=..."
  std::string crc32;   // of the image written, 8 hex digits; empty where nothing was
  std::string outcome;
  std::string socket;  // a gang board's socket, "1".."4"; empty for a single socket
};

struct PoolCounts {
  uint64_t size = 0;
  uint64_t used = 0;
  uint64_t voided = 0;
  uint64_t reserved = 0;
  uint64_t free() const { return size - used - voided - reserved; }
};

class JobRecord {
 public:
  JobRecord(std::unique_ptr<Database> database, const Job& job, std::string station);
  // Creates the tables where they are missing; for a report, which
  // touches no value.
  void CreateTables();
  // CreateTables, then registers the job; refuses (UsageError)
  // a job of the same name whose fields differ. Then voids the values this
  // station left reserved (an interrupted run) and returns their numbers.
  std::vector<uint64_t> Open();
  // The next value number (from 0), reserved for this station; nullopt
  // when the pool is used up.
  std::optional<uint64_t> Reserve();
  // The chip's row and its value's new state, in one transaction; socket:
  // the gang board's socket it was in (from 1), 0 for a single socket.
  void Finish(uint64_t index, const std::string& crc32, const std::string& outcome,
              ValueState state, std::size_t socket = 0);
  std::vector<ChipRow> Rows();
  PoolCounts Counts();
  // The value numbers (from 0) in each state, for checks after a run.
  std::vector<uint64_t> ValuesIn(const std::string& state);
  std::string Describe() const { return db_->Describe(); }

 private:
  void AddRow(const std::string& index, const std::string& values, const std::string& crc32,
              const std::string& outcome, const std::string& socket = "");

  std::unique_ptr<Database> db_;
  const Job& job_;
  std::string station_;
};

// "2026-12-31 14:32:05", UTC.
std::string TimeNow();

}  // namespace lpt
