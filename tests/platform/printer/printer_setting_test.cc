// Which printer the setting names.
#include "platform/printer/printer_setting.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace talno::testing {
namespace {

TEST(PrinterPathTest, TheEnvironmentNamesThePrinterOrItIsTheFileLpt1) {
  const char* saved = std::getenv("TALNO_PRINTER");
  const std::string restore = saved != nullptr ? saved : "";
  ASSERT_EQ(::setenv("TALNO_PRINTER", "/dev/usb/lp0", 1), 0);
  EXPECT_EQ(PrinterPath(), "/dev/usb/lp0");
  ASSERT_EQ(::setenv("TALNO_PRINTER", "", 1), 0);
  EXPECT_EQ(PrinterPath(), "LPT1");
  ASSERT_EQ(::unsetenv("TALNO_PRINTER"), 0);
  EXPECT_EQ(PrinterPath(), "LPT1");
  if (saved != nullptr) {
    EXPECT_EQ(::setenv("TALNO_PRINTER", restore.c_str(), 1), 0);
  }
}

}  // namespace
}  // namespace talno::testing
