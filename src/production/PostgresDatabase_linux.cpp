#include <libpq-fe.h>

#include "production/Database.h"

namespace lpt {

namespace {

// libpq's notices ("relation already exists, skipping") are no business of
// the person at the station.
void DropNotice(void*, const char*) {}

std::string Trimmed(const char* message) {
  std::string text = message ? message : "";
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

class PostgresDatabase final : public Database {
 public:
  explicit PostgresDatabase(const std::string& connection)
      : shown_(MaskPassword(connection)), conn_(PQconnectdb(connection.c_str())) {
    if (conn_ == nullptr || PQstatus(conn_) != CONNECTION_OK) {
      const std::string why = conn_ ? Trimmed(PQerrorMessage(conn_)) : "out of memory";
      PQfinish(conn_);
      throw DatabaseError("the record at " + shown_ + " cannot be reached: " + why);
    }
    PQsetNoticeProcessor(conn_, DropNotice, nullptr);
  }
  ~PostgresDatabase() override { PQfinish(conn_); }

  Rows Execute(const std::string& sql, const std::vector<std::string>& parameters) override {
    std::vector<const char*> values;
    for (const std::string& p : parameters) values.push_back(p.c_str());
    PGresult* result = PQexecParams(conn_, sql.c_str(), static_cast<int>(values.size()), nullptr,
                                    values.data(), nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
      const std::string why = Trimmed(PQresultErrorMessage(result));
      PQclear(result);
      throw DatabaseError("the record at " + shown_ + ": " +
                          (why.empty() ? Trimmed(PQerrorMessage(conn_)) : why));
    }
    Rows rows;
    for (int r = 0; r < PQntuples(result); ++r) {
      std::vector<std::string> row;
      for (int c = 0; c < PQnfields(result); ++c) row.emplace_back(PQgetvalue(result, r, c));
      rows.push_back(std::move(row));
    }
    PQclear(result);
    return rows;
  }

  void BeginReserving() override {
    Query("BEGIN");
    // Every station's reservation waits here for the one before it.
    Query("LOCK TABLE pool IN EXCLUSIVE MODE");
  }
  void BeginCreating() override {
    Query("BEGIN");
    // CREATE TABLE IF NOT EXISTS is no guard against another station's
    // creating the same table at the same moment; this lock is.
    Query("SELECT pg_advisory_xact_lock(2118046)");
  }
  const char* SerialKey() const override { return "BIGSERIAL PRIMARY KEY"; }
  bool HasColumn(const std::string& table, const std::string& column) override {
    const Rows rows = Query(
        "SELECT COUNT(*) FROM information_schema.columns WHERE table_schema = current_schema() "
        "AND table_name = $1 AND column_name = $2",
        {table, column});
    return !rows.empty() && rows[0][0] != "0";
  }
  std::string Describe() const override { return shown_; }

 private:
  std::string shown_;
  PGconn* conn_;
};

}  // namespace

std::unique_ptr<Database> OpenPostgres(const std::string& connection) {
  return std::make_unique<PostgresDatabase>(connection);
}

}  // namespace lpt
