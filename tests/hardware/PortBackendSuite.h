#pragma once
// What every port backend must do, whatever stands behind it: a rig holds
// one backend and the registers it drives (a simulated socket, an emulated
// card, an emulated ppdev device), so the same tests run over each.
// Instantiate PortBackendSuite with a rig maker for each backend.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "hardware/PortBackend.h"

namespace lpt::test {

enum class Reg { Data, Status, Control };

class BackendRig {
 public:
  virtual ~BackendRig() = default;
  virtual PortBackend& port() = 0;
  // The register's value as the hardware behind the backend holds it.
  virtual uint8_t Held(Reg reg) = 0;
  // Puts the chip's data-out pin at a level (the socket powered).
  virtual void DriveDataIn(bool high) = 0;
  // The whole status byte the backend must then read.
  virtual uint8_t StatusWhile(bool high) const = 0;
};

struct RigMaker {
  std::string name;
  // failAfter: the hardware stops answering after that many register
  // accesses. nullptr when this rig cannot emulate that.
  std::function<std::unique_ptr<BackendRig>(std::optional<uint64_t> failAfter)> make;
};

// Names the rig in a failure, not the maker's bytes.
inline void PrintTo(const RigMaker& maker, std::ostream* out) {
  *out << maker.name;
}

class PortBackendSuite : public ::testing::TestWithParam<RigMaker> {};

inline std::string RigName(const ::testing::TestParamInfo<RigMaker>& info) {
  return info.param.name;
}

}  // namespace lpt::test
