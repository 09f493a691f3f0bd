#include "production/JobRecord.h"

#include <ctime>

#include "production/JobFile.h"
#include "production/PatchForm.h"
#include "support/RunErrors.h"

namespace lpt {

namespace {

// What makes the values of a job: two stations, or two runs, may share a
// pool only where their fields agree byte for byte.
std::string Definition(const Job& job) {
  // Appended piece by piece: g++ 12 warns (-Wrestrict) at a literal joined
  // to a temporary string here.
  std::string text = "part=";
  text += job.part.chip;
  auto add = [&text](char separator, const std::string& piece) {
    text += separator;
    text += piece;
  };
  for (const JobField& f : job.fields) {
    add(';', f.name);
    add(':', std::to_string(f.address));
    add('+', std::to_string(f.length));
    add(',', FormName(f.form));
    for (uint8_t b : f.prefix) add(',', std::to_string(b));
    if (f.column.empty()) {
      add(',', std::to_string(f.first));
      add('-', std::to_string(f.last));
      add('/', std::to_string(f.step));
    } else {
      add(',', "column " + f.column);
    }
  }
  return text;
}

uint64_t Count(const Database::Rows& rows) {
  return rows.empty() || rows[0].empty() || rows[0][0].empty() ? 0 : std::stoull(rows[0][0]);
}

}  // namespace

std::string TimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
#ifdef _WIN32
  gmtime_s(&utc, &now);
#else
  gmtime_r(&now, &utc);
#endif
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
  return text;
}

JobRecord::JobRecord(std::unique_ptr<Database> database, const Job& job, std::string station)
    : db_(std::move(database)), job_(job), station_(std::move(station)) {}

void JobRecord::CreateTables() {
  db_->BeginCreating();
  try {
    db_->Query("CREATE TABLE IF NOT EXISTS jobs (name TEXT PRIMARY KEY, definition TEXT NOT NULL)");
    db_->Query(
        "CREATE TABLE IF NOT EXISTS pool (job TEXT NOT NULL, idx BIGINT NOT NULL, state TEXT NOT "
        "NULL, station TEXT NOT NULL, changed TEXT NOT NULL, PRIMARY KEY (job, idx))");
    db_->Query(
        std::string("CREATE TABLE IF NOT EXISTS chips (id ") + db_->SerialKey() +
        ", job TEXT NOT NULL, time TEXT NOT NULL, station TEXT NOT NULL, part TEXT NOT NULL, "
        "adapter TEXT NOT NULL, idx TEXT NOT NULL, chip_values TEXT NOT NULL, crc32 TEXT NOT "
        "NULL, outcome TEXT NOT NULL, socket TEXT NOT NULL DEFAULT '')");
    // A record from before gang boards: its rows name no socket.
    if (!db_->HasColumn("chips", "socket")) {
      db_->Query("ALTER TABLE chips ADD COLUMN socket TEXT NOT NULL DEFAULT ''");
    }
    db_->Commit();
  } catch (...) {
    db_->Rollback();
    throw;
  }
}

std::vector<uint64_t> JobRecord::Open() {
  CreateTables();
  std::vector<uint64_t> voided;
  db_->BeginReserving();
  try {
    const Database::Rows known =
        db_->Query("SELECT definition FROM jobs WHERE name = $1", {job_.name});
    const std::string definition = Definition(job_);
    if (known.empty()) {
      db_->Query("INSERT INTO jobs (name, definition) VALUES ($1, $2)", {job_.name, definition});
    } else if (known[0][0] != definition) {
      throw UsageError("the record " + db_->Describe() + " holds a job \"" + job_.name +
                       "\" with other fields or another part; its values cannot be shared (give "
                       "the job another name = , or another --db)");
    }
    for (const auto& row :
         db_->Query("SELECT idx FROM pool WHERE job = $1 AND station = $2 AND state = 'reserved' "
                    "ORDER BY idx",
                    {job_.name, station_})) {
      voided.push_back(std::stoull(row[0]));
    }
    for (uint64_t index : voided) {
      db_->Query("UPDATE pool SET state = 'void', changed = $3 WHERE job = $1 AND idx = $2",
                 {job_.name, std::to_string(index), TimeNow()});
      AddRow(std::to_string(index + 1),
             index < job_.poolSize() ? ValuesText(job_, index) : std::string(), "",
             "voided: reserved by a run that did not finish");
    }
    db_->Commit();
  } catch (...) {
    db_->Rollback();
    throw;
  }
  return voided;
}

