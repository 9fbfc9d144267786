// The program as a user starts it: the title screen and the main menu as the
// terminal shows them, the ways out and their exit status, what stays on the
// screen afterwards, and the failures at start.
#include <gtest/gtest.h>

#include <string>

#include "e2e/pty_session.h"

namespace talno::e2e {
namespace {

// Characters, not bytes: the rows hold box characters.
int Length(const std::string& utf8) {
  int count = 0;
  for (char c : utf8) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

std::string Pad(std::string text, int width) {
  const int length = Length(text);
  if (length < width) text.append(static_cast<size_t>(width - length), ' ');
  return text;
}

std::string Repeat(const std::string& piece, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += piece;
  return text;
}

// A whole terminal row: a 79-character frame row and the untouched column 80.
std::string ScreenRow(const std::string& frame_row) {
  return Pad(frame_row, 80);
}
std::string Framed(const std::string& inside = "") {
  return ScreenRow("║" + Pad(inside, 77) + "║");
}
const std::string kTop = ScreenRow("╔" + Repeat("═", 77) + "╗");
const std::string kBottom = ScreenRow("╚" + Repeat("═", 77) + "╝");
const std::string kBlankRow(80, ' ');

// The main menu as its frame table gives it, rows 1 to 24.
std::string MainMenuRow(int row) {
  switch (row) {
    case 1:
      return kTop;
    case 2:
      return Framed(Pad("", 25) + "┌" + Repeat("─", 25) + "┐");
    case 3:
      return Framed(Pad("", 25) + "│" +
                    Pad("   "
                        "  M A I N  M E N U",
                        25) +
                    "│");
    case 4:
      return Framed(Pad("", 25) + "└" + Repeat("─", 25) + "┘");
    case 7:
      return Framed("    1,  MULTIPLE CHOICE");
    case 9:
      return Framed("    2,  TRUE and FALSE");
    case 11:
      return Framed("    3,  HEADER MAKER");
    case 15:
      return Framed("    5,  EXIT TO DOS");
    case 24:
      return kBottom;
    default:
      return Framed();
  }
}

void StartAtTitle(PtySession& session) {
  session.Start();
  ASSERT_TRUE(session.WaitForRow(22, "Press any key to continue"))
      << session.Dump();
}

void GoToMainMenu(PtySession& session) {
  StartAtTitle(session);
  session.Send("m");
  ASSERT_TRUE(session.WaitForRow(3, "M A I N  M E N U")) << session.Dump();
}

TEST(StartupE2eTest, TitleScreenFrameTextsAndColours) {
  PtySession session;
  StartAtTitle(session);

  EXPECT_EQ(session.Row(1), kTop) << session.Dump();
  EXPECT_EQ(session.Row(9), ScreenRow("╠" + Repeat("═", 77) + "╣"));
  EXPECT_EQ(session.Row(11), session.Row(9));
  EXPECT_EQ(session.Row(12), Framed("   ┌" + Repeat("─", 67) + "┐"));
  EXPECT_EQ(session.Row(13), Framed("   │" + Pad("", 67) + "├──┐"));
  EXPECT_EQ(session.Row(19), Framed("   └──┬" + Repeat("─", 64) + "┘  │"));
  EXPECT_EQ(session.Row(20), Framed("      └" + Repeat("─", 67) + "┘"));
  EXPECT_EQ(session.Row(24), kBottom);
  EXPECT_EQ(session.Row(25), kBlankRow);

  // The credit row: "by" in columns 9 and 10, the author from column 16 in
  // yellow.
  EXPECT_EQ(session.Text(1, 10, 15), "║       by     ");
  EXPECT_NE(session.Text(16, 10, 1), " ");
  EXPECT_EQ(session.Foreground(9, 10), 15);
  EXPECT_EQ(session.Foreground(16, 10), 14);
  EXPECT_EQ(session.Background(16, 10), 7);
  EXPECT_EQ(session.Text(79, 10, 1), "║");

  // The prompt in brown on light grey at column 20 of row 22.
  const std::string prompt = "  Press any key to continue, or \"Q\" to exit:";
  EXPECT_EQ(session.Text(20, 22, Length(prompt)), prompt);
  for (int column = 20; column < 20 + Length(prompt); ++column) {
    EXPECT_EQ(session.Foreground(column, 22), 6) << "column " << column;
    EXPECT_EQ(session.Background(column, 22), 7) << "column " << column;
  }
  EXPECT_EQ(session.Foreground(19, 22), 15);

  // Frame in white on light grey; column 80 and row 25 keep the console's
  // first colours, light grey on black.
  for (int row = 1; row <= 24; ++row) {
    EXPECT_EQ(session.Foreground(1, row), 15) << "row " << row;
    EXPECT_EQ(session.Background(79, row), 7) << "row " << row;
    EXPECT_EQ(session.Foreground(80, row), 7) << "row " << row;
    EXPECT_EQ(session.Background(80, row), 0) << "row " << row;
  }
  for (int column = 1; column <= 80; ++column) {
    EXPECT_EQ(session.Background(column, 25), 0) << "column " << column;
  }

  // The logo is red on red, inside rows 3 to 8 and columns 7 to 50.
  int red_cells = 0;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      if (session.Background(column, row) != 4) continue;
      ++red_cells;
      EXPECT_TRUE(row >= 3 && row <= 8 && column >= 7 && column <= 50)
          << "red at column " << column << ", row " << row;
      EXPECT_EQ(session.Foreground(column, row), 4);
    }
  }
  EXPECT_GT(red_cells, 40);

