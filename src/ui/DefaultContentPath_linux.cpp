#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "ui/main.h"

namespace lpt {

namespace {

constexpr const char* kContentBelowHome = "/Work/HARDWORK/Quillon/DUMP/folio0A/content.bin";

// $HOME, or the account's home folder when the variable is unset.
std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return home;
  if (const passwd* account = getpwuid(getuid());
      account != nullptr && account->pw_dir != nullptr) {
    return account->pw_dir;
  }
  return "";
}

}  // namespace

std::string DefaultContentPath() {
  return HomeFolder() + kContentBelowHome;
}

}  // namespace lpt
