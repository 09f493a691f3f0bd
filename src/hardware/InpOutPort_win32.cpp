#include "hardware/DriverLibrary.h"
#include "hardware/InpOutPort.h"
#include "chips/Wiring.h"
#include "support/TextParse.h"

namespace lpt {

namespace {

[[noreturn]] void ThrowNotOpen() {
  throw PortFault(std::string(kInpOutLibrary) + " is not loaded");
}

}  // namespace

// The program addresses the first port's registers; they land on the
// card's real base, as with direct access. Any other port is used as given.
uint16_t InpOutPort::Map(uint16_t port) const {
  const uint16_t offset = static_cast<uint16_t>(port - kLptBase);
  return offset < kPortRegisterCount ? static_cast<uint16_t>(base_ + offset) : port;
}

uint8_t InpOutPort::Read(uint16_t port) {
  if (inp_ == nullptr) ThrowNotOpen();
  // The library takes and gives 16-bit signed numbers; ports above 0x7FFF
  // pass as their bit pattern, and only the low byte of a read is the port's.
  return static_cast<uint8_t>(inp_(static_cast<short>(Map(port))));
}

void InpOutPort::Write(uint16_t port, uint8_t value) {
  if (out_ == nullptr) ThrowNotOpen();
  out_(static_cast<short>(Map(port)), static_cast<short>(value));
}

std::string InpOutPort::Describe() const {
  return "inpout " + HexText(base_);
}

bool InpOutPort::Open(std::string& report) {
  Close();
  std::string failures;
  const DriverLibrary library =
      LoadDriverLibrary(kInpOutLibrary, {"IsInpOutDriverOpen", "Inp32", "Out32"}, failures);
  if (library.handle == nullptr) {
    report = failures;
    if (!report.empty() && report.back() == '\n') report.pop_back();
    return false;
  }
  // The library loads without its kernel driver too (installed only when
  // it first runs with administrator rights); its accesses would then do
  // nothing, and a read of nothing looks like an empty socket.
  const auto driverOpen = DriverEntry<DriverOpenEntry>(library.handle, "IsInpOutDriverOpen");
  if (driverOpen() == 0) {
    FreeDriverLibrary(library.handle);
    report = library.path +
             ": its driver is not open (IsInpOutDriverOpen answered 0); run the program once "
             "as administrator so that the library can install its driver";
    return false;
  }
  library_ = library.handle;
  inp_ = DriverEntry<InpEntry>(library_, "Inp32");
  out_ = DriverEntry<OutEntry>(library_, "Out32");
  report = "loaded from " + library.path + ", its driver open";
  return true;
}

void InpOutPort::Close() {
  if (library_ == nullptr) return;
  inp_ = nullptr;
  out_ = nullptr;
  FreeDriverLibrary(library_);
  library_ = nullptr;
}

}  // namespace lpt
