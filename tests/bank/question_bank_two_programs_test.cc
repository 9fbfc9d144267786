// Two programs adding to one bank at the same time (two processes, as two
// terminals on a shared folder would run them), one of them starting the
// bank over half-way: the locks and appends at the real end keep every
// question with its own choices, and nothing is written at a stale offset.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bank/question_bank.h"
#include "platform/machine.h"
#include "support/bank_check.h"
#include "support/entry_program.h"
#include "support/scripted_terminal.h"
#include "support/temp_folder.h"
#include "support/test_printer.h"

namespace talno::testing {
namespace {

constexpr int kQuestions = 200;

std::string IdOf(char program, int i) {
  return std::string(1, program) + std::to_string(i);
}

// The keys of one visit to the entry screen: the answer at the overwrite
// page, then questions `from` to `to` of `program`, each saved.
std::string VisitKeys(char start, char program, int from, int to) {
  std::string keys(1, start);
  for (int i = from; i <= to; ++i) {
    keys += EntryKeys(SelfNamedQuestion(IdOf(program, i), 3 + i % 3));
    keys += i == to ? "yq" : "yc";
  }
  return keys;
}

TEST(BankTwoProgramsTest, EveryQuestionKeepsItsOwnChoices) {
  TempFolder folder;
  {
    ScriptedTerminal terminal;
    TestPrinterDevice printer;
    Machine machine(terminal, &printer, 0, PosixFileHost());
    MultipleChoiceFiles bank = MultipleChoiceFiles::Bank(machine);
    CreateBank(bank.All());
  }
  // A adds 200 questions; B adds 100, leaves, and starts the bank over with
  // 100 more while A is still at work.
  const pid_t a = StartEntryProgram({VisitKeys('N', 'A', 1, kQuestions)});
  const pid_t b =
      StartEntryProgram({VisitKeys('N', 'B', 1, kQuestions / 2),
                         VisitKeys('Y', 'B', kQuestions / 2 + 1, kQuestions)});
  ASSERT_EQ(ExitStatusOf(a), 0);
  ASSERT_EQ(ExitStatusOf(b), 0);

  for (const char* name : MultipleChoiceBankBytes::kFileNames) {
    EXPECT_EQ(folder.Read(name).find('\0'), std::string::npos) << name;
  }
  EXPECT_EQ(CheckBankFiles(folder.path(), /*exact=*/true), "");

  ScriptedTerminal terminal;
  TestPrinterDevice printer;
  Machine machine(terminal, &printer, 0, PosixFileHost());
  const BankReadBack read = ReadBackMultipleChoiceBank(machine);
  ASSERT_EQ(read.fault, "");
  // B's questions after the start-over are all there, in order; none of its
  // earlier ones; A's are the ones it saved after the start-over, in order.
  std::vector<std::string> a_ids;
  std::vector<std::string> b_ids;
  for (const std::string& id : read.ids) {
    (id[0] == 'A' ? a_ids : b_ids).push_back(id);
  }
  std::vector<std::string> b_expected;
  for (int i = kQuestions / 2 + 1; i <= kQuestions; ++i) {
    b_expected.push_back(IdOf('B', i));
  }
  EXPECT_EQ(b_ids, b_expected);
  ASSERT_FALSE(a_ids.empty() && read.ids.size() != b_expected.size());
  const int first_a = kQuestions - static_cast<int>(a_ids.size()) + 1;
  for (size_t k = 0; k < a_ids.size(); ++k) {
    EXPECT_EQ(a_ids[k], IdOf('A', first_a + static_cast<int>(k)));
  }
}

}  // namespace
}  // namespace talno::testing
