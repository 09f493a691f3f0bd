#pragma once
// Microwire instruction set of 93-series EEPROMs over the line layer.
#include <cstdint>

namespace lpt {

// Geometry, set by the caller before each command.
extern int32_t MwAddressBits;  // address bits in an instruction, initially 6
extern int32_t MwWordBits;     // data bits in a word, initially 16
extern int32_t MwWordCount;    // words in the chip, initially 256 (callers' loop bound)

// Longest field the shifter takes; more raises RangeError before any line changes.
inline constexpr int32_t kMwMaxBitCount = 256;
// Passes of the ready poll before a programming command gives up silently.
inline constexpr int32_t kMwReadyPollLimit = 100000;

// How the last ERAL, WRAL or WRITE's ready poll ended: the passes it took
// and whether DO showed ready at the end. The window's commands go on
// regardless; the command line tells by them a socket where nothing drives
// DO (ready at the first pass, never busy) and a chip that never finishes.
extern int32_t MwReadyPolls;
extern bool MwReadyAtEnd;

void MwClockPulses(int32_t n);
void MwStart();
void MwSendBits(uint32_t value, int32_t count);
// Elements are bytes when MwWordBits < 10, else two bytes, low byte first.
void MwRead(uint32_t address, int32_t count, uint8_t* buffer);
void MwEraseWriteEnable();
void MwEraseWriteDisable();
void MwEraseAll();
void MwWriteAll(uint32_t value);
// A negative value raises RangeError before any line changes.
void MwWrite(uint32_t address, int32_t value);

void lib93StartUp();
void lib93ShutDown();

}  // namespace lpt
