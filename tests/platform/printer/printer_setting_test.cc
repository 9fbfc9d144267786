// The printer setting: where it comes from, which device each form names,
// and the line the default LPT1 file leaves at the end.
#include "platform/printer/printer_setting.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/printer/pdf_folder_printer.h"
#include "support/temp_folder.h"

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

TEST(PrinterSettingTest, TheDefaultFileSaysHowManyPrintoutsItGotAndHowToPrint) {
  TempFolder folder;
  int error = 0;
  std::unique_ptr<PrinterDevice> device = OpenPrinterDevice("LPT1", error);
  ASSERT_NE(device, nullptr);
  device->EndJob();  // nothing printed: nothing to say
  EXPECT_EQ(device->Report(), "");
  for (int printout = 0; printout < 2; ++printout) {
    ASSERT_EQ(device->Send("1, A question\r\n"), 0);
    device->EndJob();
    device->EndJob();  // the end of the program after a printout
  }
  EXPECT_EQ(device->Report(),
            "talno: 2 printouts appended to " + folder.path() +
                "/LPT1; to print on paper start TALNO with "
                "TALNO_PRINTER=cups, or with TALNO_PRINTER=pdf:FOLDER for "
                "PDF files");
  // A path the user named says nothing.
  std::unique_ptr<PrinterDevice> named = OpenPrinterDevice("printout", error);
  ASSERT_NE(named, nullptr);
  ASSERT_EQ(named->Send("line\r\n"), 0);
  named->EndJob();
  EXPECT_EQ(named->Report(), "");
}

TEST(PrinterSettingTest, PdfAndCupsFormsNameTheirDevices) {
  TempFolder folder;
  int error = 0;
  std::unique_ptr<PrinterDevice> pdf = OpenPrinterDevice("pdf:papers", error);
  EXPECT_NE(dynamic_cast<PdfFolderPrinterDevice*>(pdf.get()), nullptr);
  EXPECT_TRUE(folder.Exists("papers"));
  // A scheduler that is not there is said so at start.
  const char* saved = std::getenv("CUPS_SERVER");
  const std::string restore = saved != nullptr ? saved : "";
  ASSERT_EQ(::setenv("CUPS_SERVER", (folder.path() + "/no.sock").c_str(), 1),
            0);
  for (const char* setting : {"cups", "cups:office"}) {
    try {
      OpenPrinterDevice(setting, error);
      ADD_FAILURE() << setting << " opened";
    } catch (const PrinterUnusable& unusable) {
      EXPECT_EQ(
          std::string(unusable.what())
              .rfind("CUPS does not answer on " + folder.path() + "/no.sock (",
                     0),
          0u)
          << unusable.what();
    }
  }
  if (saved != nullptr) {
    EXPECT_EQ(::setenv("CUPS_SERVER", restore.c_str(), 1), 0);
  } else {
    EXPECT_EQ(::unsetenv("CUPS_SERVER"), 0);
  }
}

}  // namespace
}  // namespace talno::testing
