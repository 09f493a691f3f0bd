#include "sim/TimingCheckedChip.h"

namespace lpt::sim {

TimingCheckedChip::TimingCheckedChip(std::unique_ptr<Chip> chip, const TimingLimits& limits)
    : chip_(std::move(chip)),
      limits_(limits),
      twoWire_(limits.family == ChipFamily::I2c24),
      selectActiveHigh_(limits.family == ChipFamily::Microwire93),
      outputMovesOnRise_(limits.family == ChipFamily::Microwire93),
      // The account lives as long as the model: read it in place.
      modelCycles_(chip_->Cycles()) {
  if (modelCycles_ != nullptr) {
    refused_ = modelCycles_->refused;
    early_ = modelCycles_->early;
  }
}

void TimingCheckedChip::AtLeast(TimingRule rule, uint64_t nowNs, uint64_t sinceNs,
                                uint64_t limitNs) {
  if (sinceNs == kNone || nowNs - sinceNs >= limitNs) return;
  log_.Record({nowNs, limits_.family, rule, nowNs - sinceNs, limitNs});
}

void TimingCheckedChip::Update(const Pins& pins, uint64_t nowNs) {
  const Pins before = last_;
  last_ = pins;
  if (twoWire_) {
    // SDA on the bus: the host's line and the chip's pull together.
    const bool pulledBefore = before.vcc && ChipPullsSda(nowNs);
    chip_->Update(pins, nowNs);
    const bool pulledNow = pins.vcc && ChipPullsSda(nowNs);
    if (pins.vcc && !before.vcc) {
      PowerOn(pins, nowNs);
    } else if (pins.vcc) {
      if (pulledBefore != pulledNow) chipMovedNs_ = nowNs;
      CheckBus(before, pins, before.si && !pulledBefore, pins.si && !pulledBefore, nowNs);
    }
    return;
  }
  if (pins.vcc && !before.vcc) {
    PowerOn(pins, nowNs);
  } else if (pins.vcc) {
    CheckLines(before, pins, nowNs);
  }
  chip_->Update(pins, nowNs);
  CheckCycles(nowNs);
}

// SDA's level as the host moves it, with the chip's pull as it was: the
// chip changes its own only after SCL falls, never within a START or STOP.
void TimingCheckedChip::CheckBus(const Pins& before, const Pins& pins, bool sdaBefore, bool sdaNow,
                                 uint64_t nowNs) {
  const TimingLimits& l = limits_;
  const bool rise = !before.sck && pins.sck, fall = before.sck && !pins.sck;
  const bool sclHigh = before.sck && pins.sck;
  if (sclHigh && sdaBefore && !sdaNow) {
    AtLeast(TimingRule::StartSetup, nowNs, riseNs_, l.startSetupNs);
    AtLeast(TimingRule::BusFree, nowNs, stopNs_, l.busFreeNs);
    if (!instructionSeen_) AtLeast(TimingRule::PowerUp, nowNs, supplyOnNs_, l.powerUpNs);
    instructionSeen_ = true;
    startNs_ = nowNs;
  }
  if (sclHigh && !sdaBefore && sdaNow) {
    AtLeast(TimingRule::StopSetup, nowNs, riseNs_, l.stopSetupNs);
    stopNs_ = nowNs;
  }
  if (rise) {
    AtLeast(TimingRule::ClockLow, nowNs, fallNs_, l.clockLowNs);
    AtLeast(TimingRule::DataSetup, nowNs, before.si != pins.si ? nowNs : siNs_, l.dataSetupNs);
    riseNs_ = nowNs;
  }
  if (fall) {
    AtLeast(TimingRule::ClockHigh, nowNs, riseNs_, l.clockHighNs);
    AtLeast(TimingRule::StartHold, nowNs, startNs_, l.startHoldNs);
    startNs_ = kNone;  // the hold counts to the first fall after the START only
    fallNs_ = nowNs;
  }
  if (before.si != pins.si) siNs_ = nowNs;
}

void TimingCheckedChip::PowerOn(const Pins& pins, uint64_t nowNs) {
  // Lines set before the supply count as changed when it comes on.
  supplyOnNs_ = riseNs_ = fallNs_ = siNs_ = nowNs;
  selectedNs_ = Selected(pins) ? nowNs : kNone;
  deselectedNs_ = frameEdgeNs_ = frameRiseNs_ = movedNs_ = kNone;
  instructionSeen_ = false;
  startNs_ = stopNs_ = chipMovedNs_ = kNone;
}

void TimingCheckedChip::CheckLines(const Pins& before, const Pins& pins, uint64_t nowNs) {
  const bool wasSelected = Selected(before), selected = Selected(pins);
  const bool rise = !before.sck && pins.sck, fall = before.sck && !pins.sck;
  const bool siChanged = before.si != pins.si;
  const TimingLimits& l = limits_;

  if (!wasSelected && selected) {
    AtLeast(TimingRule::SelectInactive, nowNs, deselectedNs_, l.selectInactiveNs);
    selectedNs_ = nowNs;
    frameEdgeNs_ = frameRiseNs_ = movedNs_ = kNone;
  }
  // An edge in the same instant as a select change counts as inside the
  // frame: set-up or hold is then zero.
  if (wasSelected || selected) {
    if (siChanged) AtLeast(TimingRule::DataHold, nowNs, frameRiseNs_, l.dataHoldNs);
    if (rise || fall) {
      if (frameEdgeNs_ == kNone)
        AtLeast(TimingRule::SelectSetup, nowNs, selectedNs_, l.selectSetupNs);
      frameEdgeNs_ = nowNs;
    }
    if (rise) {
      AtLeast(TimingRule::ClockLow, nowNs, fallNs_, l.clockLowNs);
      AtLeast(TimingRule::DataSetup, nowNs, siChanged ? nowNs : siNs_, l.dataSetupNs);
      if (!instructionSeen_) AtLeast(TimingRule::PowerUp, nowNs, supplyOnNs_, l.powerUpNs);
      instructionSeen_ = true;
      frameRiseNs_ = nowNs;
      if (outputMovesOnRise_) movedNs_ = nowNs;
    }
    if (fall) {
      AtLeast(TimingRule::ClockHigh, nowNs, riseNs_, l.clockHighNs);
      if (!outputMovesOnRise_) movedNs_ = nowNs;
    }
  }
  if (wasSelected && !selected) {
    AtLeast(TimingRule::SelectHold, nowNs, frameEdgeNs_, l.selectHoldNs);
    deselectedNs_ = nowNs;
    selectedNs_ = frameEdgeNs_ = frameRiseNs_ = movedNs_ = kNone;
  }
  if (siChanged) siNs_ = nowNs;
  if (rise) riseNs_ = nowNs;
  if (fall) fallNs_ = nowNs;
}

void TimingCheckedChip::CheckCycles(uint64_t nowNs) {
  const CycleLog* now = modelCycles_;
  if (now == nullptr || (now->refused == refused_ && now->early == early_)) return;
  const uint64_t sinceStart = nowNs - now->startNs;
  for (; refused_ < now->refused; ++refused_) {
    log_.Record({nowNs, limits_.family, TimingRule::BusyInstruction, sinceStart, now->maxNs});
  }
  for (; early_ < now->early; ++early_) {
    log_.Record({nowNs, limits_.family, TimingRule::EarlyInstruction, sinceStart, now->maxNs});
  }
}

Drive TimingCheckedChip::Output(uint64_t nowNs) {
  const Drive drive = chip_->Output(nowNs);
  if (twoWire_) {
    // A sample in the SCL low time in which the chip moved SDA, before its
    // data is valid.
    if (last_.vcc && !last_.sck && chipMovedNs_ != kNone && chipMovedNs_ == fallNs_) {
      AtLeast(TimingRule::OutputValid, nowNs, fallNs_, limits_.outputValidNs);
    }
    return drive;
  }
  // A floating output carries nothing the host could misread.
  if (drive != Drive::HighZ && last_.vcc && Selected(last_)) {
    AtLeast(TimingRule::OutputValid, nowNs, movedNs_, limits_.outputValidNs);
    if (limits_.statusValidNs > 0) {
      AtLeast(TimingRule::StatusValid, nowNs, selectedNs_, limits_.statusValidNs);
    }
  }
  return drive;
}

TimingLog* TimingLogOf(Chip* chip) {
  auto* checked = dynamic_cast<TimingCheckedChip*>(chip);
  return checked ? &checked->log() : nullptr;
}

}  // namespace lpt::sim
