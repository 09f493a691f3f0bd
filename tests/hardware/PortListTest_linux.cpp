// The Linux ports listing on fixture trees in place of /proc/sys/dev/parport
// and /dev: what the kernel lists, the devices, and the text `ports` prints.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "hardware/PortList.h"
#include "support/TempFolder.h"

namespace lpt {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

// Runs of spaces as one: the cells without the table's padding.
std::string Squeezed(const std::string& line) {
  std::string text;
  for (char c : line) {
    if (c != ' ' || text.empty() || text.back() != ' ') text += c;
  }
  return text;
}

class PortListTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    source_.procFolder = PathOf("proc");
    source_.devFolder = PathOf("dev");
  }
  void Write(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(PathOf(path)).parent_path());
    std::ofstream(PathOf(path)) << text;
  }
  // A port as the kernel lists it: base-addr "base<TAB>base-hi".
  void KernelPort(const std::string& name, const std::string& bases, const std::string& modes) {
    Write("proc/" + name + "/base-addr", bases + "\n");
    Write("proc/" + name + "/modes", modes + "\n");
    Write("proc/" + name + "/irq", "7\n");
  }
  void Device(const std::string& name) { Write("dev/" + name, ""); }

  PortListSource source_;
};

TEST_F(PortListTest, ListsTheKernelsPortsWithTheirDevicesInNumberOrder) {
  KernelPort("parport0", "888\t1912", "PCSPP,TRISTATE,COMPAT,ECP");
  KernelPort("parport1", "53264\t0", "PCSPP,TRISTATE");  // a PCIe card, no ECP block
  KernelPort("parport10", "59392\t59400", "PCSPP");      // after 2, not after 1
  Write("proc/default/timeslice", "200\n");              // not a port
  Device("parport0");
  Device("parport1");
  Device("parport2");  // a device whose port the kernel does not list
  Device("parportx");
  Device("null");

  const PortListing listing = ListParallelPorts(source_);
  EXPECT_EQ(listing.problem, "");
  const std::string text = PortListText(listing);
  const std::vector<std::string> lines = Lines(text);
  const std::string dev = PathOf("dev") + "/";
  const std::vector<std::string> expected = {
      "port base ECP registers device modes",
      "parport0 0x378 0x778-0x77A " + dev + "parport0 PCSPP,TRISTATE,COMPAT,ECP",
      "parport1 0xD010 - " + dev + "parport1 PCSPP,TRISTATE",
      "parport2 unknown - " + dev + "parport2",
      "parport10 0xE800 0xE808-0xE80A - PCSPP",
      // A base other than the first port's is the one people miss.
      "Give a command the port's base, such as --base 0xD010, or its device: --port ppdev:" + dev +
          "parport1.",
      "parport10 has no ppdev device; for --port ppdev load it: sudo modprobe ppdev",
  };
  ASSERT_EQ(lines.size(), expected.size()) << text;
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(Squeezed(lines[i]), expected[i]) << text;
  // The table's columns line up under their headings.
  for (size_t i = 1; i <= 4; ++i) {
    EXPECT_EQ(lines[i].find(i == 4 ? "- " : dev), lines[0].find("device")) << text;
  }
}

TEST_F(PortListTest, BadOrMissingBasesAreUnknownRatherThanWrong) {
  const struct {
    const char* text;
    const char* base;
  } cases[] = {
      {"", "unknown"},     {"0\t0", "unknown"}, {"70000\t0", "unknown"},  // beyond the port space
      {"x378", "unknown"}, {"632", "0x278"},                              // no base-hi column
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    KernelPort("parport0", c.text, "PCSPP");
    const PortListing listing = ListParallelPorts(source_);
    ASSERT_EQ(listing.ports.size(), 1u);
    const std::string text = PortListText(listing);
    EXPECT_NE(text.find("parport0  " + std::string(c.base)), std::string::npos) << text;
    EXPECT_TRUE(listing.ports[0].ranges.empty());
  }
}

TEST_F(PortListTest, NoPortSaysWhereItLookedAndWhatToLoad) {
  // Neither folder exists: a machine without the parport modules.
  const PortListing listing = ListParallelPorts(source_);
  EXPECT_TRUE(listing.ports.empty());
  EXPECT_EQ(listing.problem, "");
  const std::string text = PortListText(listing);
  EXPECT_EQ(text.rfind("No parallel port found", 0), 0u) << text;
  EXPECT_NE(text.find("sudo modprobe parport_pc ppdev"), std::string::npos) << text;
}

}  // namespace
}  // namespace lpt
