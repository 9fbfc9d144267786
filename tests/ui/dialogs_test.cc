#include "ui/dialogs.h"

#include <ostream>
#include <string>

#include "support/screen_test.h"

namespace talno::testing {
namespace {

// The dialogs appear in the colours of the screen that calls them; these
// tests call them from a cyan on light grey screen with a mark on it.
class DialogsTest : public ScreenTest {
 protected:
  static void CallerScreen(Machine& machine) {
    machine.console.TextBackground(7);
    machine.console.TextColor(3);
    machine.console.ClrScr();
    machine.console.GotoXY(30, 20);
    machine.console.Write("CALLER");
  }
  void ExpectCallerScreenUntouched() {
    EXPECT_EQ(Text(30, 20, 6), "CALLER");
    EXPECT_TRUE(CursorAt(36, 20));
  }
};

constexpr char kIntegerRule[] =
    "          --------------------------------------------  ";

TEST_F(DialogsTest, IntegerEntryAfterAGoodNumberShowsNothing) {
  Type("42\r");
  int16_t status = 0;
  int16_t value = 0;
  EXPECT_EQ(Run([&](Machine& m) {
              CallerScreen(m);
              value = m.console.ReadInt();
              CheckIntegerEntry(m, status);
            }).outcome,
            Outcome::kReturned);
  EXPECT_EQ(value, 42);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(terminal_.keys_left(), 0u);
  EXPECT_EQ(Text(30, 20, 6), "CALLER");
}

TEST_F(DialogsTest, IntegerEntryAfterABadNumberShowsTheMessageAndWaits) {
  Type("12abc 7\r");
  int16_t status = 0;
  EXPECT_EQ(Run([&](Machine& m) {
              CallerScreen(m);
              m.console.ReadInt();
              CheckIntegerEntry(m, status);
            }).outcome,
            Outcome::kWaitingForKey);
  for (int row = 1; row <= 4; ++row) EXPECT_TRUE(RowIs(row, ""));
  EXPECT_TRUE(RowIs(5, kIntegerRule));
  EXPECT_TRUE(RowIs(6, "                Please enter an integer value!!!"));
  EXPECT_TRUE(RowIs(7, ""));
  EXPECT_TRUE(RowIs(8, "                Press any key to continue..."));
  EXPECT_TRUE(RowIs(9, kIntegerRule));
  for (int row = 10; row <= 25; ++row) EXPECT_TRUE(RowIs(row, ""));
  EXPECT_TRUE(CursorAt(1, 13));
  for (int row = 1; row <= 25; ++row) EXPECT_TRUE(ColoursAre(row, 1, 80, 3, 7));

  // After the key: status 4, the failure read, the rest of the typed line
  // still waiting for the next read.
  Type("k");
  int16_t next = 0;
  EXPECT_EQ(Run([&](Machine& m) {
              CheckIntegerEntry(m, status);
              EXPECT_EQ(m.io.Peek(), 0);
              next = m.console.ReadInt();
            }).outcome,
            Outcome::kReturned);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(next, 7);
}

TEST_F(DialogsTest, IntegerEntryDialogTakesOneKeyAndSetsFour) {
  int16_t status = 0;
  Type("x");
  EXPECT_EQ(Run([&](Machine& m) {
              m.io.Fail(kInvalidNumericFormat);
              CheckIntegerEntry(m, status);
            }).outcome,
            Outcome::kReturned);
  EXPECT_EQ(status, 4);
  EXPECT_EQ(terminal_.keys_read(), 1);
  EXPECT_EQ(machine().io.Peek(), 0);
}

TEST_F(DialogsTest, IntegerEntryDropsOtherFailures) {
  for (int code : {kFileNotFound, kDiskWriteError, kDeviceWriteFault}) {
    SCOPED_TRACE(code);
    int16_t status = 0;
    EXPECT_EQ(Run([&](Machine& m) {
                CallerScreen(m);
                m.io.Fail(code);
                CheckIntegerEntry(m, status);
              }).outcome,
              Outcome::kReturned);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(machine().io.Peek(), 0);
    ExpectCallerScreenUntouched();
  }
}

TEST_F(DialogsTest, PrinterReadyShowsNothing) {
  for (PrinterCheck variant : {PrinterCheck::kRetry, PrinterCheck::kGiveUp}) {
    int16_t result = 0;
    EXPECT_EQ(Run([&](Machine& m) {
                CallerScreen(m);
                m.printer.WriteLnTested("  ");
                result = CheckPrinterReady(m, variant);
              }).outcome,
              Outcome::kReturned);
    EXPECT_EQ(result, kPrinterReady);
    ExpectCallerScreenUntouched();
  }
  EXPECT_EQ(printer_.bytes, "  \r\n  \r\n");
}

struct PrinterVariant {
  const char* name;
  PrinterCheck variant;
  const char* closing_line;
};
void PrintTo(const PrinterVariant& c, std::ostream* out) { *out << c.name; }

class PrinterNotReadyTest
    : public DialogsTest,
      public ::testing::WithParamInterface<PrinterVariant> {};

TEST_P(PrinterNotReadyTest, ShowsTheDialogAndWaitsForAKeyEveryTime) {
  printer_.offline = true;
  Type("k");
  int16_t first = 0;
  EXPECT_EQ(Run([&](Machine& m) {
              CallerScreen(m);
              m.printer.WriteLnTested(" ");
              first = CheckPrinterReady(m, GetParam().variant);
              m.console.GotoXY(30, 20);
              m.console.Write("CALLER");
              m.printer.WriteLnTested(" ");
              CheckPrinterReady(m, GetParam().variant);
            }).outcome,
            Outcome::kWaitingForKey);
  EXPECT_EQ(first, kPrinterNotReady);
  EXPECT_EQ(printer_.refused, 2);
  EXPECT_EQ(printer_.bytes, "");
  // The second refusal cleared the screen again: the mark is gone.
  for (int row = 1; row <= 5; ++row) EXPECT_TRUE(RowIs(row, ""));
  EXPECT_TRUE(RowIs(6,
                    " Did you turn on your printer? I do not think that your "
                    "printer is on line."));
  EXPECT_TRUE(RowIs(7, ""));
  EXPECT_TRUE(RowIs(8, GetParam().closing_line));
  for (int row = 9; row <= 25; ++row) EXPECT_TRUE(RowIs(row, ""));
  EXPECT_TRUE(CursorAt(1, 9));
  for (int row = 1; row <= 25; ++row) EXPECT_TRUE(ColoursAre(row, 1, 80, 3, 7));

  // Once the printer is back, the next tested write goes through.
  printer_.offline = false;
  int16_t result = 0;
  EXPECT_EQ(Run([&](Machine& m) {
              m.printer.WriteLnTested("ok");
              result = CheckPrinterReady(m, GetParam().variant);
            }).outcome,
            Outcome::kReturned);
  EXPECT_EQ(result, kPrinterReady);
  EXPECT_EQ(printer_.bytes, "ok\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    BothVariants, PrinterNotReadyTest,
    ::testing::Values(
        PrinterVariant{
            "Retry", PrinterCheck::kRetry,
            " Please check your printer. Press any key to print... "},
        PrinterVariant{
            "GiveUp", PrinterCheck::kGiveUp,
            " Please check your printer and start again. Press any key ... "}),
    [](const auto& param_info) { return param_info.param.name; });

TEST_F(DialogsTest, NoDataCautionInRedAndBlue) {
  EXPECT_EQ(Run([](Machine& m) {
              CallerScreen(m);
              NoDataCaution(m);
            }).outcome,
            Outcome::kWaitingForKey);
  const char* const rows[] = {
      "",
      "",
      "",
      "                                    CAUTION",
      "                                   =========",
      "",
      "",
      "               No data had been entered into the TALNO before!",
      "",
      "               Please press any key to continue.",
      "",
      "               We suggest you to exit to DOS and type README",
      "",
      "               (then press Enter) to read the user guide first!!!",
  };
  for (int row = 1; row <= 14; ++row) EXPECT_TRUE(RowIs(row, rows[row - 1]));
  for (int row = 15; row <= 25; ++row) EXPECT_TRUE(RowIs(row, ""));
  EXPECT_TRUE(CursorAt(1, 15));

  // Each line in its colour as far as it reaches, with its trailing blanks;
  // the rest is the caller's cyan from the clearing.
  const int lengths[] = {3, 3, 3, 46, 46, 3, 4, 63, 4, 49, 5, 60, 5, 66};
  for (int row = 1; row <= 14; ++row) {
    const int colour = row <= 3 ? 3 : row <= 5 ? 4 : 1;
    const int end = lengths[row - 1];
    EXPECT_TRUE(ColoursAre(row, 1, end, colour, 7));
    EXPECT_TRUE(ColoursAre(row, end + 1, 80, 3, 7));
  }
  EXPECT_EQ(screen().foreground(), 1);

  Type("x");
  EXPECT_EQ(Run([](Machine& m) { NoDataCaution(m); }).outcome,
            Outcome::kReturned);
  EXPECT_EQ(terminal_.keys_read(), 1);
}

}  // namespace
}  // namespace talno::testing
