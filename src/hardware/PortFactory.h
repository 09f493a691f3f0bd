#pragma once
// Builds the backend for a parsed port choice: the one place that knows the
// backends by type. Another backend is another case here; the start-up chain
// asks the backend itself what it needs (PortBackend).
#include <memory>
#include <string>

#include "hardware/PortBackend.h"
#include "hardware/PortChoice.h"

namespace lpt {

// Throws UsageError before any port access: a simulated chip's image that
// cannot be loaded, a kind that does not exist on this system.
std::unique_ptr<PortBackend> MakePortBackend(const PortChoice& choice);

// The ppdev device at path, unopened: --port ppdev, and the Linux driver
// chain's fallback. UsageError on Windows, which has none.
std::unique_ptr<PortBackend> MakeDevicePort(const std::string& path);

// The card at base through inpout32.dll, unopened: --port inpout, and the
// Windows driver chain's second driver. UsageError on Linux, which has none.
std::unique_ptr<PortBackend> MakeInpOutPort(uint16_t base);

}  // namespace lpt
