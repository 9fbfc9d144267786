/*
 * Runs HeaderMaker on a simulated machine and checks the screen, the cursor and the bytes that
 * reach the printer. A test queues keys with Type and calls RunHeader, which ends when HeaderMaker
 * returns, fails, or wants a key that was not queued; leaving out the last keys thus stops it
 * midway for a look at the screen. Hooks called before a key or a send inspect or change things
 * during the run. Within a test HeaderMaker starts afresh at each RunHeader, but the screen and
 * the counts of keys and scrolls carry on.
 */
#include "header/header_maker.h"

#include <initializer_list>
#include <string>

#include "support/screen_test.h"

namespace talno::testing {
namespace {

// clang-format off
// The frame as it stands after the scroll; rows 4 to 7 and the entry rows
// 10 to 18 also take the screen's texts.
const char* const kFrameRows[] = {
    " ╔════════════════════════════════════════════════════════════════════════════╗",
    " ║                                HEADER MAKER                                ║",
    " ║                               --------------                               ║",
    " ║                                                                            ║",
    " ║                                                                            ║",
    " ║                                                                            ║",
    " ║                                                                            ║",
    "  ----------------------------------------------------------------------------",
    "  ============================================================================",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "  ============================================================================",
    "",
    "",
    "  ----------------------------------------------------------------------------",
    " ║                                                                            ║",
    " ╚════════════════════════════════════════════════════════════════════════════╝",
};
// These rows are compared whole, bars in columns 2 and 79 included, so a text that is too long or
// starts in the wrong column shows up as a damaged frame.
constexpr char kSide[] =
    " ║                                                                            ║";
constexpr char kCountQuestionRow[] =
    " ║ There are totally 9 lines available for you to design your test heading.   ║";
constexpr char kLineCountRow[] =
    " ║ How many lines do you need (0-9)?                                          ║";
constexpr char kStartNowRow[] =
    " ║ YOU CAN START NOW. MAKE SURE THAT YOUR PRINTER IS ON LINE.                 ║";
// This text and the line prompts, such as the one below, share row 7: from the second heading line
// on, a prompt is written over it.
constexpr char kPressEnterRow[] =
    " ║  <<<< Press ENTER after each line. >>>>                                    ║";
constexpr char kNinthLineRow[] =
    " ║   < Enter the ninth line >                                                 ║";
// clang-format on

// The heading lines typed one after another, each ended by Enter.
std::string Lines(std::initializer_list<std::string> lines) {
  std::string keys;
  // An empty string still adds its Enter, which makes an empty heading line.
  for (const std::string& line : lines) keys += line + kEnter;
  return keys;
}

class HeaderMakerTest : public ScreenTest {
 protected:
  // Entered as from the main menu: dark grey on light grey in force.
  RunResult RunHeader() {
    return Run([](Machine& m) {
      // These colours show wherever HeaderMaker sets none of its own: the tests expect 8 on 7 on
      // the cleared screen, in column 80 and in the heading as it is typed.
      m.console.TextBackground(7);
      m.console.TextColor(8);
      HeaderMaker(m);
    });
  }

