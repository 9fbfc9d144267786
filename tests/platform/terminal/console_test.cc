// Integer reading from typed text: tokens, the 16-bit range, the I/O status
// 106, and what stays waiting on the typed line.
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support/screen_test.h"

namespace talno::testing {
namespace {

// Types lines into a test terminal, runs a small program that calls ReadInt, and compares values,
// statuses, screen and keys left. A table of cases drives one parameterised test, in which the I/O
// status is read after each number. That step is part of the protocol: a pending failure makes
// ReadInt return 0 without reading, and reading the status clears it. The tests after the table
// check echo, cursor and waiting, which values alone do not show.
struct IntCase {
  const char* name;
  std::string keys;
  // One read after another: the value and the status read right after it.
  std::vector<std::pair<int, int>> reads;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of IntCase. It
// keeps control characters in the keys out of failure messages.
void PrintTo(const IntCase& c, std::ostream* out) { *out << c.name; }

// ScreenTest already supplies the gtest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ReadIntTest : public ScreenTest,
                    public ::testing::WithParamInterface<IntCase> {};

// Every key typed is used and no read waits for a line that was not typed.
TEST_P(ReadIntTest, GivesTheValuesAndStatusesInTurn) {
  Type(GetParam().keys);
  std::vector<std::pair<int, int>> got;
  const RunResult result = Run([&](Machine& m) {
    for (size_t i = 0; i < GetParam().reads.size(); ++i) {
      // A statement of its own, because the order in which arguments of one call are evaluated is
      // not fixed and the status must be read after the number.
      const int value = m.console.ReadInt();
      got.emplace_back(value, m.io.Read());
    }
  });
  EXPECT_EQ(result.outcome, Outcome::kReturned);
  EXPECT_EQ(got, GetParam().reads);
  EXPECT_EQ(terminal_.keys_left(), 0u);
}

constexpr int kBad = kInvalidNumericFormat;

// A refused token gives 0 and uses up only itself, so "12abc 5" still yields 5 on the next read.
// 4294967338 is 2^32 + 42 and would pass as 42 if the value wrapped; $8000 is 32768 and is refused
// rather than read as -32768. In the 32-character case, 31 zeros and the 7 fill the limit, the x's
// are dropped without an error, and 8 is the next token.
INSTANTIATE_TEST_SUITE_P(
    Tokens, ReadIntTest,
    ::testing::Values(
        IntCase{"Plain", "42\r", {{42, 0}}}, IntCase{"Plus", "+5\r", {{5, 0}}},
        IntCase{"Minus", "-3\r", {{-3, 0}}},
        IntCase{"HexUpper", "$1F\r", {{31, 0}}},
        IntCase{"HexLower", "$ff\r", {{255, 0}}},
        IntCase{"SignedHex", "-$10\r", {{-16, 0}}},
        IntCase{"Largest", "32767\r", {{32767, 0}}},
        IntCase{"Smallest", "-32768\r", {{-32768, 0}}},
        IntCase{"LargestHex", "$7FFF\r", {{32767, 0}}},
        IntCase{"LeadingZeros", "000012\r", {{12, 0}}},
        IntCase{"TooLarge", "32768\r", {{0, kBad}}},
        IntCase{"FarTooLarge", "40000\r", {{0, kBad}}},
        IntCase{"TooSmall", "-32769\r", {{0, kBad}}},
        IntCase{"HexTooLarge", "$8000\r", {{0, kBad}}},
        IntCase{"HugeNotWrapped", "4294967338\r", {{0, kBad}}},
        IntCase{"TrailingLetters", "12abc\r", {{0, kBad}}},
        IntCase{"DollarAlone", "$\r", {{0, kBad}}},
        IntCase{"PlusAlone", "+\r", {{0, kBad}}},
        IntCase{"MinusAlone", "-\r", {{0, kBad}}},
        IntCase{"HexDigitWithoutDollar", "1F\r", {{0, kBad}}},
        IntCase{"NotAHexDigit", "$1G\r", {{0, kBad}}},
        IntCase{"DoubleSign", "--1\r", {{0, kBad}}},
        IntCase{"DecimalPoint", "1.5\r", {{0, kBad}}},
        IntCase{"HighCharacter", "1\x82\r", {{0, kBad}}},
        IntCase{"TwoOnOneLine", "7 9\r", {{7, 0}, {9, 0}}},
        IntCase{"EmptyLinesSkipped", "\r   \r\r 42\r", {{42, 0}}},
        IntCase{"OnlyFirst32CharactersCount",
                std::string(31, '0') + "7" + "xxxxxxxx 8\r",
                {{7, 0}, {8, 0}}},
        IntCase{"RestOfLineAfterRejectedToken",
                "12abc 5 $z 6\r",
                {{0, kBad}, {5, 0}, {0, kBad}, {6, 0}}},
        IntCase{"NextLineOnlyWhenTheLineIsUsedUp", "1\r2\r", {{1, 0}, {2, 0}}}),
    [](const ::testing::TestParamInfo<IntCase>& param_info) {
      return std::string(param_info.param.name);
    });

class ConsoleIntTest : public ScreenTest {};

// Each Enter moves the cursor down one row, from row 1 to row 3, and the same ReadInt goes on
// waiting. The prompt is not written again.
TEST_F(ConsoleIntTest, EnterOnAnEmptyLineOnlyMovesToTheNextRow) {
  Type("\r\r");
  const RunResult result = Run([](Machine& m) {
    m.console.Write("How many? ");
    m.console.ReadInt();
  });
  EXPECT_EQ(result.outcome, Outcome::kWaitingForKey);
  EXPECT_TRUE(RowIs(1, "How many? "));
  EXPECT_TRUE(CursorAt(1, 3));
}

TEST_F(ConsoleIntTest, TheNumberIsEchoedWhereTheCursorStands) {
  Type("7 9\r");
  const RunResult result = Run([](Machine& m) {
    m.console.Write("Codes: ");
    // This read takes the whole typed line; the next one finds 9 still waiting and needs no key.
    m.console.ReadInt();
    m.console.ReadInt();
    m.console.ReadInt();  // line used up: waits for a new one
  });
  EXPECT_EQ(result.outcome, Outcome::kWaitingForKey);
  EXPECT_TRUE(RowIs(1, "Codes: 7 9"));
  EXPECT_TRUE(CursorAt(1, 2));
}

TEST_F(ConsoleIntTest, WithAFailurePendingReadsNothingAndKeepsTheFailure) {
  Type("5\r");
  // Starts at -1 so that the 0 expected below can only come from ReadInt.
  int value = -1;
  const RunResult result = Run([&](Machine& m) {
    m.io.Fail(kFileNotFound);
    value = m.console.ReadInt();
  });
  EXPECT_EQ(result.outcome, Outcome::kReturned);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(terminal_.keys_read(), 0);
  EXPECT_EQ(machine().io.Read(), kFileNotFound);
}

}  // namespace
}  // namespace talno::testing
