#pragma once
// The window's commands on a simulated socket in virtual time, each test in
// a fresh current folder of its own, with helpers that read back what
// reached the chip.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "hardware/SimPort.h"
#include "hardware/hard.h"
#include "hardware/nthard.h"
#include "protocols/lib93.h"
#include "sim/Decoder.h"
#include "support/RunErrors.h"
#include "ui/TForm1.h"
#include "ui/main.h"

namespace lpt::test {

inline constexpr uint64_t kNsPerMs = 1000 * 1000;

// A fresh folder made the current one for the test's life.
class CurrentFolder {
 public:
  CurrentFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    std::string name = std::string("lpt-ui-") + info->test_suite_name() + "-" + info->name();
    for (char& c : name) {
      if (c == '/') c = '-';
    }
    path_ = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(stamp));
    std::filesystem::create_directories(path_);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~CurrentFolder() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(path_, ignored);
  }
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Every name in the folder, to catch temporary files left behind.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::filesystem::path path_, previous_;
};

inline void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void MakeReadOnly(const std::filesystem::path& path) {
  using std::filesystem::perms;
  std::filesystem::permissions(path, perms::owner_read | perms::group_read | perms::others_read);
}

// size bytes that differ from their neighbours and from an erased chip.
inline std::vector<uint8_t> Pattern(size_t size, uint8_t seed = 3) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + seed);
  return bytes;
}

// The kind of the FileError that f throws; nothing when it throws none.
inline std::optional<FileErrorKind> FileErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const FileError& error) {
    return error.kind();
  }
  return std::nullopt;
}

// Every datasheet timing held on the active simulated socket; a test that
// breaks a rule on purpose clears the log after asserting what it expected.
inline void ExpectTimingKept() {
  SimPort* sim = ActiveSimPort();
  if (sim::TimingLog* log = sim ? sim->timing() : nullptr) {
    EXPECT_TRUE(log->empty()) << log->Summary();
    log->Clear();
  }
}

// 25-series instruction names by opcode (datasheet values; bit 3 of READ
// and WRITE carries address bit 8 on the 25040).
inline std::string SpiName(uint8_t opcode) {
  switch (opcode & 0xF7) {
    case 0x06:
      return "WREN";
    case 0x04:
      return "WRDI";
    case 0x05:
      return "RDSR";
    case 0x01:
      return "WRSR";
    case 0x03:
      return "READ";
    case 0x02:
      return "WRITE";
    default:
      return "?";
  }
}

class FormTest : public ::testing::Test {
 protected:
  void TearDown() override { ResetPorts(); }
  // Closes the port as lpt::ResetPorts does, after checking the timing of
  // the socket it closes: tests that open one socket after another call
  // this one by its plain name.
  static void ResetPorts() {
    ExpectTimingKept();
    lpt::ResetPorts();
  }

  // Configures "sim:CHIP,time=virtual[,OPTIONS]" with the program's state as
  // at start-up, and the content file in the test's folder.
  void Open(const std::string& chipAndOptions) {
    ExpectTimingKept();  // of the socket this one replaces
    ConfigurePorts(ParsePortChoice("sim:" + chipAndOptions + ",time=virtual"));
    ASSERT_NE(ActiveSimPort(), nullptr);
    ControlImage = 0;
    MwAddressBits = 6;
    MwWordBits = 16;
    MwWordCount = 256;
    FileOpenMode = OpenMode::ReadWrite;
    ContentPath = (folder_.path() / "content.bin").string();
  }
  // Shows the window and confirms the chip, then starts the trace afresh.
  void PowerUp() {
    form_.FormShow();
    ASSERT_TRUE(form_.Click(ControlId::Button1));
    trace().Clear();
  }

  sim::Socket& socket() { return ActiveSimPort()->socket(); }
  sim::Trace& trace() { return socket().trace(); }
  std::vector<uint8_t>& memory() { return socket().chip()->Memory(); }
  uint64_t now() { return ActiveSimPort()->clock().NowNs(); }
  const std::string& label() const { return form_.control(ControlId::Label1).text; }
  const std::string& memo() const { return form_.control(ControlId::Memo1).text; }

  // The instruction of each SPI frame, in order.
  std::vector<std::string> SpiInstructions() {
    std::vector<std::string> names;
    for (const sim::SpiFrame& frame : sim::DecodeSpi(trace())) {
      names.push_back(frame.mosi.empty() ? "(empty)" : SpiName(frame.mosi[0]));
    }
    return names;
  }

  // The Microwire instructions with a start bit, for the window's geometry.
  std::vector<sim::MicrowireInstruction> MicrowireInstructions() {
    std::vector<sim::MicrowireInstruction> instructions;
    for (const sim::MicrowireFrame& frame : sim::DecodeMicrowire(trace())) {
      if (frame.started) instructions.push_back(sim::DescribeMicrowire(frame, 8, 16));
    }
    return instructions;
  }

  // Writes to the data register (socket supply) in the trace.
  std::vector<uint8_t> SupplyWrites() {
    std::vector<uint8_t> values;
    for (const sim::TraceEvent& event : trace().events) {
      if (event.write && event.offset == 0) values.push_back(event.value);
    }
    return values;
  }

  CurrentFolder folder_;
  TForm1 form_;
};

}  // namespace lpt::test
