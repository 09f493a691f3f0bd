#pragma once
// One connection to the database that holds a job's record and pool, the
// same face for SQLite and PostgreSQL. Every value reaches SQL as a bound
// parameter ($1, $2, ...), never as part of the statement's text.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace lpt {

// A database that cannot be opened or refuses a statement; its message
// never holds a password.
class DatabaseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Database {
 public:
  using Rows = std::vector<std::vector<std::string>>;  // NULL reads as ""
  virtual ~Database() = default;
  // Runs one statement with its parameters, each as text; the rows it gives.
  Rows Query(const std::string& sql, const std::vector<std::string>& parameters = {}) {
    return Execute(sql, parameters);
  }
  // A transaction in which no other connection takes values from the pool
  // (SQLite: BEGIN IMMEDIATE; PostgreSQL: the pool table locked).
  virtual void BeginReserving() = 0;
  // A transaction for creating the tables, one station at a time.
  virtual void BeginCreating() = 0;
  void Commit() { Query("COMMIT"); }
  // Never throws: it runs on the way out of a failed transaction.
  void Rollback() {
    try {
      Query("ROLLBACK");
    } catch (const DatabaseError&) {
    }
  }
  // The column type of a row number that counts up by itself.
  virtual const char* SerialKey() const = 0;
  // Whether table has the column: a record made by an older version may
  // lack one that was added since.
  virtual bool HasColumn(const std::string& table, const std::string& column) = 0;
  // What the messages call the database: a file's name, or the connection
  // with its password masked.
  virtual std::string Describe() const = 0;

 protected:
  virtual Rows Execute(const std::string& sql, const std::vector<std::string>& parameters) = 0;
};

// A SQLite file, created when missing.
std::unique_ptr<Database> OpenSqlite(const std::string& path);
// "postgresql://..." or "postgres://...": libpq's own connection string,
// the password from its password file or PGPASSWORD where it holds none.
// Throws DatabaseError (UsageError where this build has no PostgreSQL).
std::unique_ptr<Database> OpenPostgres(const std::string& connection);
bool IsPostgresUrl(const std::string& text);
// The connection string with any password in it replaced by "***": the
// user:password@ of a URL, a password= parameter of a URL's query or of
// libpq's key=value form.
std::string MaskPassword(const std::string& connection);

}  // namespace lpt
