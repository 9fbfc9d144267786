// The screen-test harness: a screen runs in-process on a scripted console in
// a fresh current folder; keys in, the 80x25 grid of characters and colours,
// the printer bytes, the files and the way the run ended out.
#ifndef TALNO_TESTS_SUPPORT_SCREEN_TEST_H_
#define TALNO_TESTS_SUPPORT_SCREEN_TEST_H_

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/files/file_host.h"
#include "platform/machine.h"
#include "support/scripted_terminal.h"
#include "support/temp_folder.h"
#include "support/test_printer.h"

namespace talno::testing {

enum class Outcome {
  kReturned,       // the screen function returned
  kWaitingForKey,  // the script ran out while the screen waited for a key
  kProgramEnd,     // ProgramEnd was thrown (exit_code holds its code)
  kRuntimeError,   // RuntimeError was thrown (exit_code holds its number)
};

struct RunResult {
  Outcome outcome = Outcome::kReturned;
  int exit_code = 0;
};
std::ostream& operator<<(std::ostream& out, Outcome outcome);

// The whole screen as text with a frame of row numbers, then the colours
// (foreground and background, one hex digit a cell), for failure messages.
std::string DumpGrid(const ScreenModel& screen);

class ScreenTest : public ::testing::Test {
 protected:
  ScreenTest();

  // Rebuilds the machine on another file host (fault injection); call before
  // Run. The host must outlive the test.
  void UseFileHost(FileHost& host);
  // Rebuilds the machine with a printer that failed to open (errno).
  void UseUnopenablePrinter(int error);
  // Rebuilds the machine on another printer, which must outlive the test.
  void UsePrinter(PrinterDevice& device);

  // Appends keys to the script. Every byte is one key code; see
  // scripted_terminal.h for kEnter, kEsc, kBackspace and Extended().
  void Type(std::string_view keys) { terminal_.Type(keys); }
  RunResult Run(const std::function<void(Machine&)>& screen);

  // What the menu that runs a screen leaves on the console: cyan on light
  // grey always, and with kCleared a screen cleared in those colours.
  enum class MenuConsole { kColoursOnly, kCleared };
  // Runs `screen` as a question-type menu runs it.
  RunResult RunAsFromMenu(const std::function<void(Machine&)>& screen,
                          MenuConsole console = MenuConsole::kColoursOnly);

  // Just before key number `keys_read` (0-based) is handed out, writes
  // `text` (CP437) at (column, row), keeping the cursor; a screen that
  // redraws itself wipes it, one that only reads another key leaves it.
  void MarkBeforeKey(int keys_read, int column, int row,
                     const std::string& text);

  Machine& machine() { return *machine_; }
  const ScreenModel& screen() const { return machine_->console.screen(); }

  // Row 1 to 25 as 80 characters in UTF-8 (CP437 glyphs).
  std::string Row(int row) const;
  // `length` characters from (column, row), in UTF-8.
  std::string Text(int column, int row, int length) const;
  // One hex digit per cell: the foreground or background colour.
  std::string Foregrounds(int row) const;
  std::string Backgrounds(int row) const;

  // Compares a row with text written as the tables give it (UTF-8, box
  // characters as themselves), padded with blanks to 80 columns. On a
  // mismatch the message holds the whole grid.
  ::testing::AssertionResult RowIs(int row, std::string_view expected) const;
  // Every cell of columns first..last of the row has these colours.
  ::testing::AssertionResult ColoursAre(int row, int first, int last,
                                        int foreground, int background) const;
  ::testing::AssertionResult CursorAt(int column, int row) const;

  TempFolder folder_;
  ScriptedTerminal terminal_;
  TestPrinterDevice printer_;

 private:
  void Rebuild(FileHost& host, PrinterDevice* device, int printer_error);

  std::unique_ptr<Machine> machine_;
};

}  // namespace talno::testing

#endif  // TALNO_TESTS_SUPPORT_SCREEN_TEST_H_
