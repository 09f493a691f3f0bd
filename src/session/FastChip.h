#pragma once
// The fast path's hold on the socket for one session: the line face at the
// port's access cost and the instruction set of the plan's family on it,
// with the profile's clock and page.
#include <cstdint>
#include <memory>

#include "hardware/FastLines.h"
#include "protocols/FastMicrowire.h"
#include "protocols/FastSpi.h"
#include "session/AccessProfile.h"
#include "session/ChipPlan.h"

namespace lpt {

class FastChip {
 public:
  // accessNs: what one port access costs at least (PortAccessNs); the
  // profile has passed CheckAccessProfile.
  FastChip(const ChipPlan& plan, const AccessProfile& profile, uint64_t accessNs);
  FastChip(const FastChip&) = delete;
  FastChip& operator=(const FastChip&) = delete;

  // Supply on and settled, the family's lines at rest (25xx select high and
  // WP low; 93xx deselected, ORG for the organisation); and every line low,
  // then the supply off.
  void PowerUp();
  void PowerDown();

  // The family's engine: exactly one of them is there.
  FastSpi* spi() { return spi_.get(); }
  FastMicrowire* microwire() { return microwire_.get(); }
  const AccessProfile& profile() const { return profile_; }
  FastLines& lines() { return lines_; }
  // The page the writes split at: --page, else the catalogue's.
  uint32_t pageBytes() const { return pageBytes_; }

 private:
  AccessProfile profile_;
  uint32_t pageBytes_;
  FastLines lines_;
  std::unique_ptr<FastSpi> spi_;
  std::unique_ptr<FastMicrowire> microwire_;
};

}  // namespace lpt
