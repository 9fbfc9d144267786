// A folder as the printer: one complete PDF a printout, named by its date,
// time and tag, never over an older file, no temporary file left behind;
// a folder that cannot be used refused at start or, later, the printout
// kept in LPT1; the locale's paper.
#include "platform/printer/pdf_folder_printer.h"

#include <gtest/gtest.h>
#include <langinfo.h>
#include <sys/stat.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/pdf_reader.h"
#include "support/temp_folder.h"

namespace talno::testing {
namespace {

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(PdfFileNameTest, DateTimeAndTagThenACopyNumber) {
  std::tm when{};
  when.tm_year = 2026 - 1900;
  when.tm_mon = 11;
  when.tm_mday = 21;
  when.tm_hour = 9;
  when.tm_min = 30;
  when.tm_isdst = -1;
  const std::time_t time = std::mktime(&when);
  EXPECT_EQ(PdfFileName(time, "test", 1), "2026-12-21-0930-test.pdf");
  EXPECT_EQ(PdfFileName(time, "answers", 1), "2026-12-21-0930-answers.pdf");
  EXPECT_EQ(PdfFileName(time, "listing-tf", 2),
            "2026-12-21-0930-listing-tf-2.pdf");
}

class PdfFolderPrinterTest : public ::testing::Test {
 protected:
  static std::unique_ptr<PdfFolderPrinterDevice> Open(
      const std::string& folder) {
    return PdfFolderPrinterDevice::Open(folder, "LPT1");
  }
  static void Print(PrinterDevice& device, const std::string& tag,
                    const std::string& line) {
    device.DescribeJob({"TALNO " + tag, tag});
    ASSERT_EQ(device.SendTested(" \r\n"), 0);
    ASSERT_EQ(device.Send(line + "\r\n"), 0);
    device.EndJob();
  }

  TempFolder folder_;
};

TEST_F(PdfFolderPrinterTest, EachPrintoutIsACompleteFileNamedByWhatItIs) {
  auto device = Open("papers/week 51");  // made, with the folder above it
  ASSERT_NE(device, nullptr);
  const std::time_t before = std::time(nullptr);
  Print(*device, "test", "1, The first question");
  Print(*device, "answers", "1,  T");
  Print(*device, "test", "1, The same test again");
  const std::time_t after = std::time(nullptr);
  const std::vector<std::string> files = FilesIn("papers/week 51");
  ASSERT_EQ(files.size(), 3u) << ::testing::PrintToString(files);
  if (before / 60 != after / 60) {
    GTEST_SKIP() << "the minute changed while printing: names differ";
  }
  // Named by the minute the printout began, the second test not over the
  // first.
  const std::string test = PdfFileName(before, "test", 1);
  const std::string second = PdfFileName(before, "test", 2);
  std::vector<std::string> wanted = {PdfFileName(before, "answers", 1), test,
                                     second};
  std::sort(wanted.begin(), wanted.end());
  EXPECT_EQ(files, wanted);
  const PdfDocument first = ReadPdf("papers/week 51/" + test);
  ASSERT_TRUE(first.read);
  EXPECT_EQ(first.title, "TALNO test");
  ASSERT_EQ(first.pages, 1);
  EXPECT_NE(first.page_text[0].find("1, The first question"),
            std::string::npos);
  const PdfDocument again = ReadPdf("papers/week 51/" + second);
  ASSERT_TRUE(again.read);
  EXPECT_NE(again.page_text[0].find("1, The same test again"),
            std::string::npos);
  EXPECT_FALSE(folder_.Exists("LPT1"));
  EXPECT_EQ(device->Report(), "");
}

TEST_F(PdfFolderPrinterTest, AnOlderFileOfTheSameNameIsNeverWrittenOver) {
  ASSERT_EQ(::mkdir("out", 0755), 0);
  // Whatever minute the printout begins in, its first name is taken.
  const std::time_t now = std::time(nullptr);
  for (std::time_t at : {now, now + 60}) {
    folder_.Write("out/" + PdfFileName(at, "listing-tf", 1), "older");
  }
  auto device = Open("out");
  Print(*device, "listing-tf", "1, A statement   Ans:T");
  for (std::time_t at : {now, now + 60}) {
    EXPECT_EQ(folder_.Read("out/" + PdfFileName(at, "listing-tf", 1)), "older");
  }
  EXPECT_EQ(FilesIn("out").size(), 3u);
}

TEST_F(PdfFolderPrinterTest, AFolderThatCannotBeMadeIsRefusedAtStart) {
  folder_.Write("plain-file", "x");
  try {
    Open("plain-file/papers");
    ADD_FAILURE() << "opened";
  } catch (const PrinterUnusable& error) {
    EXPECT_EQ(std::string(error.what()),
              "cannot print into the folder plain-file/papers: Not a "
              "directory");
  }
  EXPECT_THROW(Open(""), PrinterUnusable);
}

TEST_F(PdfFolderPrinterTest, AFolderGoneLaterIsNotOnLineAndItsPrintoutKept) {
  auto device = Open("out");
  ASSERT_EQ(device->SendTested(" \r\n"), 0);
  ASSERT_EQ(device->Send("1, Kept\r\n"), 0);
  // The folder becomes a file before the printout ends.
  std::filesystem::remove_all("out");
  folder_.Write("out", "not a folder");
  EXPECT_NE(device->SendTested("  \r\n"), 0);  // the printer is not on line
  device->EndJob();
  EXPECT_EQ(folder_.Read("LPT1"), " \r\n1, Kept\r\n");
  EXPECT_EQ(device->Report(),
            "talno: the folder out did not take 1 printout (Not a "
            "directory); 1 printout kept in " +
                folder_.path() + "/LPT1");
}

TEST(LocalePaperTest, TheLocalesPaperSizeChoosesLetterOrA4) {
  // A Letter locale of the test's own, made from the locale definitions.
  TempFolder folder;
  const std::string made = folder.path() + "/en_US.UTF-8";
  const std::string command =
      "localedef -i en_US -f UTF-8 '" + made + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0)
      << "localedef could not make en_US.UTF-8 (Debian package locales)";
  ASSERT_EQ(::setenv("LOCPATH", folder.path().c_str(), 1), 0);
  ASSERT_NE(std::setlocale(LC_PAPER, "en_US.UTF-8"), nullptr);
  EXPECT_STREQ(LocalePaper().name, "Letter");
  ASSERT_NE(std::setlocale(LC_PAPER, "C"), nullptr);
  EXPECT_STREQ(LocalePaper().name, "A4");
  EXPECT_EQ(::unsetenv("LOCPATH"), 0);
}

}  // namespace
}  // namespace talno::testing
