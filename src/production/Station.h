#pragma once
// The name a station goes by in a job's record.
#include <string>

namespace lpt {

// The computer's name (COMPUTERNAME on Windows, the host name on Linux);
// "station" where the system gives none.
std::string StationName();

}  // namespace lpt
