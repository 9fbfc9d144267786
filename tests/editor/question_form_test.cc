// The correction form on the scripted console: the answer letter follows its
// choice as choices come and go, the limits of the entry screens, and the
// ways out with and without a change.
#include "editor/question_form.h"

#include <ostream>
#include <string>
#include <vector>

#include "support/screen_test.h"

namespace talno {

// A question as a failure message shows it.
void PrintTo(const EditableQuestion& question, std::ostream* out) {
  *out << "'" << question.answer << "' \"" << question.text << "\"";
  for (const std::string& choice : question.choices) *out << " / " << choice;
}

namespace testing {
namespace {

// Each key is a string, so a test joins keys and typed letters with + into one script.
const std::string kF2 = Extended(60), kF7 = Extended(65), kF8 = Extended(66),
                  kUp = Extended(72), kDown = Extended(80);

// Type queues the keys before Correct runs the form, which stops with kWaitingForKey once the
// script is used up. The number of the question is 7 in each run.
class QuestionFormTest : public ScreenTest {
 protected:
  // Runs the form on `question`; every save is recorded and answered with
  // `refusal`.
  RunResult Correct(QuestionKind kind, const EditableQuestion& question) {
    return Run([&](Machine& machine) {
      // saved_ is set only when the form returns; a run left waiting for a key keeps the value
      // from before.
      saved_ = CorrectQuestion(machine.console, kind, 7, question,
                               [&](const EditableQuestion& corrected) {
                                 // Recorded before the answer is given, so a refused save counts
                                 // in saves_ as well.
                                 saves_.push_back(corrected);
                                 return refusal_;
                               });
    });
  }

