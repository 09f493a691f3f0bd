#pragma once
// The job file: "key = value" lines, '#' comments, and a "[field NAME]"
// section per patched field. The whole job is checked against its part
// before any chip is touched: every error names the file, the line and the
// key ("board.job:12: last: ...").
#include <string>

#include "production/Job.h"
#include "support/RunErrors.h"

namespace lpt {

// A job file that cannot be used; a UsageError, so front ends report it as
// bad input.
class JobError : public UsageError {
 public:
  using UsageError::UsageError;
};

// Reads and checks the job; the CSV it names is read too. Throws JobError,
// and FileError for a job or CSV file that cannot be read.
Job LoadJob(const std::string& path);
// The same for a job's text; folder resolves the file names in it, and
// readCsv (path) -> its text.
Job ParseJob(const std::string& text, const std::string& fileName, const std::string& folder);

// "le", "be", "bcd", "ascii-dec", "ascii-hex", "mac".
const char* FormName(PatchForm form);

}  // namespace lpt