  void ExpectFrame() {
    // Rows 4 to 7 and 10 to 18 are left to each test, since their content depends on how far the
    // run got. Rows count from 1, the array from 0.
    for (int row : {1, 2, 3, 8, 9, 19, 20, 21, 22, 23, 24}) {
      EXPECT_TRUE(RowIs(row, kFrameRows[row - 1]));
    }
    EXPECT_TRUE(RowIs(25, ""));
  }
};

TEST_F(HeaderMakerTest, FrameStandsOnRowsOneTo24AfterScrollingByOne) {
  EXPECT_EQ(RunHeader().outcome, Outcome::kWaitingForKey);
  ExpectFrame();
  EXPECT_TRUE(RowIs(4, kCountQuestionRow));
  EXPECT_TRUE(RowIs(5, kLineCountRow));
  EXPECT_TRUE(RowIs(6, kSide));
  EXPECT_TRUE(RowIs(7, kSide));
  for (int row = 10; row <= 18; ++row) EXPECT_TRUE(RowIs(row, ""));
  // The question starts in column 4 and its 33 characters end in 36; a blank fills 37, and the
  // cursor waits in 38. The colours checked below change at the same column.
  EXPECT_TRUE(CursorAt(38, 5));
  EXPECT_EQ(screen().scroll_count(), 1u);

  EXPECT_TRUE(ColoursAre(4, 1, 3, 15, 7));
  EXPECT_TRUE(ColoursAre(4, 4, 76, 1, 7));
  EXPECT_TRUE(ColoursAre(4, 77, 79, 15, 7));
  EXPECT_TRUE(ColoursAre(5, 4, 37, 1, 7));
  EXPECT_TRUE(ColoursAre(5, 38, 79, 15, 7));
  for (int row : {1, 2, 3, 6, 7, 8, 9, 12, 19, 20, 22, 23, 24}) {
    EXPECT_TRUE(ColoursAre(row, 1, 79, 15, 7));
  }
  // Column 80 keeps the colours of the clearing; row 25 came in with the
  // scroll, blank in the frame's white on light grey.
  for (int row = 1; row <= 24; ++row)
    EXPECT_TRUE(ColoursAre(row, 80, 80, 8, 7));
  EXPECT_TRUE(ColoursAre(25, 1, 80, 15, 7));
}

TEST_F(HeaderMakerTest, KeysOtherThanDigitsRedrawTheWholeScreen) {
  // The characters / and : stand right before 0 and right after 9 in ASCII, so they catch a digit
  // test that is off by one at either end.
  const std::string keys[] = {"a", "/", ":", " ", "\r", "\x1b"};
  int read = 0;
  for (const std::string& key : keys) {
    SCOPED_TRACE(static_cast<int>(key[0]));
    // The mark is put on the screen just before the key is read. Row 12 being blank afterwards
    // shows that the screen was cleared and not just drawn over.
    MarkBeforeKey(read, 10, 12, "MARK");
    Type(key);
    EXPECT_EQ(RunHeader().outcome, Outcome::kWaitingForKey);
    read += 1;
    EXPECT_EQ(terminal_.keys_read(), read);
    // Each run scrolls twice, once for the screen on entry and once for the redraw after the key,
    // and the count runs on: 2 after the first key, 4 after the second.
    EXPECT_EQ(screen().scroll_count(), 2u * read);
    ExpectFrame();
    EXPECT_TRUE(RowIs(12, ""));
    EXPECT_TRUE(CursorAt(38, 5));
  }
}

TEST_F(HeaderMakerTest, ExtendedKeyRedrawsTwiceThenADigitGoesOn) {
  Type(Extended(72));  // cursor up: 0, then 72 ("H")
  EXPECT_EQ(RunHeader().outcome, Outcome::kWaitingForKey);
  // One scroll for the first screen and one for each of the key's two codes, neither of which is a
  // digit.
  EXPECT_EQ(screen().scroll_count(), 3u);
  EXPECT_TRUE(CursorAt(38, 5));

  Type("x1" + Lines({"Heading"}));
  EXPECT_EQ(RunHeader().outcome, Outcome::kReturned);
  EXPECT_EQ(printer_.bytes, "Heading\r\n");
}

TEST_F(HeaderMakerTest, NoLinesClearsAndPrintsNothing) {
  Type("0");
  EXPECT_EQ(RunHeader().outcome, Outcome::kReturned);
  for (int row = 1; row <= 25; ++row) {
    EXPECT_TRUE(RowIs(row, ""));
    EXPECT_TRUE(ColoursAre(row, 1, 80, 8, 7));
  }
  // Refused sends are counted as well, so zero shows that the printer was not even tried; an empty
  // byte string alone would not.
  EXPECT_EQ(printer_.sends, 0);
  EXPECT_EQ(machine().console.line_buffer(), Console::kDefaultLineBuffer);
}

TEST_F(HeaderMakerTest, OneLineIsTypedInRowTenWithoutALinePrompt) {
  Type("1Hello, class 7B");
  // Stays 0, and fails the check below, if the hook does not reach key 5. Key 0 is the digit, so
  // key 5 falls in the middle of the heading.
  size_t buffer_while_typing = 0;
  terminal_.before_key = [&](int read) {
    if (read == 5) buffer_while_typing = machine().console.line_buffer();
  };
  EXPECT_EQ(RunHeader().outcome, Outcome::kWaitingForKey);
  EXPECT_EQ(buffer_while_typing, 81u);
  // The digit is not echoed; the two messages follow at once.
  EXPECT_TRUE(RowIs(5, kLineCountRow));
  EXPECT_TRUE(RowIs(6, kStartNowRow));
  EXPECT_TRUE(RowIs(7, kPressEnterRow));
  EXPECT_TRUE(ColoursAre(6, 4, 61, 4, 7));
  EXPECT_TRUE(ColoursAre(7, 4, 43, 6, 7));
  EXPECT_TRUE(RowIs(10, " Hello, class 7B"));
  EXPECT_TRUE(ColoursAre(10, 2, 16, 8, 7));
  EXPECT_TRUE(RowIs(11, ""));
  // The heading starts in column 2, so its 15 characters fill 2 to 16.
  EXPECT_TRUE(CursorAt(17, 10));
  EXPECT_EQ(printer_.sends, 0);  // nothing is printed while typing

  Type("1" + Lines({"Hello, class 7B"}));
  EXPECT_EQ(RunHeader().outcome, Outcome::kReturned);
  EXPECT_EQ(printer_.bytes, "Hello, class 7B\r\n");
  EXPECT_EQ(machine().console.line_buffer(), Console::kDefaultLineBuffer);
}

TEST_F(HeaderMakerTest, NineLinesUseRowsTenTo18AndThePromptsUpToTheNinth) {
  // The last Enter is left out, so the run stops in the ninth line with its prompt showing.
  // Heading line k stands in row 9 + k, and two characters from column 2 leave the cursor in 4.
  Type("9" + Lines({"L1", "L2", "L3", "L4", "L5", "L6", "L7", "L8"}) + "L9");
  EXPECT_EQ(RunHeader().outcome, Outcome::kWaitingForKey);
  EXPECT_TRUE(RowIs(7, kNinthLineRow));
  EXPECT_TRUE(ColoursAre(7, 4, 47, 8, 7));
  for (int k = 1; k <= 9; ++k) {
    EXPECT_TRUE(RowIs(9 + k, " L" + std::to_string(k)));
  }
  EXPECT_TRUE(CursorAt(4, 18));
  // Eight finished lines have sent nothing: printing waits until the last line is entered.
  EXPECT_EQ(printer_.sends, 0);

  Type("9" + Lines({"L1", "L2", "L3", "L4", "L5", "L6", "L7", "L8", "L9"}));
  EXPECT_EQ(RunHeader().outcome, Outcome::kReturned);
  EXPECT_EQ(printer_.bytes,
            "L1\r\nL2\r\nL3\r\nL4\r\nL5\r\nL6\r\nL7\r\nL8\r\nL9\r\n");
}

TEST_F(HeaderMakerTest, LinesArePrintedExactlyAsTyped) {
  Type("3" + Lines({"  Name: ________  ", "", "Test 4 - Fractions"}));
  EXPECT_EQ(RunHeader().outcome, Outcome::kReturned);
  EXPECT_EQ(printer_.bytes, "  Name: ________  \r\n\r\nTest 4 - Fractions\r\n");
  // One send for each line, the empty one included, which goes out as a bare line end.
  EXPECT_EQ(printer_.sends, 3);
}

struct PromptCase {
  int count;  // lines asked for
  int line;   // the line whose prompt is shown
  const char* prompt;
};

// Each prompt covers row 7 from column 4 exactly as far as its text and
// trailing blanks reach: a row of marks written before it shows where it
// stops.
TEST_F(HeaderMakerTest, LinePromptsReachExactlyAsFarAsTheirBlanks) {
  const PromptCase cases[] = {
      {9, 2, "  < Enter the second line >                  "},
      {3, 3, "  < Enter the third line >                   "},
      {4, 3, "  < Enter the third line >                  "},
      {9, 3, "  < Enter the third line >                  "},
      {9, 4, "  < Enter the fourth line >                  "},
      {9, 5, "  < Enter the fifth line >                  "},
      {9, 6, "  < Enter the sixth line >                  "},
      {9, 7, "  < Enter the seventh line >                  "},
      {9, 8, "  < Enter the eighth line >                  "},
      {9, 9, "  < Enter the ninth line >                  "},
  };
  int read = 0;
  for (const PromptCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.count << " lines, line " << c.line);
    Type(std::to_string(c.count));
    for (int k = 1; k < c.line; ++k) Type(Lines({"a"}));
    // Before the Enter that ends the line just before.
    MarkBeforeKey(read + 2 * (c.line - 1), 4, 7, std::string(57, 'X'));
    EXPECT_EQ(RunHeader().outcome, Outcome::kWaitingForKey);
    read += 1 + 2 * (c.line - 1);
    const std::string prompt = c.prompt;
    // The marks fill columns 4 to 60. The ninth prompt is 44 characters long, so it covers 4 to 47
    // and leaves 13 marks.
    EXPECT_EQ(Text(4, 7, 57), prompt + std::string(57 - prompt.size(), 'X'));
    EXPECT_TRUE(CursorAt(2, 9 + c.line));
  }
}

TEST_F(HeaderMakerTest, LineOf79CharactersReachesColumn80AndWraps) {
  const std::string line(79, 'w');
  Type("1" + line);
  EXPECT_EQ(RunHeader().outcome, Outcome::kWaitingForKey);
  EXPECT_TRUE(RowIs(10, " " + line));
  // From column 2, 79 characters end in column 80 and the cursor goes on to the next row. The full
  // line is not ended by this; it still waits for Enter.
  EXPECT_TRUE(CursorAt(1, 11));

  // The 80th key is ignored, not echoed, and not printed.
  Type("1" + line + "v");
  EXPECT_EQ(RunHeader().outcome, Outcome::kWaitingForKey);
  EXPECT_TRUE(RowIs(10, " " + line));
  EXPECT_TRUE(RowIs(11, ""));
  EXPECT_TRUE(CursorAt(1, 11));

  Type("1" + line + "v" + kEnter);
  EXPECT_EQ(RunHeader().outcome, Outcome::kReturned);
  EXPECT_EQ(printer_.bytes, line + "\r\n");
}

TEST_F(HeaderMakerTest, PrinterOffLineForLineOneShowsTheDialogAndSendsNothing) {
  printer_.offline = true;
  Type("2" + Lines({"first", "second"}));
  EXPECT_EQ(RunHeader().outcome, Outcome::kWaitingForKey);
  for (int row = 1; row <= 5; ++row) EXPECT_TRUE(RowIs(row, ""));
  EXPECT_TRUE(RowIs(6,
                    " Did you turn on your printer? I do not think that your "
                    "printer is on line."));
  EXPECT_TRUE(RowIs(7, ""));
  EXPECT_TRUE(
      RowIs(8, " Please check your printer. Press any key to print... "));
  // The one send was tried and refused before the dialog came up, so it counts here although no
  // byte arrived.
  EXPECT_EQ(printer_.sends, 1);
  EXPECT_EQ(printer_.bytes, "");
}

TEST_F(HeaderMakerTest, LineOneIsSentAgainAfterEachKeyUntilAccepted) {
  printer_.offline = true;
  // Keys 0 to 13 type the count and the lines; 14 and 15 answer the
  // dialog, and the printer comes back on line before the second answer.
  Type("2" + Lines({"first", "second"}) + "kk");
  terminal_.before_key = [this](int read) {
    if (read == 14) {
      EXPECT_EQ(printer_.sends, 1);
    }
    if (read == 15) {
      EXPECT_EQ(printer_.sends, 2);
      printer_.offline = false;
    }
  };
  EXPECT_EQ(RunHeader().outcome, Outcome::kReturned);
  EXPECT_EQ(printer_.refused, 2);
  EXPECT_EQ(printer_.bytes, "first\r\nsecond\r\n");
  // Two refused tries of the first line, its accepted third try, and the second line.
  EXPECT_EQ(printer_.sends, 4);
  // The dialog stays on the screen while the rest is printed.
  EXPECT_TRUE(
      RowIs(8, " Please check your printer. Press any key to print... "));
  EXPECT_EQ(machine().console.line_buffer(), Console::kDefaultLineBuffer);
}

TEST_F(HeaderMakerTest, RefusalOfALaterLineIsARunTimeError) {
  printer_.before_send = [this](int sends) {
    // The hook gets the number of sends already made, so the printer goes off line after the first
    // line is through and before the second is tried.
    if (sends == 1) printer_.offline = true;
  };
  Type("3" + Lines({"first", "second", "third"}));
  const RunResult result = RunHeader();
  EXPECT_EQ(result.outcome, Outcome::kRuntimeError);
  EXPECT_EQ(result.exit_code, kDeviceWriteFault);
  EXPECT_EQ(printer_.bytes, "first\r\n");
  // The dialog guards the first line alone. The refused second line ends the run with the device
  // error, without another try, and the third is not sent.
  EXPECT_EQ(printer_.sends, 2);
}

}  // namespace
}  // namespace talno::testing