std::optional<uint64_t> JobRecord::Reserve() {
  db_->BeginReserving();
  try {
    std::optional<uint64_t> index;
    const Database::Rows freed =
        db_->Query("SELECT MIN(idx) FROM pool WHERE job = $1 AND state = 'free'", {job_.name});
    if (!freed.empty() && !freed[0][0].empty()) {
      index = std::stoull(freed[0][0]);
      db_->Query(
          "UPDATE pool SET state = 'reserved', station = $3, changed = $4 WHERE job = $1 AND "
          "idx = $2",
          {job_.name, std::to_string(*index), station_, TimeNow()});
    } else {
      const Database::Rows next =
          db_->Query("SELECT COALESCE(MAX(idx) + 1, 0) FROM pool WHERE job = $1", {job_.name});
      if (Count(next) < job_.poolSize()) {
        index = Count(next);
        db_->Query(
            "INSERT INTO pool (job, idx, state, station, changed) VALUES ($1, $2, 'reserved', "
            "$3, $4)",
            {job_.name, std::to_string(*index), station_, TimeNow()});
      }
    }
    db_->Commit();
    return index;
  } catch (...) {
    db_->Rollback();
    throw;
  }
}

void JobRecord::Finish(uint64_t index, const std::string& crc32, const std::string& outcome,
                       ValueState state, std::size_t socket) {
  const char* word = state == ValueState::Used     ? "used"
                     : state == ValueState::Voided ? "void"
                                                   : "free";
  db_->BeginReserving();
  try {
    db_->Query(
        "UPDATE pool SET state = $3, changed = $4 WHERE job = $1 AND idx = $2 AND state = "
        "'reserved'",
        {job_.name, std::to_string(index), word, TimeNow()});
    AddRow(std::to_string(index + 1), ValuesText(job_, index), crc32, outcome,
           socket == 0 ? std::string() : std::to_string(socket));
    db_->Commit();
  } catch (...) {
    db_->Rollback();
    throw;
  }
}

void JobRecord::AddRow(const std::string& index, const std::string& values,
                       const std::string& crc32, const std::string& outcome,
                       const std::string& socket) {
  db_->Query(
      "INSERT INTO chips (job, time, station, part, adapter, idx, chip_values, crc32, outcome, "
      "socket) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)",
      {job_.name, TimeNow(), station_, job_.part.chip, job_.adapter, index, values, crc32, outcome,
       socket});
}

std::vector<ChipRow> JobRecord::Rows() {
  std::vector<ChipRow> rows;
  for (auto& r : db_->Query("SELECT time, station, part, adapter, idx, chip_values, crc32, "
                            "outcome, socket FROM chips WHERE job = $1 ORDER BY id",
                            {job_.name})) {
    rows.push_back({r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8]});
  }
  return rows;
}

PoolCounts JobRecord::Counts() {
  PoolCounts counts;
  counts.size = job_.poolSize();
  for (const auto& r :
       db_->Query("SELECT state, COUNT(*) FROM pool WHERE job = $1 GROUP BY state", {job_.name})) {
    const uint64_t n = std::stoull(r[1]);
    if (r[0] == "used") counts.used = n;
    if (r[0] == "void") counts.voided = n;
    if (r[0] == "reserved") counts.reserved = n;
  }
  return counts;
}

std::vector<uint64_t> JobRecord::ValuesIn(const std::string& state) {
  std::vector<uint64_t> values;
  for (const auto& r : db_->Query("SELECT idx FROM pool WHERE job = $1 AND state = $2 ORDER BY idx",
                                  {job_.name, state})) {
    values.push_back(std::stoull(r[0]));
  }
  return values;
}

}  // namespace lpt
