// The Windows ports listing: against a double of setupapi.dll holding a
// serial port and three parallel ports (one known only from its firmware's
// ranges and its name's text, one with no resources), and against the
// system's own library, which under Wine lists no LPT port.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "WindowsFolders.h"
#include "hardware/PortList.h"
#include "support/FileUnit.h"

namespace lpt {
namespace {

using test::TempTree;

TEST(PortList, ListsTheLptPortsOfTheDeviceListWithTheirRanges) {
  TempTree tree("ports");
  const std::string log = tree.Path("handles.log");
  SetEnvironmentVariableA("SETUPAPI_DOUBLE_LOG", log.c_str());
  PortListSource source;
  source.deviceLibrary = test::WindowsPath(LPT_SETUPAPI_DOUBLE);
  const PortListing listing = ListParallelPorts(source);
  SetEnvironmentVariableA("SETUPAPI_DOUBLE_LOG", nullptr);

  EXPECT_EQ(listing.problem, "");
  EXPECT_EQ(PortListText(listing),
            "port  base     I/O ranges                    device\n"
            "LPT1  0x378    0x378-0x37F, 0x778-0x77A      ECP Printer Port (LPT1)\n"
            "LPT2  unknown  -                             Printer Port (LPT2)\n"
            "LPT3  0xD010   0xD010-0xD017, 0xD000-0xD003  PCI ECP Parallel Port (LPT3)\n"
            "Give a command the port's base, such as --base 0xD010.\n");
  // Every list, configuration and descriptor handed out was given back.
  EXPECT_EQ(test::ReadText(log), "handles left: 0\n");
}

TEST(PortList, ALibraryThatCannotServeIsNamed) {
  TempTree tree("ports-bad");
  PortListSource source;
  source.deviceLibrary = tree.Path("setupapi.dll");
  PortListing listing = ListParallelPorts(source);
  EXPECT_NE(listing.problem.find(source.deviceLibrary + " could not be loaded"), std::string::npos)
      << listing.problem;
  EXPECT_EQ(PortListText(listing).rfind("The list of ports cannot be read: ", 0), 0u);

  // A library without the device list's entries.
  source.deviceLibrary = test::WindowsPath(LPT_NTPORT_DOUBLE);
  listing = ListParallelPorts(source);
  EXPECT_NE(listing.problem.find("lacks SetupDiGetClassDevsA"), std::string::npos)
      << listing.problem;
}

TEST(PortList, TheSystemsOwnListIsReadAndHasNoLptPortHere) {
  FileUnitStartUp();  // the system folder, where the library is loaded from
  const PortListing listing = ListParallelPorts();
  FileUnitShutDown();
  EXPECT_EQ(listing.problem, "");
  EXPECT_TRUE(listing.ports.empty());
  EXPECT_EQ(PortListText(listing).rfind("No parallel port found", 0), 0u);
}

}  // namespace
}  // namespace lpt
