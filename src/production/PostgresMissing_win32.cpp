#include "production/Database.h"
#include "support/RunErrors.h"

namespace lpt {

std::unique_ptr<Database> OpenPostgres(const std::string&) {
  throw UsageError(
      "--db postgresql://...: this Windows build keeps the record in SQLite only; run the "
      "stations that share a PostgreSQL pool on Linux");
}

}  // namespace lpt
