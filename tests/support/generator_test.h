// The screen-test fixture for the test generators: a bank of each kind to
// put on disk, the generator run as its menu runs it, and answer.dat.
#ifndef TALNO_TESTS_SUPPORT_GENERATOR_TEST_H_
#define TALNO_TESTS_SUPPORT_GENERATOR_TEST_H_

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/bank_bytes.h"
#include "support/screen_test.h"

namespace talno::testing {

class GeneratorTest : public ScreenTest {
 protected:
  // `true_false_bank` as tfquest.dat holds it; the multiple-choice bank as
  // its questions.
  GeneratorTest(std::string true_false_bank,
                std::vector<StoredQuestion> multiple_choice_bank)
      : true_false_bank_(std::move(true_false_bank)),
        multiple_choice_bank_(std::move(multiple_choice_bank)) {}

  void WriteTrueFalseBank() const {
    folder_.Write("tfquest.dat", true_false_bank_);
  }
  void WriteMultipleChoiceBank() const {
    BankBytes(multiple_choice_bank_).WriteTo(folder_);
  }
  // As the menu leaves the console: cyan on a cleared light grey screen.
  RunResult RunScreen(const std::function<void(Machine&)>& screen) {
    return RunAsFromMenu(screen, MenuConsole::kCleared);
  }
  std::string AnswerKey() const { return folder_.Read("answer.dat"); }

  // A run of a generator (alone, or one of a table of cases): from `keys`,
  // back at its menu with the script read to its end, `printed` on the
  // printer and `key` in answer.dat. Both banks are on disk.
  struct PaperCase {
    const char* what;
    void (*screen)(Machine&);
    std::string keys;
    std::string printed;
    std::string key;
  };
  void ExpectPaper(const PaperCase& paper) {
    SCOPED_TRACE(paper.what);
    WriteTrueFalseBank();
    WriteMultipleChoiceBank();
    printer_.bytes.clear();
    terminal_ = ScriptedTerminal();
    Type(paper.keys);
    ASSERT_EQ(RunScreen(paper.screen).outcome, Outcome::kReturned);
    EXPECT_EQ(terminal_.keys_left(), 0u);
    EXPECT_EQ(printer_.bytes, paper.printed);
    EXPECT_EQ(AnswerKey(), paper.key);
  }

 private:
  std::string true_false_bank_;
  std::vector<StoredQuestion> multiple_choice_bank_;
};

}  // namespace talno::testing

#endif  // TALNO_TESTS_SUPPORT_GENERATOR_TEST_H_
