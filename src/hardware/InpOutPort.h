#pragma once
// Windows: the card's registers through inpout32.dll, the free port library
// whose 32-bit DLL also drives its kernel driver on 64-bit Windows, where
// ntport.dll has none. Every access is one call of its Inp32 or Out32.
#include <cstdint>
#include <string>

#include "hardware/NTPort.h"
#include "hardware/PortBackend.h"

namespace lpt {

inline constexpr const char* kInpOutLibrary = "inpout32.dll";

class InpOutPort final : public PortBackend {
 public:
  explicit InpOutPort(uint16_t base) : base_(base) {}
  ~InpOutPort() override { Close(); }
  InpOutPort(const InpOutPort&) = delete;
  InpOutPort& operator=(const InpOutPort&) = delete;

  // Throw PortFault until Open has succeeded.
  uint8_t Read(uint16_t port) override;
  void Write(uint16_t port, uint8_t value) override;
  std::string Describe() const override;
  // Loads the library by full path where ntport.dll is looked for
  // (hardware/DriverLibrary.h) and asks IsInpOutDriverOpen: a library
  // whose driver is not open is given back, and the report says why.
  bool Open(std::string& report) override;
  void Close() override;

 private:
  using InpEntry = short(LPT_STDCALL*)(short port);
  using OutEntry = void(LPT_STDCALL*)(short port, short data);
  using DriverOpenEntry = int(LPT_STDCALL*)();

  uint16_t Map(uint16_t port) const;

  uint16_t base_;
  void* library_ = nullptr;
  InpEntry inp_ = nullptr;
  OutEntry out_ = nullptr;
};

}  // namespace lpt
