/*
 * Builds the one instruction engine that the plan's family needs, on lines set up for that family,
 * and hands power up and power down to it. The constructor makes the choice once; afterwards the
 * pointer that is set tells which engine to call, with the 93xx as the remaining case.
 */
#include "session/FastChip.h"

namespace lpt {

FastChip::FastChip(const ChipPlan& plan, const AccessProfile& profile, uint64_t accessNs)
    : profile_(profile),
      pageBytes_(profile.pageBytes.value_or(plan.chip.pageBytes)),
      // A 24xx part is driven on the adapter's two-wire lines.
      lines_(accessNs, plan.i2c() ? TwoWirePosition(ActiveLineMap()) : ActiveLineMap()) {
  if (plan.i2c()) {
    i2c_ = std::make_unique<FastI2c>(lines_, profile.i2cFast ? I2cSpeed::Fast : I2cSpeed::Standard,
                                     profile.clockUs);
  } else if (plan.microwire()) {
    microwire_ = std::make_unique<FastMicrowire>(lines_, MicrowirePartOf(plan.chip, plan.wordBits),
                                                 profile.clockUs);
  } else {
    // The engine gets the page in force, which is --page where given, instead of the catalogue's.
    SpiPart part = SpiPartOf(plan.chip);
    part.pageBytes = pageBytes_;
    spi_ = std::make_unique<FastSpi>(lines_, part, profile.clockUs);
  }
}

void FastChip::PowerUp() {
  if (i2c_) {
    i2c_->PowerUp();
  } else if (spi_) {
    spi_->PowerUp();
  } else {
    microwire_->PowerUp();
  }
}

void FastChip::PowerDown() {
  if (i2c_) {
    i2c_->PowerDown();
  } else if (spi_) {
    spi_->PowerDown();
  } else {
    microwire_->PowerDown();
  }
}

}  // namespace lpt
