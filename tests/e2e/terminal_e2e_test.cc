// The terminal layer as only a real terminal shows it: keys as a terminal
// sends them turned into DOS codes (seen through the header maker, which
// echoes typed lines and prints them byte for byte), code page 437 both
// ways, eight-colour terminals and non-UTF-8 locales, resizing, signals, and
// the terminal modes given back.
#include <gtest/gtest.h>
#include <iconv.h>

#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include "e2e/e2e_steps.h"
#include "e2e/pty_session.h"

namespace talno::e2e {
namespace {

// The glyphs of code page 437 bytes as the C library knows them: an oracle
// that owes nothing to the program's own table.
std::string Cp437AsUtf8(const std::string& bytes) {
  iconv_t convert = iconv_open("UTF-8", "IBM437");
  // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv_open's failure mark.
  EXPECT_NE(convert, reinterpret_cast<iconv_t>(-1));
  std::string in = bytes;
  std::string out(bytes.size() * 4, '\0');
  char* in_at = in.data();
  char* out_at = out.data();
  size_t in_left = in.size();
  size_t out_left = out.size();
  EXPECT_NE(iconv(convert, &in_at, &in_left, &out_at, &out_left),
            static_cast<size_t>(-1));
  iconv_close(convert);
  out.resize(out.size() - out_left);
  return out;
}

std::string Bytes(int first, int last) {
  std::string bytes;
  for (int b = first; b <= last; ++b) bytes += static_cast<char>(b);
  return bytes;
}

// Title screen, main menu, header maker with `lines` lines, ready for the
// first line at column 2 of row 10.
void StartHeading(PtySession& session, char lines) {
  session.Start();
  ASSERT_TRUE(session.WaitForRow(22, "Press any key")) << session.Dump();
  session.Send(kEnter);
  ASSERT_TRUE(session.WaitForRow(3, "M A I N  M E N U")) << session.Dump();
  session.Send("3");
  ASSERT_TRUE(session.WaitForText("How many lines do you need (0-9)?"))
      << session.Dump();
  session.Send(std::string(1, lines));
  ASSERT_TRUE(session.WaitForText("Press ENTER after each line."))
      << session.Dump();
}

// Ends a heading line and waits until the next entry row has the cursor.
void EndLine(PtySession& session, int next_row) {
  session.Send(kEnter);
  ASSERT_TRUE(session.WaitUntil([&] {
    return session.Cursor() == CursorPosition{2, next_row};
  })) << session.Dump();
}

std::optional<std::string> PrintedAfterMainMenu(PtySession& session) {
  EXPECT_TRUE(session.WaitForRow(3, "M A I N  M E N U")) << session.Dump();
  return session.folder().Read("LPT1");
}

TEST(TerminalE2eTest, KeysWithoutACharacterArriveAsZeroAndTheirScanCode) {
  // The line editor drops the 0 and types the scan code as a character:
  // Up 72 is "H", F1 59 is ";", Alt+F 33 is "!", and so on. Alt+Q (16) is a
  // control code and types nothing.
  PtySession session;
  StartHeading(session, '1');
  session.Send("a");
  const VTermKey keys[] = {
      VTERM_KEY_UP,   VTERM_KEY_DOWN, VTERM_KEY_LEFT,   VTERM_KEY_RIGHT,
      VTERM_KEY_HOME, VTERM_KEY_END,  VTERM_KEY_PAGEUP, VTERM_KEY_PAGEDOWN,
      VTERM_KEY_INS,  VTERM_KEY_DEL,
  };
  for (VTermKey key : keys) session.Press(key);
  session.PressFunctionKey(1);
  session.PressFunctionKey(10);
  session.Send(
      "\x1b"
      "f");  // Alt+F as a terminal sends it
  session.Send(
      "\x1b"
      "M");  // Alt+M, with Shift
  session.Send(
      "\x1b"
      "q");
  session.Send(
      "\x1b"
      "7");  // Alt+7, 126: "~"
  ASSERT_TRUE(session.WaitForRow(10, "aHPKMGOIQRS;D!2~")) << session.Dump();
  session.Send(kEnter);
  EXPECT_EQ(PrintedAfterMainMenu(session),
            std::optional<std::string>("aHPKMGOIQRS;D!2~\r\n"));
}

TEST(TerminalE2eTest, AnEscapeSequenceTheTerminalTypeDoesNotKnowTypesNothing) {
  // Home and End as the vt220 family sends them, F13 and a shifted Insert are
  // unknown to xterm's key table: they must not arrive as Esc (rubbing out the
  // line) followed by their characters, which in a menu would choose items.
  PtySession session;
  StartHeading(session, '1');
  session.Send("a");
  session.Send("\x1b[1~");
  session.Send("\x1b[4~");
  session.Send("\x1b[25~");
  session.Send("\x1b[2;2~");
  session.Send("b");
  ASSERT_TRUE(session.WaitForRow(10, "ab")) << session.Dump();
  session.Send(kEnter);
  EXPECT_EQ(PrintedAfterMainMenu(session),
            std::optional<std::string>("ab\r\n"));
}

TEST(TerminalE2eTest, TypedCharactersArriveInCodePage437AndEditKeysWork) {
  PtySession session;
  StartHeading(session, '3');
  // Line 1: UTF-8 text becomes CP437 bytes; a character that code page 437
  // lacks (the euro sign) is dropped.
  session.Send("é ü ½ € ß ░ ╬");
  ASSERT_TRUE(session.WaitForRow(10, "é ü ½  ß ░ ╬")) << session.Dump();
  EndLine(session, 11);

  // Line 2: Backspace as DEL and as ^H, and Ctrl-S, each remove the last
  // character; Enter is CR.
  session.Send(
      "abcx\x7f"
      "y\x08"
      "z\x13"
      "d");
  ASSERT_TRUE(session.WaitForRow(11, "abcd")) << session.Dump();
  EndLine(session, 12);

  // Line 3: Esc alone, and Ctrl-A, remove the whole line. Esc must stand
  // alone in time, or it would be read as Alt with the next key.
  session.Send("gone");
  ASSERT_TRUE(session.WaitForRow(12, "gone")) << session.Dump();
  session.Send(kEsc);
  ASSERT_TRUE(session.WaitUntil([&] {
    return session.Row(12).find("gone") == std::string::npos;
  })) << session.Dump();
  session.Send(
      "junk\x01"
      "kept");
  ASSERT_TRUE(session.WaitForRow(12, "kept")) << session.Dump();
  EXPECT_EQ(session.Row(12).find("junk"), std::string::npos);
  session.Send(kEnter);

  EXPECT_EQ(PrintedAfterMainMenu(session),
            std::optional<std::string>("\x82 \x81 \xAB  \xE1 \xB0 \xCE\r\n"
                                       "abcd\r\n"
                                       "kept\r\n"));
}

TEST(TerminalE2eTest, AByteThatDoesNotDecodeIsDroppedAloneAndPiecesJoin) {
  PtySession session;
  StartHeading(session, '2');
  // A Latin-1 e acute in a UTF-8 locale: only that byte is lost.
  session.Send("caf\xe9 au lait");
  ASSERT_TRUE(session.WaitForRow(10, "caf au lait")) << session.Dump();
  EndLine(session, 11);
  // A character whose bytes come apart, the program asleep in between.
  session.Send("\xc3");
  ASSERT_TRUE(session.WaitUntil([] { return true; }));
  session.Send("\xa9\xce");
  ASSERT_TRUE(session.WaitUntil([] { return true; }));
  session.Send("\xb2");  // Greek small beta: the sharp s cell
  ASSERT_TRUE(session.WaitForRow(11, "éß")) << session.Dump();
  session.Send(kEnter);
  EXPECT_EQ(PrintedAfterMainMenu(session),
            std::optional<std::string>("caf au lait\r\n\x82\xE1\r\n"));
}

TEST(TerminalE2eTest, EveryCodePage437CharacterGoesInAndComesOutAsItself) {
  PtySession session;
  StartHeading(session, '2');
  // Bytes 128 to 255, typed as their glyphs, 79 and then 49 of them.
  const std::string first = Bytes(128, 206);
  const std::string second = Bytes(207, 255);
  session.Send(Cp437AsUtf8(first));
  ASSERT_TRUE(session.WaitUntil([&] {
    return session.Text(2, 10, 79) == Cp437AsUtf8(first);
  })) << session.Dump();
  EndLine(session, 11);
  session.Send(Cp437AsUtf8(second));
  ASSERT_TRUE(session.WaitUntil([&] {
    return session.Text(2, 11, 49) == Cp437AsUtf8(second);
  })) << session.Dump();
  session.Send(kEnter);
  EXPECT_EQ(PrintedAfterMainMenu(session),
            std::optional<std::string>(first + "\r\n" + second + "\r\n"));
}

TEST(TerminalE2eTest, EightColourTerminalShowsTheBrightHalfAsBold) {
  SessionOptions options;
  options.term = "xterm";  // 8 colours, 64 pairs
  PtySession session(options);
  session.Start();
  ASSERT_TRUE(session.WaitForRow(22, "Press any key")) << session.Dump();
  // White frame, yellow author: bright, so bold; brown prompt: not bold.
  EXPECT_EQ(session.Foreground(1, 1), 15);
  EXPECT_TRUE(session.Bold(1, 1));
  EXPECT_EQ(session.Background(1, 1), 7);
  EXPECT_EQ(session.Foreground(16, 10), 14);
  EXPECT_EQ(session.Foreground(22, 22), 6);
  EXPECT_FALSE(session.Bold(22, 22));
  EXPECT_EQ(session.Background(7, 3), 4);
  EXPECT_EQ(session.Foreground(80, 1), 7);
  EXPECT_EQ(session.Background(80, 1), 0);
  session.Send("m");
  ASSERT_TRUE(session.WaitForRow(3, "M A I N  M E N U")) << session.Dump();
  EXPECT_EQ(session.Foreground(33, 3), 8);  // dark grey: bold black
}

TEST(TerminalE2eTest, WithoutUtf8BoxCharactersUseTheLineDrawingSet) {
  SessionOptions options;
  options.lang = "C";
  PtySession session(options);
  session.Start();
  ASSERT_TRUE(session.WaitForRow(22, "Press any key")) << session.Dump();
  // The terminal draws the line-drawing set with single lines.
  std::string top = "┌";
  for (int i = 0; i < 77; ++i) top += "─";
  top += "┐";
  EXPECT_EQ(session.Text(1, 1, 79), top) << session.Dump();
  EXPECT_EQ(session.Text(1, 9, 2), "├─");
  EXPECT_EQ(session.Text(78, 9, 2), "─┤");
  EXPECT_EQ(session.Text(1, 10, 15), "│       by     ");
  EXPECT_EQ(session.Text(73, 13, 4), "├──┐");
  EXPECT_EQ(session.Foreground(1, 1), 15);
  // Plain text is unchanged.
  EXPECT_NE(session.FindRow("  Press any key to continue, or \"Q\" to exit:"),
            0);
}

TEST(TerminalE2eTest, ASmallTerminalShowsANoticeAndTheScreenComesBack) {
  PtySession session;
  session.Start();
  ASSERT_TRUE(session.WaitForRow(22, "Press any key")) << session.Dump();
  std::vector<std::string> title;
  for (int row = 1; row <= 25; ++row) title.push_back(session.Row(row));

  // It says how large the window must be, how large it is, and that it can
  // be made larger; on a narrow one it goes on over the next rows.
  session.Resize(79, 25);
  ASSERT_TRUE(session.WaitForRow(1,
                                 "TALNO needs a window of at least 80x25 (this "
                                 "one is 79x25): make it larger."))
      << session.Dump();
  EXPECT_EQ(session.FindRow("Press any key"), 0) << session.Dump();
  session.Resize(80, 24);
  ASSERT_TRUE(session.WaitForRow(1, "(this one is 80x24): make it larger."))
      << session.Dump();
  session.Resize(30, 25);
  ASSERT_TRUE(session.WaitForRow(3, "30x25): make it larger."))
      << session.Dump();
  EXPECT_EQ(session.Row(1), "TALNO needs a window of at    ");
  EXPECT_EQ(session.Row(2), "least 80x25 (this one is      ");
  session.Resize(80, 25);
  ASSERT_TRUE(session.WaitForRow(22, "Press any key")) << session.Dump();
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(session.Row(row), title[row - 1]) << "row " << row;
  }
  EXPECT_EQ(session.Foreground(20, 22), 6);
  session.Send("q");
  EXPECT_EQ(session.WaitForExit(), 0) << session.Dump();
}

// Started in a window of 80x24 (where terminal emulators open), it asks the
// terminal for 80x25: one that honours the request shows the title screen
// without a notice in between.
TEST(TerminalE2eTest, StartedTooSmallItAsksTheTerminalToGrow) {
  SessionOptions options;
  options.rows = 24;
  options.honour_size_request = true;
  PtySession session(options);
  session.Start();
  ASSERT_TRUE(session.WaitForRow(22, "Press any key")) << session.Dump();
  EXPECT_NE(session.Output().find("\x1b[8;25;80t"), std::string::npos);
  EXPECT_EQ(session.Output().find("TALNO needs"), std::string::npos);
  EXPECT_EQ(session.Text(1, 1, 1), "╔");
  session.Send("q");
  EXPECT_EQ(session.WaitForExit(), 0) << session.Dump();
}

// A wider window keeps its width: only the rows are asked for.
TEST(TerminalE2eTest, TheSizeAskedForKeepsAWiderWindowWide) {
  SessionOptions options;
  options.columns = 100;
  options.rows = 20;
  options.honour_size_request = true;
  PtySession session(options);
  session.Start();
  ASSERT_TRUE(session.WaitForRow(22, "Press any key")) << session.Dump();
  EXPECT_NE(session.Output().find("\x1b[8;25;100t"), std::string::npos);
}

TEST(TerminalE2eTest, StartedTooSmallItWaitsForTheTerminalToGrow) {
  SessionOptions options;
  options.rows = 24;
  PtySession session(options);  // a terminal that ignores the request
  session.Start();
  ASSERT_TRUE(session.WaitForRow(1,
                                 "TALNO needs a window of at least 80x25 (this "
                                 "one is 80x24): make it larger."))
      << session.Dump();
  EXPECT_NE(session.Output().find("\x1b[8;25;80t"), std::string::npos);
  EXPECT_EQ(session.FindRow("Press any key"), 0);
  session.Resize(90, 30);
  ASSERT_TRUE(session.WaitForRow(22, "Press any key")) << session.Dump();
  EXPECT_EQ(session.Text(1, 1, 1), "╔");
  EXPECT_EQ(session.Text(81, 1, 10), std::string(10, ' '));
}

// The numbers of a Select Graphic Rendition sequence ("" is 0).
std::vector<int> SgrNumbers(const std::string& params) {
  std::vector<int> numbers;
  size_t from = 0;
  for (;;) {
    const size_t semicolon = params.find(';', from);
    const std::string number = params.substr(from, semicolon - from);
    numbers.push_back(number.empty() ? 0 : std::stoi(number));
    if (semicolon == std::string::npos) return numbers;
    from = semicolon + 1;
  }
}

// Whether the terminal's pen has a foreground or background colour set.
struct Pen {
  bool coloured_fg = false;
  bool coloured_bg = false;

