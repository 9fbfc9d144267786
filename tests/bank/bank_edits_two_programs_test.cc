// The editor correcting and removing questions while another program saves
// questions to the same bank (two processes): each change re-reads the files
// under the lock, so every question the other program saved is there with
// its own choices, and every change lands on the question it was meant for.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bank/bank_edits.h"
#include "platform/machine.h"
#include "support/bank_check.h"
#include "support/entry_program.h"
#include "support/scripted_terminal.h"
#include "support/temp_folder.h"
#include "support/test_printer.h"

namespace talno::testing {
namespace {

constexpr int kSaved = 150;    // questions the other program saves
constexpr int kStarting = 60;  // questions in the bank at the start

EditableQuestion Editable(const StoredQuestion& stored) {
  return {stored.answer, stored.text, stored.choices};
}

// The code of the question whose text is `text`, as the bank reads now.
int CodeOf(Machine& machine, const std::string& text) {
  const EditableBank bank =
      ReadEditableBank(machine, QuestionKind::kMultipleChoice);
  for (size_t i = 0; i < bank.questions.size(); ++i) {
    if (bank.questions[i].text == text) return static_cast<int>(i) + 1;
  }
  return 0;
}

TEST(BankEditsTwoProgramsTest, EverySavedQuestionStaysWithItsOwnChoices) {
  TempFolder folder;
  std::vector<StoredQuestion> starting;
  for (int i = 1; i <= kStarting; ++i) {
    starting.push_back(SelfNamedQuestion("E" + std::to_string(i), 3 + i % 3));
  }
  BankBytes(starting).WriteTo(folder);
  // The other program: one visit to the entry screen saving 150 questions.
  std::string keys = "N";
  for (int i = 1; i <= kSaved; ++i) {
    keys += EntryKeys(SelfNamedQuestion("A" + std::to_string(i), 3 + i % 3));
    keys += i == kSaved ? "yq" : "yc";
  }
  const pid_t saver = StartEntryProgram({keys});
  // The editor, meanwhile: every third starting question removed, every
  // other one corrected into a question of another count, each found by
  // its text as the bank reads at that moment.
  std::vector<std::string> expected;
  {
    ScriptedTerminal terminal;
    TestPrinterDevice printer;
    Machine machine(terminal, &printer, 0, PosixFileHost());
    for (int i = 1; i <= kStarting; ++i) {
      const StoredQuestion& old = starting[i - 1];
      const int code = CodeOf(machine, old.text);
      ASSERT_EQ(code, static_cast<int>(expected.size()) + 1) << old.text;
      const EditableQuestion was = Editable(old);
      if (i % 3 == 0) {
        const EditOutcome outcome =
            RemoveQuestion(machine, QuestionKind::kMultipleChoice, code, &was);
        ASSERT_TRUE(outcome.done) << outcome.refused;
      } else {
        const std::string id = "F" + std::to_string(i);
        const EditOutcome outcome = ReplaceQuestion(
            machine, QuestionKind::kMultipleChoice, code,
            Editable(SelfNamedQuestion(id, 3 + (i + 1) % 3)), &was);
        ASSERT_TRUE(outcome.done) << outcome.refused;
        expected.push_back(id);
      }
    }
  }
  ASSERT_EQ(ExitStatusOf(saver), 0);
  for (int i = 1; i <= kSaved; ++i) expected.push_back("A" + std::to_string(i));
  ScriptedTerminal terminal;
  TestPrinterDevice printer;
  Machine machine(terminal, &printer, 0, PosixFileHost());
  const BankReadBack read = ReadBackMultipleChoiceBank(machine);
  EXPECT_EQ(read.fault, "");
  EXPECT_EQ(read.ids, expected);
  EXPECT_EQ(CheckBankFiles(folder.path(), true), "");
}

}  // namespace
}  // namespace talno::testing