  EXPECT_EQ(session.Cursor(), (CursorPosition{1, 23}));
}

TEST(StartupE2eTest, MainMenuRowsAndColours) {
  PtySession session;
  GoToMainMenu(session);

  for (int row = 1; row <= 24; ++row) {
    EXPECT_EQ(session.Row(row), MainMenuRow(row)) << "row " << row << "\n"
                                                  << session.Dump();
  }
  EXPECT_EQ(session.Row(25), kBlankRow);
  for (int column = 31; column <= 48; ++column) {
    EXPECT_EQ(session.Foreground(column, 3), 8) << "column " << column;
    EXPECT_EQ(session.Background(column, 3), 7) << "column " << column;
  }
  EXPECT_EQ(session.Foreground(27, 3), 15);
  EXPECT_EQ(session.Foreground(6, 7), 15);
  EXPECT_EQ(session.Background(6, 7), 7);
  EXPECT_EQ(session.Cursor(), (CursorPosition{1, 4}));
}

TEST(StartupE2eTest, KeysThatAreNoItemOnlyRedrawTheMainMenu) {
  PtySession session;
  GoToMainMenu(session);
  // "4", a letter, Esc and an extended key (0 and 72, two more redraws).
  session.Send("4z");
  session.Send(kEsc);
  session.Send(kUp);
  session.Send("5");
  EXPECT_EQ(session.WaitForExit(), 0) << session.Dump();
}

class QuitFromTitleTest : public ::testing::TestWithParam<const char*> {};

TEST_P(QuitFromTitleTest, EndsAtOnceLeavingALightGreyScreen) {
  PtySession session;
  StartAtTitle(session);
  session.Send(GetParam());
  ASSERT_EQ(session.WaitForExit(), 0) << session.Dump();

  // The terminal has 25 rows, so the line end that puts the shell prompt
  // below the screen scrolled it up by one: screen row r is now row r - 1.
  ASSERT_EQ(session.ScrolledOff().size(), 1u);
  EXPECT_EQ(session.ScrolledOff().back(), kBlankRow);
  for (int row = 1; row <= 24; ++row) {
    EXPECT_EQ(session.Row(row), kBlankRow) << session.Dump();
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(session.Background(column, row), 7)
          << "column " << column << ", row " << row << "\n"
          << session.Dump();
    }
  }
  EXPECT_EQ(session.Cursor(), (CursorPosition{1, 25}));
  EXPECT_EQ(session.OutputAfterRestore(), "\n");
}

INSTANTIATE_TEST_SUITE_P(BothCases, QuitFromTitleTest,
                         ::testing::Values("q", "Q"));