  bool Coloured() const { return coloured_fg || coloured_bg; }
  void Apply(const std::vector<int>& numbers) {
    for (size_t k = 0; k < numbers.size(); ++k) {
      const int n = numbers[k];
      if (n == 0) coloured_fg = coloured_bg = false;
      if (n == 39) coloured_fg = false;
      if (n == 49) coloured_bg = false;
      if ((n >= 30 && n <= 37) || (n >= 90 && n <= 97)) coloured_fg = true;
      if ((n >= 40 && n <= 47) || (n >= 100 && n <= 107)) coloured_bg = true;
      if (n == 38 || n == 48) {
        (n == 38 ? coloured_fg : coloured_bg) = true;
        k += 2;  // 5 and the colour number
      }
    }
  }
};

bool IsFinalByte(char c) {
  return static_cast<unsigned char>(c) >= 0x40 &&
         static_cast<unsigned char>(c) <= 0x7e;
}

// The first erase (clear to end of line or screen, erase, insert or delete
// characters or lines, scroll) that `output` sends while its pen has a
// colour other than the terminal's default, as "ESC [params final", or ""
// when there is none. Terminals disagree on the colours such an erase gives
// the cells (some keep only the background), so the cells must be written.
std::string EraseInColour(const std::string& output) {
  Pen pen;
  for (size_t at = 0; at + 1 < output.size(); ++at) {
    if (output[at] != '\x1b' || output[at + 1] != '[') continue;
    size_t end = at + 2;
    while (end < output.size() && !IsFinalByte(output[end])) ++end;
    if (end == output.size()) break;
    const std::string params = output.substr(at + 2, end - at - 2);
    const char final_byte = output[end];
    const bool private_mode = !params.empty() && params[0] == '?';
    if (final_byte == 'm') {
      pen.Apply(SgrNumbers(params));
    } else if (!private_mode &&
               std::string("KXJ@PLMST").find(final_byte) != std::string::npos &&
               pen.Coloured()) {
      return "ESC [" + params + final_byte;
    }
    at = end;
  }
  return "";
}

class BlankCellTest : public ::testing::TestWithParam<const char*> {};

TEST_P(BlankCellTest, BlanksAreWrittenInTheirColoursNotErased) {
  SessionOptions options;
  options.term = GetParam();
  PtySession session(options);
  session.Start();
  ASSERT_TRUE(session.WaitForRow(22, "Press any key")) << session.Dump();
  EXPECT_EQ(EraseInColour(session.Output()), "") << "on the title screen";
  ASSERT_TRUE(SendAndWaitForMainMenu(session, "m"));
  ASSERT_TRUE(SendAndWaitForRow(session, "2", 2, kTrueFalseMenu));
  ASSERT_TRUE(SendAndWaitForMainMenu(session, "5"));
  // The header maker's typed line, erased again with Backspace and Esc.
  ASSERT_TRUE(
      SendAndWaitForText(session, "3", "How many lines do you need (0-9)?"));
  ASSERT_TRUE(SendAndWaitForText(session, "1", "Press ENTER after each line."));
  session.Send("abc");
  session.Send(kBackspace);
  ASSERT_TRUE(session.WaitUntil([&] {
    return session.Cursor() == CursorPosition{4, 10};
  })) << session.Dump();
  session.Send(kEsc);
  ASSERT_TRUE(session.WaitUntil([&] {
    return session.Cursor() == CursorPosition{2, 10};
  })) << session.Dump();
  session.Send("x");
  ASSERT_TRUE(session.WaitUntil([&] {
    return session.Cursor() == CursorPosition{3, 10};
  })) << session.Dump();
  EXPECT_EQ(EraseInColour(session.Output()), "");
}

INSTANTIATE_TEST_SUITE_P(Terminals, BlankCellTest,
                         ::testing::Values("xterm-256color", "xterm"));

class EndSignalTest : public ::testing::TestWithParam<int> {};

TEST_P(EndSignalTest, EndsCleanlyWithTheSignalInTheStatus) {
  PtySession session;
  session.Start();
  ASSERT_TRUE(session.WaitForRow(22, "Press any key")) << session.Dump();
  session.Send("m");
  ASSERT_TRUE(session.WaitForRow(3, "M A I N  M E N U")) << session.Dump();
  session.Signal(GetParam());
  EXPECT_EQ(session.WaitForExit(), 128 + GetParam()) << session.Dump();
  // The menu stays on the screen, one row up for the shell prompt.
  EXPECT_NE(session.Row(2).find("M A I N  M E N U"), std::string::npos)
      << session.Dump();
  EXPECT_EQ(session.Cursor(), (CursorPosition{1, 25}));
}

INSTANTIATE_TEST_SUITE_P(EndSignals, EndSignalTest,
                         ::testing::Values(SIGHUP, SIGTERM, SIGINT));

// The program inside a shell that records the terminal modes before and
// after it, and its exit status.
SessionOptions InShell(const std::string& how_to_run) {
  SessionOptions options;
  options.binary = "/bin/sh";
  options.arguments = {"-c",
                       "stty -g > before; " + how_to_run +
                           "; echo $? > status; stty -g > after; echo done"};
  return options;
}

std::string Trimmed(std::optional<std::string> text) {
  if (!text) return "(missing)";
  while (!text->empty() && text->back() == '\n') text->pop_back();
  return *text;
}

TEST(TerminalE2eTest, TerminalModesAreRestoredAfterANormalEnd) {
  PtySession session(InShell(std::string(TALNO_BINARY)));
  session.Start();
  ASSERT_TRUE(session.WaitForRow(22, "Press any key")) << session.Dump();
  session.Send("m");
  ASSERT_TRUE(session.WaitForRow(3, "M A I N  M E N U")) << session.Dump();
  session.Send("5");
  ASSERT_EQ(session.WaitForExit(), 0) << session.Dump();
  EXPECT_EQ(Trimmed(session.folder().Read("status")), "0");
  EXPECT_EQ(Trimmed(session.folder().Read("after")),
            Trimmed(session.folder().Read("before")));
  // The shell's next line starts below the menu (and its own line end
  // scrolls once more).
  EXPECT_EQ(session.FindRow("done"), 24) << session.Dump();
  EXPECT_NE(session.Row(22).find("╚"), std::string::npos) << session.Dump();
}

class ModesAfterSignalTest : public ::testing::TestWithParam<int> {};

// A clean end (SIGTERM) and a crash (SIGSEGV) alike leave the terminal in
// the modes it had before, with the signal in the status the shell sees.
TEST_P(ModesAfterSignalTest, TerminalModesAreRestored) {
  // Run in the background (its input taken from the terminal) so that the
  // test can signal the program and not the shell.
  PtySession session(InShell(std::string(TALNO_BINARY) +
                             " < /dev/tty & echo $! > pid; wait $!"));
  session.Start();
  ASSERT_TRUE(session.WaitForRow(22, "Press any key")) << session.Dump();
  const std::string pid = Trimmed(session.folder().Read("pid"));
  ASSERT_GT(std::stoi(pid), 1);
  ASSERT_EQ(::kill(std::stoi(pid), GetParam()), 0);
  ASSERT_EQ(session.WaitForExit(), 0) << session.Dump();
  EXPECT_EQ(Trimmed(session.folder().Read("status")),
            std::to_string(128 + GetParam()));
  EXPECT_EQ(Trimmed(session.folder().Read("after")),
            Trimmed(session.folder().Read("before")));
  EXPECT_TRUE(session.CursorVisible());
}

INSTANTIATE_TEST_SUITE_P(Signals, ModesAfterSignalTest,
                         ::testing::Values(SIGTERM, SIGSEGV));

}  // namespace
}  // namespace talno::e2e
