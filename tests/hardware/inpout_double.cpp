// A stand-in for inpout32.dll. Every call of IsInpOutDriverOpen, and the
// library being loaded and freed, appends one line to the file named by
// INPOUT_DOUBLE_LOG:
//   attach / IsInpOutDriverOpen / detach (freed) or detach (process exit)
// With INPOUT_DOUBLE_SIM set (a simulated socket's text, "25040,image=F"),
// Inp32 and Out32 reach the first port's registers of a socket of its own,
// in real time, whose chip image is stored back when the library is freed;
// the chip's timing violations go to stderr then. Without it every access
// appends "Out32 0x378 0x00" or "Inp32 0x379" and reads 0xFF.
// Built with INPOUT_DOUBLE_CLOSED its driver is not open; with
// INPOUT_DOUBLE_WITHOUT_OUT32 it lacks the Out32 entry.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "sim/SimConfig.h"
#include "sim/Socket.h"
#include "sim/TimingCheckedChip.h"

namespace {

constexpr unsigned kFirstPort = 0x378;
constexpr unsigned kRegisters = 3;

void LogLine(const std::string& text) {
  char path[MAX_PATH];
  const DWORD length = GetEnvironmentVariableA("INPOUT_DOUBLE_LOG", path, sizeof path);
  if (length == 0 || length >= sizeof path) return;
  if (FILE* log = std::fopen(path, "a")) {
    std::fprintf(log, "%s\n", text.c_str());
    std::fclose(log);
  }
}

// The socket behind Inp32 and Out32 while INPOUT_DOUBLE_SIM is set.
struct SimulatedCard {
  lpt::sim::SimConfig config;
  lpt::sim::Clock clock{lpt::sim::Clock::Mode::Real};
  lpt::sim::Socket socket{clock};
};
std::unique_ptr<SimulatedCard> card;

void MakeCard() {
  char text[2048];
  const DWORD length = GetEnvironmentVariableA("INPOUT_DOUBLE_SIM", text, sizeof text);
  if (length == 0 || length >= sizeof text) return;
  try {
    auto made = std::make_unique<SimulatedCard>();
    made->config = lpt::sim::ParseSimConfig(text);
    made->socket.Insert(lpt::sim::MakeChip(made->config));
    card = std::move(made);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "inpout double: %s\n", error.what());
  }
}

void StoreCard() {
  if (!card) return;
  lpt::sim::Chip* chip = card->socket.chip();
  if (chip != nullptr && !card->config.image.empty()) {
    try {
      lpt::sim::StoreImage(*chip, card->config.image);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "inpout double: %s\n", error.what());
    }
  }
  if (const lpt::sim::TimingLog* log = lpt::sim::TimingLogOf(chip); log && !log->empty()) {
    std::fputs(log->Summary().c_str(), stderr);
  }
  card.reset();
}

std::string Hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*X", digits, value);
  return text;
}

}  // namespace

extern "C" {

__declspec(dllexport) BOOL __stdcall IsInpOutDriverOpen() {
  LogLine("IsInpOutDriverOpen");
#ifdef INPOUT_DOUBLE_CLOSED
  return FALSE;
#else
  return TRUE;
#endif
}

__declspec(dllexport) short __stdcall Inp32(short portAddress) {
  const unsigned port = static_cast<unsigned short>(portAddress);
  if (!card) {
    LogLine("Inp32 " + Hex(port, 3));
    return 0xFF;
  }
  if (port - kFirstPort >= kRegisters) return 0xFF;
  return card->socket.ReadRegister(port - kFirstPort);
}

#ifndef INPOUT_DOUBLE_WITHOUT_OUT32
__declspec(dllexport) void __stdcall Out32(short portAddress, short data) {
  const unsigned port = static_cast<unsigned short>(portAddress);
  if (!card) {
    LogLine("Out32 " + Hex(port, 3) + " " + Hex(static_cast<unsigned>(data) & 0xFFu, 2));
    return;
  }
  if (port - kFirstPort < kRegisters) {
    card->socket.WriteRegister(port - kFirstPort, static_cast<uint8_t>(data));
  }
}
#endif

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    LogLine("attach");
    MakeCard();
  }
  // Windows passes no reserved pointer when FreeLibrary unloads the library,
  // and one when the whole process is ending.
  if (reason == DLL_PROCESS_DETACH) {
    StoreCard();
    LogLine(reserved == nullptr ? "detach (freed)" : "detach (process exit)");
  }
  return TRUE;
}

}  // extern "C"