  bool saved_ = false;
  std::vector<EditableQuestion> saves_;
  // While this is empty a save is accepted and the form returns; a text here refuses the save and
  // keeps the form open.
  std::string refusal_;
};

// The answer c is "Blood", the last of the fewest choices allowed, so a choice must be added
// before one can be removed.
const EditableQuestion kRed = {'c', "Which is red?", {"Grass", "Sky", "Blood"}};

TEST_F(QuestionFormTest, TheAnswerLetterFollowsItsChoice) {
  struct Case {
    const char* what;
    std::string keys;
    EditableQuestion expected;
  };
  // The cursor starts on the text, with the answer and then the choices below it. Two downs reach
  // choice a, and F7 there adds "Sun" after it, so Blood moves from c to d and the answer with it.
  // From the text F7 adds at the end. In the third case three ups lead from the new d to a;
  // removing Grass makes the answer b. In the last, Rose moves up to c under the cursor, and three
  // ups reach the answer field, where "C" is typed.
  const Case cases[] = {
      {"a choice before the answer's",
       kDown + kDown + kF7 + "Sun",
       {'d', "Which is red?", {"Grass", "Sun", "Sky", "Blood"}}},
      {"a choice after the answer's, from the text: at the end",
       kF7 + "Rose",
       {'c', "Which is red?", {"Grass", "Sky", "Blood", "Rose"}}},
      {"one added at the end and one removed before the answer's",
       kF7 + "Rose" + kUp + kUp + kUp + kF8,
       {'b', "Which is red?", {"Sky", "Blood", "Rose"}}},
      {"the answer's own choice removed, the answer given again",
       kF7 + "Rose" + kUp + kF8 + kUp + kUp + kUp + "C",
       {'c', "Which is red?", {"Grass", "Sky", "Rose"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The fixture lives through the whole loop: without a fresh list and terminal, the count of
    // one save below would include those of earlier cases.
    saves_.clear();
    terminal_ = ScriptedTerminal();
    Type(c.keys + kF2);
    EXPECT_EQ(Correct(QuestionKind::kMultipleChoice, kRed).outcome,
              Outcome::kReturned);
    ASSERT_EQ(saves_.size(), 1u);
    EXPECT_EQ(saves_[0], c.expected);
  }
}

TEST_F(QuestionFormTest, ChoicesStayBetweenThreeAndFive) {
  // The cursor is on choice a when F8 is refused. There is no F2, so the form is left waiting with
  // the message on the screen.
  Type(kDown + kDown + kF8);
  EXPECT_EQ(Correct(QuestionKind::kMultipleChoice, kRed).outcome,
            Outcome::kWaitingForKey);
  EXPECT_NE(Row(23).find("A question has three choices at least."),
            std::string::npos)
      << DumpGrid(screen());
}

TEST_F(QuestionFormTest, NoMoreThanFiveChoices) {
  // The first two F7 add d and e, the third is refused. The look at row 16 makes sure that the
  // fifth choice is still there after the refusal.
  Type(kF7 + kF7 + kF7);
  EXPECT_EQ(Correct(QuestionKind::kMultipleChoice, kRed).outcome,
            Outcome::kWaitingForKey);
  EXPECT_NE(Row(23).find("A question has five choices at most."),
            std::string::npos)
      << DumpGrid(screen());
  EXPECT_NE(Row(16).find("Choice e"), std::string::npos) << DumpGrid(screen());
}

TEST_F(QuestionFormTest, ARemovedAnswerMustBeGivenAgainBeforeASave) {
  // Choice c is the answer: a fourth choice first, then c goes.
  Type(kF7 + kUp + kF8 + kF2);
  // With c gone three choices are left, so the message offers a to c. F2 must stop at the missing
  // answer before it calls the save.
  EXPECT_EQ(Correct(QuestionKind::kMultipleChoice, kRed).outcome,
            Outcome::kWaitingForKey);
  EXPECT_TRUE(saves_.empty());
  EXPECT_NE(Row(23).find("Give the answer first: a to c."), std::string::npos)
      << DumpGrid(screen());
}

TEST_F(QuestionFormTest, ATextHoldsAtMost126CharactersOfCodePage437) {
  const EditableQuestion empty = {'T', "", {}};
  // "\x82" is é; Ctrl-A and the like are no characters of a text.
  Type("\x82\x01" + std::string(130, 'x') + kF2);
  // The é counts as one character and Ctrl-A as none, so 125 of the 130 x fit and the last five
  // are dropped.
  EXPECT_EQ(Correct(QuestionKind::kTrueFalse, empty).outcome,
            Outcome::kReturned);
  ASSERT_EQ(saves_.size(), 1u);
  EXPECT_EQ(saves_[0].text, "\x82" + std::string(125, 'x'));
}

TEST_F(QuestionFormTest, EditingKeysWorkAtTheCursorWhichStartsAtTheEnd) {
  const EditableQuestion question = {'F', "Ice is hot.", {}};
  const std::string kLeft = Extended(75);
  const std::string kHome = Extended(71);
  const std::string kEnd = Extended(79);
  const std::string kDel = Extended(83);
  // Left goes before the full stop, Backspace takes the "t" and "!" is inserted, giving "Ice is
  // ho!."; Home and Del take the "I" for an "i", and End puts "?" last.
  Type(kLeft + kBackspace + "!" + kHome + kDel + "i" + kEnd + "?" + kF2);
  EXPECT_EQ(Correct(QuestionKind::kTrueFalse, question).outcome,
            Outcome::kReturned);
  ASSERT_EQ(saves_.size(), 1u);
  EXPECT_EQ(saves_[0].text, "ice is ho!.?");
  EXPECT_EQ(saves_[0].answer, 'F');
}

TEST_F(QuestionFormTest, EscAsksOnlyWhenSomethingChanged) {
  const EditableQuestion question = {'F', "Ice is hot.", {}};
  Type(kEsc);
  EXPECT_EQ(Correct(QuestionKind::kTrueFalse, question).outcome,
            Outcome::kReturned);
  EXPECT_FALSE(saved_);

  // Changed: Esc asks; Esc goes back to the form, Y saves.
  Type(std::string("!") + kEsc + kEsc);
  EXPECT_EQ(Correct(QuestionKind::kTrueFalse, question).outcome,
            Outcome::kWaitingForKey);
  EXPECT_TRUE(saves_.empty());
  Type(std::string("!") + kEsc + "y");
  EXPECT_EQ(Correct(QuestionKind::kTrueFalse, question).outcome,
            Outcome::kReturned);
  EXPECT_TRUE(saved_);
  ASSERT_EQ(saves_.size(), 1u);
  EXPECT_EQ(saves_[0].text, "Ice is hot.!");
}

TEST_F(QuestionFormTest, ARefusedSaveStaysInTheFormWithTheReason) {
  refusal_ = "Not saved: another program changed question 7";
  const EditableQuestion question = {'F', "Ice is hot.", {}};
  // Down leads from the text to the answer, where a small "t" is taken as 'T'.
  Type(kDown + "t" + kF2);
  EXPECT_EQ(Correct(QuestionKind::kTrueFalse, question).outcome,
            Outcome::kWaitingForKey);
  ASSERT_EQ(saves_.size(), 1u);
  EXPECT_EQ(saves_[0].answer, 'T');
  EXPECT_NE(Row(23).find(refusal_), std::string::npos) << DumpGrid(screen());
}

}  // namespace
}  // namespace testing
}  // namespace talno
