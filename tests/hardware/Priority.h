#pragma once
// What the scheduler says about the calling thread, in the terms of the
// calibration's priority changes.

namespace lpt::test {

// Normal class and normal thread priority.
bool AtNormalPriority();
// The class and thread priority the calibration asks for (or, where the
// system grants less, at least above normal).
bool AtRaisedPriority();
// Raises the priorities above normal as another program might have left
// them; false where the system refuses.
bool RaiseAboveNormal();
// Whether the system grants the calibration's raise at all here.
bool RaiseIsGranted();

}  // namespace lpt::test
