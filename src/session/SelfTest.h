#pragma once
// The adapter self-test: whether a cable is wired as its profile says,
// before a chip goes in. With no chip, the outputs are set and read back
// and data-out reads its pull-up; with a jumper from the chip's data-in pin
// to its data-out pin, patterns on data-in must come back on data-out; in
// the guided test, the person bridges clock, select and aux to data-out in
// turn. An adapter's two-wire lines need no jumper: SDA (and SCL, where it
// has a read-back) is moved and read back through the adapter itself, with
// nothing in the socket. Each fault found is named in words: a wrong
// inversion, two lines crossed, an open line.
#include <string>
#include <vector>

#include "chips/Adapter.h"

namespace lpt {

struct SelfTestRequest {
  bool loopback = true;  // the data-in to data-out jumper is in
  bool guided = false;   // then clock, select and aux bridged in turn
};

// Where the person moves the jumper.
class BridgeUi {
 public:
  virtual ~BridgeUi() = default;
  // "bridge pin 14 to pin 11, then press Enter": false stops the test.
  virtual bool Bridge(const std::string& instruction) = 0;
};

struct SelfTestResult {
  std::vector<std::string> findings;  // what was checked and seen, for the person
  std::vector<std::string> problems;  // each wiring fault, in words
  std::vector<std::string> notes;     // what the port does not allow (no read-back)
  bool passed() const { return problems.empty(); }
};

// On a powered session (ChipSession without a part) on adapter.
SelfTestResult RunSelfTest(const Adapter& adapter, const SelfTestRequest& request, BridgeUi& ui);

}  // namespace lpt
