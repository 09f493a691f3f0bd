#include <sqlite3.h>

#include "production/Database.h"

namespace lpt {

namespace {

// Another station (or another run on this one) holds the write lock only
// for the few statements of a reservation; much longer means it hangs.
constexpr int kBusyTimeoutMs = 10000;

class SqliteDatabase final : public Database {
 public:
  explicit SqliteDatabase(const std::string& path) : path_(path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
      const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      throw DatabaseError("the record " + path + " cannot be opened: " + why);
    }
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // Each commit is on the disk before the chip is touched: a power loss
    // loses no reservation.
    Query("PRAGMA synchronous = FULL");
  }
  ~SqliteDatabase() override { sqlite3_close(db_); }

  Rows Execute(const std::string& sql, const std::vector<std::string>& parameters) override {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) Fail();
    for (size_t i = 0; i < parameters.size(); ++i) {
      std::string name = std::to_string(i + 1);
      name.insert(name.begin(), '$');
      const int at = sqlite3_bind_parameter_index(statement, name.c_str());
      if (at == 0) continue;  // a parameter this statement does not use
      sqlite3_bind_text(statement, at, parameters[i].c_str(),
                        static_cast<int>(parameters[i].size()), SQLITE_TRANSIENT);
    }
    Rows rows;
    int step;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int c = 0; c < sqlite3_column_count(statement); ++c) {
        const unsigned char* text = sqlite3_column_text(statement, c);
        row.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
      }
      rows.push_back(std::move(row));
    }
    sqlite3_finalize(statement);
    if (step != SQLITE_DONE) Fail();
    return rows;
  }

  void BeginReserving() override { Query("BEGIN IMMEDIATE"); }
  void BeginCreating() override { Query("BEGIN IMMEDIATE"); }
  const char* SerialKey() const override { return "INTEGER PRIMARY KEY AUTOINCREMENT"; }
  bool HasColumn(const std::string& table, const std::string& column) override {
    const Rows rows =
        Query("SELECT COUNT(*) FROM pragma_table_info($1) WHERE name = $2", {table, column});
    return !rows.empty() && rows[0][0] != "0";
  }
  std::string Describe() const override { return path_; }

 private:
  [[noreturn]] void Fail() {
    throw DatabaseError("the record " + path_ + ": " + sqlite3_errmsg(db_));
  }

  std::string path_;
  sqlite3* db_ = nullptr;
};

}  // namespace

std::unique_ptr<Database> OpenSqlite(const std::string& path) {
  return std::make_unique<SqliteDatabase>(path);
}

}  // namespace lpt
