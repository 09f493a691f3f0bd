#include "ui/main.h"

namespace lpt {

std::string DefaultContentPath() {
  return "c:\\Work\\HARDWORK\\Quillon\\DUMP\\folio0A\\content.bin";
}

}  // namespace lpt
