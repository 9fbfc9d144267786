// Typed-line editing: the editing keys, the limits of the typed-line buffer,
// recall of the line typed before, erasing across wraps and scrolls, and
// what stays waiting after a read.
#include <ostream>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "support/screen_test.h"

namespace talno::testing {
namespace {

// Feeds typed keys to the console's line input and checks both the returned text and what the
// screen shows. Keys are queued first; the program in Run then uses them up, and it ends as
// waiting for a key if it asks for more than were typed. A typed line stays in the buffer until
// reads or SkipLine use it up, and replacing the buffer discards it together with the line kept
// for recall. Several tests set variables to a marker first, so that an empty or zero result is
// known to come from the read.
constexpr char kCtrlA[] = "\x01";
constexpr char kCtrlD[] = "\x04";
constexpr char kCtrlF[] = "\x06";
constexpr char kCtrlS[] = "\x13";

struct EditCase {
  const char* name;
  std::string keys;  // ends with Enter
  // In code page 437 bytes; the test converts them to UTF-8 to compare them with the screen row.
  std::string line;  // what ReadLn returns, and what row 1 shows
};

void PrintTo(const EditCase& c, std::ostream* out) { *out << c.name; }

class LineEditingTest : public ScreenTest,
                        public ::testing::WithParamInterface<EditCase> {};

TEST_P(LineEditingTest, ReturnsTheEditedLineAndShowsOnlyItsEcho) {
  Type(GetParam().keys);
  std::string line;
  const RunResult result = Run([&](Machine& m) { line = m.console.ReadLn(); });
  // Stops here if the read did not return, since the line would then still be empty and the checks
  // below would mislead.
  ASSERT_EQ(result.outcome, Outcome::kReturned);
  EXPECT_EQ(line, GetParam().line) << ToHex(line);
  EXPECT_TRUE(RowIs(1, Cp437ToUtf8(GetParam().line)));
  EXPECT_TRUE(CursorAt(1, 2));  // Enter is echoed as a line end
}

// The line editor takes the two codes of an extended key one by one: the 0 is ignored, then 72 is
// typed as 'H' and 59 as ';'. Scan codes 14 and 16 are below the printable range and are dropped.
// The "b" stands in a separate literal because \x1f would otherwise take it in as a hex digit.
INSTANTIATE_TEST_SUITE_P(
    Keys, LineEditingTest,
    ::testing::Values(
        EditCase{"Backspace", std::string("abc") + kBackspace + "d\r", "abd"},
        EditCase{"CtrlS", std::string("abc") + kCtrlS + "d\r", "abd"},
        EditCase{"BackspaceOnEmptyLine",
                 std::string(kBackspace) + kBackspace + "a\r", "a"},
        EditCase{"Esc", std::string("abc") + kEsc + "xy\r", "xy"},
        EditCase{"CtrlA", std::string("abc") + kCtrlA + "xy\r", "xy"},
        EditCase{"OtherControlKeysIgnored",
                 "a\x02\t\n\x07\x1a\x1c\x1f"
                 "b\r",
                 "ab"},
        EditCase{"CursorAndFunctionKeysTypeTheirScanCode",
                 "a" + Extended(72) + Extended(59) + "\r", "aH;"},
        EditCase{"UnprintableScanCodeIgnoredNotAnErase",
                 "ab" + Extended(14) + Extended(16) + "\r", "ab"},
        EditCase{"HighCharactersArePrintable", "\x82\xE9\xFF\r",
                 "\x82\xE9\xFF"},
        EditCase{"EmptyLine", "\r", ""}),
    [](const ::testing::TestParamInfo<EditCase>& param_info) {
      return std::string(param_info.param.name);
    });

class ConsoleLineTest : public ScreenTest {};

// Of 130 characters the first 126 are kept, 80 on row 1 and 46 on row 2. The last four are not
// echoed either, so the cursor stays at column 47.
TEST_F(ConsoleLineTest, DefaultBufferHolds126CharactersAndIgnoresMoreUnseen) {
  Type(std::string(130, 'x'));
  const RunResult result = Run([](Machine& m) { m.console.ReadLn(); });
  EXPECT_EQ(result.outcome, Outcome::kWaitingForKey);
  EXPECT_TRUE(RowIs(1, std::string(80, 'x')));
  EXPECT_TRUE(RowIs(2, std::string(46, 'x')));
  EXPECT_TRUE(CursorAt(47, 2));
}

// Backspace takes the full line from 126 to 125 characters, y fills the free place and z is
// dropped. Row 2 therefore holds 45 x's and the y.
TEST_F(ConsoleLineTest, FullLineStillTakesBackspaceAndEnter) {
  Type(std::string(130, 'x') + kBackspace + "yz\r");
  std::string line;
  Run([&](Machine& m) { line = m.console.ReadLn(); });
  EXPECT_EQ(line, std::string(125, 'x') + "y");
  EXPECT_TRUE(RowIs(2, std::string(45, 'x') + "y"));
  EXPECT_TRUE(CursorAt(1, 3));
}

// Two places of the buffer are not available for text: 81 leaves 79 characters, 800 leaves 798 and
// 128 leaves 126. Five more than the capacity are typed, so the limit is reached each time.
TEST_F(ConsoleLineTest, ReplacedBufferBoundsTheLineToItsCapacityLessTwo) {
  for (size_t capacity : {81u, 800u, 128u}) {
    SCOPED_TRACE(capacity);
    Type(std::string(capacity + 5, 'a') + kEnter);
    std::string line;
    const RunResult result = Run([&](Machine& m) {
      m.console.ClrScr();
      // Must come before the reading, because it throws away whatever typed text is still waiting.
      m.console.SetLineBuffer(capacity);
      // A line longer than one read can hold comes in pieces.
      for (std::string piece = m.console.ReadLine(); !piece.empty();
           piece = m.console.ReadLine()) {
        // An empty piece ends the loop: ReadLine stops at the line end and gives nothing more
        // until that is skipped.
        line += piece;
      }
    });
    ASSERT_EQ(result.outcome, Outcome::kReturned);
    EXPECT_EQ(line, std::string(capacity - 2, 'a'));
    EXPECT_EQ(machine().console.line_buffer(), capacity);
  }
}

// Only text already taken into the buffer is lost, here the 34. The second line is still with the
// terminal, so the next read gets 56.
TEST_F(ConsoleLineTest, ReplacingTheBufferDiscardsTextNotReadYet) {
  Type("12 34\r56\r");
  int first = 0;
  int second = 0;
  Run([&](Machine& m) {
    first = m.console.ReadInt();
    m.console.SetLineBuffer(800);
    second = m.console.ReadInt();
  });
  EXPECT_EQ(first, 12);
  EXPECT_EQ(second, 56);
}

// Ctrl-D brings back one character and Ctrl-F the rest, both from the current position in the line
// before. After "he" the typed X covers the first l and moves the position on, so Ctrl-F adds "lo"
// and not "llo". "toolong" has seven characters against five in "heXlo", so recall finds nothing
// there.
TEST_F(ConsoleLineTest, CtrlDAndCtrlFBringBackTheLineTypedBefore) {
  Type(std::string("hello\r") + kCtrlD + kCtrlD + "X" + kCtrlF + "\r" +
       // longer than the line before: nothing left to bring back
       "toolong" + kCtrlF + kCtrlD + "\r" +
       // the line before is the last one typed, kept after an Esc
       "abc" + kEsc + kCtrlF + "\r");
  std::string lines[4];
  Run([&](Machine& m) {
    for (std::string& line : lines) line = m.console.ReadLn();
  });
  EXPECT_EQ(lines[0], "hello");
  EXPECT_EQ(lines[1], "heXlo");
  EXPECT_EQ(lines[2], "toolong");
  EXPECT_EQ(lines[3], "toolong");
  EXPECT_TRUE(RowIs(2, "heXlo"));
  EXPECT_TRUE(RowIs(3, "toolong"));
  EXPECT_TRUE(RowIs(4, "toolong"));
}

TEST_F(ConsoleLineTest, RecallBringsNothingBeforeTheFirstLine) {
  Type(std::string(kCtrlF) + kCtrlD + "a\r");
  std::string line;
  Run([&](Machine& m) { line = m.console.ReadLn(); });
  EXPECT_EQ(line, "a");
}

// A capacity of 7 keeps five characters. The three dropped letters are not kept for recall either,
// so the second line is the same "abcde".
TEST_F(ConsoleLineTest, RecallStaysWithinTheReplacedBuffer) {
  Type(std::string("abcdefgh\r") + kCtrlF + "\r");
  std::string first;
  std::string second;
  Run([&](Machine& m) {
    m.console.SetLineBuffer(7);
    first = m.console.ReadLn();
    second = m.console.ReadLn();
  });
  EXPECT_EQ(first, "abcde");
  EXPECT_EQ(second, "abcde");
}

TEST_F(ConsoleLineTest, AReplacedBufferHasNoLineToBringBack) {
  Type(std::string("abc\r") + kCtrlF + "\r");
  std::string first;
  // Shows that the empty string expected below was returned by the second read.
  std::string second = "unset";
  Run([&](Machine& m) {
    first = m.console.ReadLn();
    m.console.SetLineBuffer(81);
    second = m.console.ReadLn();
  });
  EXPECT_EQ(first, "abc");
  EXPECT_EQ(second, "");
}

// From column 78, a, b and c fill the row and d wraps to row 2. Three backspaces remove d, c and
// b, so the cursor has to go back over the wrap to column 79. Erased cells take the current
// colours 14 on 4, including the one on row 2.
TEST_F(ConsoleLineTest, BackspaceRemovesTheEchoAcrossAWrapInTheCurrentColours) {
  Type(std::string("abcd") + kBackspace + kBackspace + kBackspace);
  const RunResult result = Run([](Machine& m) {
    m.console.TextColor(14);
    m.console.TextBackground(4);
    m.console.GotoXY(78, 1);
    m.console.ReadLn();
  });
  EXPECT_EQ(result.outcome, Outcome::kWaitingForKey);
  EXPECT_TRUE(RowIs(1, std::string(77, ' ') + "a"));
  EXPECT_TRUE(RowIs(2, ""));
  EXPECT_TRUE(CursorAt(79, 1));
  EXPECT_TRUE(ColoursAre(1, 78, 80, 14, 4));
  EXPECT_TRUE(ColoursAre(2, 1, 1, 14, 4));
}

// The line begins at row 25, but the scroll moves its start to row 24, so Esc must erase from
// there and not from the row where typing began. The z then lands at column 79 of row 24.
TEST_F(ConsoleLineTest, EscRemovesTheEchoAfterTheLineScrolledTheScreen) {
  Type(std::string("abc") + kEsc + "z\r");
  std::string line;
  int cursor_column = 0;
  int cursor_row = 0;
  Run([&](Machine& m) {
    m.console.GotoXY(1, 1);
    m.console.Write("top");
    m.console.GotoXY(79, 25);
    line = m.console.ReadLine();
    // Taken inside the program, to show the cursor right after Enter. The line end only moves from
    // row 24 to row 25 and does not scroll again.
    cursor_column = m.console.screen().cursor_column();
    cursor_row = m.console.screen().cursor_row();
  });
  EXPECT_EQ(line, "z");
  // "ab" filled row 25 and scrolled it to row 24; "c" went to the new row 25.
  EXPECT_EQ(screen().scroll_count(), 1u);
  EXPECT_TRUE(RowIs(1, ""));  // "top" scrolled away
  EXPECT_TRUE(RowIs(24, std::string(78, ' ') + "z"));
  EXPECT_TRUE(RowIs(25, ""));
  EXPECT_EQ(cursor_column, 1);
  EXPECT_EQ(cursor_row, 25);
}

// The limits 5 and 3 cut "hello" and " wo" from one typed line, and SkipLine drops "rld" with the
// line end. Without it the last read would return "rld" and not "next".
TEST_F(ConsoleLineTest, ReadLineLeavesTheRestWaitingAndSkipLineDropsIt) {
  Type("hello world\rnext\r");
  std::string a;
  std::string b;
  std::string c;
  Run([&](Machine& m) {
    a = m.console.ReadLine(5);
    b = m.console.ReadLine(3);
    m.console.SkipLine();
    c = m.console.ReadLine();
  });
  EXPECT_EQ(a, "hello");
  EXPECT_EQ(b, " wo");
  EXPECT_EQ(c, "next");
  EXPECT_EQ(terminal_.keys_left(), 0u);
}

// ReadInt leaves the line end waiting, so ReadLine returns an empty string and leaves it there
// too. The first SkipLine removes it.
TEST_F(ConsoleLineTest, ReadLineAtALineEndReturnsEmptyWithoutWaiting) {
  Type("7\r");
  std::string rest = "unset";
  const RunResult result = Run([&](Machine& m) {
    m.console.ReadInt();
    rest = m.console.ReadLine();
    m.console.SkipLine();
    m.console.SkipLine();  // nothing waiting: does not wait for a key
  });
  EXPECT_EQ(result.outcome, Outcome::kReturned);
  EXPECT_EQ(rest, "");
}

// Unlike ReadInt, which returns 0 when a failure is pending, ReadLine ends the program, with the
// failure's number as exit code and before a key is read.
TEST_F(ConsoleLineTest, ReadLineWithAFailurePendingEndsTheProgram) {
  Type("abc\r");
  const RunResult result = Run([](Machine& m) {
    m.io.Fail(kDiskReadError);
    m.console.ReadLine();
  });
  EXPECT_EQ(result.outcome, Outcome::kRuntimeError);
  EXPECT_EQ(result.exit_code, kDiskReadError);
  EXPECT_EQ(terminal_.keys_read(), 0);
}

// The refused "abc" leaves a failure pending, and SkipLine then does nothing. Once the status has
// been read, 5 is still there on the same line; had it been skipped, value would stay at -1.
TEST_F(ConsoleLineTest, SkipLineWithAFailurePendingLeavesTheLineWaiting) {
  Type("abc 5\r");
  int value = -1;
  Run([&](Machine& m) {
    m.console.ReadInt();  // "abc" is refused
    m.console.SkipLine();
    m.io.Read();
    value = m.console.ReadInt();
  });
  EXPECT_EQ(value, 5);
}

// An extended key takes two ReadKey calls, 0 first and then its scan code, so two typed keys fill
// three entries. The blank row and the cursor at its start show that nothing was echoed.
TEST_F(ConsoleLineTest, ReadKeyReadsWithoutEchoAndPauseGoesToTheTerminal) {
  Type("a" + Extended(59));
  uint8_t keys[3] = {};
  Run([&](Machine& m) {
    for (uint8_t& key : keys) key = m.console.ReadKey();
  });
  Run([](Machine& m) { m.console.Pause(1500); });
  EXPECT_EQ(keys[0], 'a');
  EXPECT_EQ(keys[1], 0);
  EXPECT_EQ(keys[2], 59);
  EXPECT_TRUE(RowIs(1, ""));
  EXPECT_TRUE(CursorAt(1, 1));
  EXPECT_EQ(terminal_.pauses(), std::vector<int>{1500});
}

}  // namespace
}  // namespace talno::testing
