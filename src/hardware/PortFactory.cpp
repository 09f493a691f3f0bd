#include "hardware/PortFactory.h"

#include "hardware/DirectPort.h"
#include "hardware/SimPort.h"
#include "hardware/nthard.h"

namespace lpt {

std::unique_ptr<PortBackend> MakePortBackend(const PortChoice& choice) {
  using Kind = PortChoice::Kind;
  switch (choice.kind) {
    case Kind::Auto:
      return std::make_unique<DirectPort>(choice.base, DriverFallback::UseDevice);
    case Kind::Direct:
      return std::make_unique<DirectPort>(choice.base, DriverFallback::None);
    case Kind::InpOut:
      return MakeInpOutPort(choice.base);
    case Kind::Ppdev:
      return MakeDevicePort(choice.device);
    case Kind::Sim:
      try {
        return std::make_unique<SimPort>(choice.simConfig);
      } catch (const UsageError& error) {
        throw UsageError("--port sim:" + choice.sim + ": " + error.what());
      }
  }
  throw UsageError("--port: no backend for this kind of port");
}

SimPort* ActiveSimPort() {
  return dynamic_cast<SimPort*>(ActivePort);
}

}  // namespace lpt