TEST(StartupE2eTest, ItemFiveLeavesTheMenuOnTheScreen) {
  PtySession session;
  GoToMainMenu(session);
  session.Send("5");
  ASSERT_EQ(session.WaitForExit(), 0) << session.Dump();

  // Scrolled up by one row for the shell prompt (see above).
  ASSERT_EQ(session.ScrolledOff().size(), 1u);
  EXPECT_EQ(session.ScrolledOff().back(), MainMenuRow(1));
  for (int row = 2; row <= 24; ++row) {
    EXPECT_EQ(session.Row(row - 1), MainMenuRow(row))
        << "menu row " << row << "\n"
        << session.Dump();
  }
  EXPECT_EQ(session.Foreground(31, 2), 8);
  EXPECT_EQ(session.Background(31, 2), 7);
  // The prompt's row is in the terminal's own colours again.
  EXPECT_EQ(session.Row(25), kBlankRow);
  EXPECT_EQ(session.Background(1, 25), kDefaultColour);
  EXPECT_EQ(session.Cursor(), (CursorPosition{1, 25}));
}

TEST(StartupE2eTest, OnATallerTerminalTheShellPromptStartsOnRow26) {
  SessionOptions options;
  options.columns = 100;
  options.rows = 30;
  PtySession session(options);
  GoToMainMenu(session);
  // The rest of a larger terminal stays blank.
  EXPECT_EQ(session.Text(81, 3, 20), std::string(20, ' '));
  EXPECT_EQ(session.Row(26), std::string(100, ' '));
  session.Send("5");
  ASSERT_EQ(session.WaitForExit(), 0) << session.Dump();

  EXPECT_TRUE(session.ScrolledOff().empty());
  for (int row = 1; row <= 24; ++row) {
    EXPECT_EQ(session.Text(1, row, 80), MainMenuRow(row))
        << "row " << row << "\n"
        << session.Dump();
  }
  EXPECT_EQ(session.Cursor(), (CursorPosition{1, 26}));
}

TEST(StartupE2eTest, PrinterThatCannotBeOpenedEndsWithTheRuntimeErrorReport) {
  // A folder that does not exist: the open fails with ENOENT, which the
  // first write of the title screen reports.
  SessionOptions options;
  options.printer = "/no-such-folder-for-talno/LPT1";
  PtySession failing(options);
  failing.Start();
  const std::optional<int> status = failing.WaitForExit();
  ASSERT_TRUE(status.has_value()) << failing.Dump();
  EXPECT_EQ(*status, 2);

  // The report comes after the terminal was given back: one line, in the
  // terminal's own colours, below the screen.
  const std::string report = "Runtime error 2: file not found";
  const std::string tail = failing.OutputAfterRestore();
  EXPECT_EQ(tail, "\n" + report + "\n") << tail;
  const int row = failing.FindRow(report);
  ASSERT_NE(row, 0) << failing.Dump();
  EXPECT_EQ(failing.Row(row), Pad(report, 80));
  EXPECT_EQ(failing.Foreground(1, row), kDefaultColour);
  EXPECT_EQ(failing.Background(1, row), kDefaultColour);
  EXPECT_FALSE(failing.folder().Exists("LPT1"));
}

TEST(StartupE2eTest, StandardInputNotATerminalEndsWithStatusOne) {
  SessionOptions options;
  options.stdin_from_null = true;
  PtySession session(options);
  session.Start();
  EXPECT_EQ(session.WaitForExit(), 1) << session.Dump();
  EXPECT_NE(session.FindRow("talno: standard input and output must be a "
                            "terminal"),
            0)
      << session.Dump();
  // Nothing was opened or drawn.
  EXPECT_FALSE(session.folder().Exists("LPT1"));
  EXPECT_EQ(session.Output().find('\x1b'), std::string::npos);
}

TEST(StartupE2eTest, NoTerminalAtAllEndsWithStatusOneAndOneLine) {
  WorkFolder folder;
  const PlainRun run = RunWithoutTerminal(folder.path());
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "talno: standard input and output must be a terminal\n");
  EXPECT_FALSE(folder.Exists("LPT1"));
}

TEST(StartupE2eTest, UnknownTerminalTypeEndsWithStatusOne) {
  SessionOptions options;
  options.term = "no-such-terminal";
  PtySession session(options);
  session.Start();
  EXPECT_EQ(session.WaitForExit(), 1) << session.Dump();
  EXPECT_NE(session.FindRow("talno:"), 0) << session.Dump();
}

}  // namespace
}  // namespace talno::e2e
