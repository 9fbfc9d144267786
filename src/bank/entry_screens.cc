#include "bank/entry_screens.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bank/bank_edits.h"
#include "bank/entry_prompts.h"
#include "bank/question_bank.h"
#include "bank/question_kind.h"
#include "platform/files/text_file.h"

namespace talno {
namespace {

using namespace entry_colour;

// What the two entry screens differ in.
struct EntryKind {
  std::string_view heading;        // row 5 of the entry screen
  std::string_view answer_prompt;  // row 12, column 18
  // The answer letters as they are stored; with choices only the first
  // choice-count of them are offered.
  std::string_view answer_letters;
  bool has_choices;
};

constexpr EntryKind kEntryKinds[] = {
    // QuestionKind::kTrueFalse
    {"  Enter new question, press \"ENTER\" when finished:",
     "Which would be the answer? T or F? ", "TF", false},
    // QuestionKind::kMultipleChoice
    {"  Enter question, press \"ENTER\" when finished:",
     "Which would be the answer?  ", "abcde", true},
};

// The files of one entry screen. `bank` lists the bank files in the order in
// which they are created, opened and closed, the question file first; then
// its choice files for 3, 4 and 5 choices. `scratch` lists their scratch
// twins in the same order. `save` copies the pending question into the bank.
struct EntryFiles {
  std::vector<TextFile*> bank;
  std::vector<TextFile*> scratch;
  std::function<void(const MultipleChoiceQuestion& typed)> save;

  TextFile& ScratchQuestion() { return *scratch.front(); }
  TextFile& ScratchChoicesFor(int choice_count) {
    return *scratch[choice_count - 2];
  }
};

// "Y" starts the bank over, keeping the bank it empties as a start-over
// backup first. "N" adds to it; a question file that does not
// exist yet means the bank was never created, which the user is told before
// it is created empty. An existing file that cannot be opened ends the
// program (inside OpenBankForAdding), so that a bank is never emptied by
// mistake.
void OpenBank(Machine& machine, QuestionKind kind,
              const std::vector<TextFile*>& bank) {
  Console& console = machine.console;
  if (AskToStartBankOver(console)) {
    StartBankOver(machine, kind, bank);
    return;
  }
  if (!OpenBankForAdding(bank)) {
    ShowFirstTimeNotice(console);
    CreateBank(bank);
  }
}

// Waits for 3, 4 or 5 below the prompt; other keys are ignored silently.
int AskChoiceCount(Console& console) {
  console.GotoXY(6, 3);
  console.TextColor(kCyan);
  console.WriteLn(
      "How many choices do you want to provide in this question? ( 3 - 5 )");
  while (true) {
    const uint8_t key = console.ReadKey();
    if (key >= '3' && key <= '5') return key - '0';
  }
}

std::string_view AnswerHint(int choice_count) {
  switch (choice_count) {
    case 3:
      return "(a,b or c)";
    case 4:
      return "(a,b,c or d)";
    case 5:
      return "(a,b,c,d or e)";
  }
  return {};
}

// Asks for the answer at row 12, column 18 until one of the offered letters
// is pressed, writing the prompt again in place on any other key. Returns
// the letter as it is stored.
char AskAnswer(Console& console, const EntryKind& kind, int choice_count) {
  const std::string_view offered =
      kind.has_choices ? kind.answer_letters.substr(0, choice_count)
                       : kind.answer_letters;
  const std::string_view hint = AnswerHint(choice_count);
  while (true) {
    console.GotoXY(18, 12);
    console.TextColor(kYellow);
    console.Write(kind.answer_prompt);
    console.TextColor(kCyan);
    if (!hint.empty()) console.WriteLn(hint);
    const uint8_t key = console.ReadKey();
    for (const char letter : offered) {
      if (KeyIsLetter(key, letter)) return letter;
    }
  }
}

// Takes the choices on a clear screen, each typed on the line below its
// prompt, into the choice scratch file.
void EnterChoices(Console& console, TextFile& scratch,
                  MultipleChoiceQuestion& typed) {
  static constexpr std::string_view kPrompts[] = {
      " Enter the first choice:", " Enter the second choice:",
      " Enter the third choice:", " Enter the fourth choice:",
      " Enter the fifth choice:"};
  console.ClrScr();
  for (int i = 0; i < typed.choice_count; ++i) {
    console.WriteLn(kPrompts[i]);
    typed.choices[i] = console.ReadLn();
    scratch.WriteLn(typed.choices[i]);
  }
}

// The save reads the pending question back from the scratch files, whose
// failures end the program; what it saves is the question typed here, which
// they hold unless another program in the same folder (they share the
// scratch files) has replaced them meanwhile.
void ReadBackScratch(const std::vector<TextFile*>& scratch, int choice_count) {
  std::string line;
  for (TextFile* file : scratch) file->Reset();
  scratch.front()->ReadRestOfLine(line);
  for (int i = 0; i < choice_count; ++i) {
    TextFile& choices = *scratch[choice_count - 2];
    choices.ReadRestOfLine(line);
    choices.SkipLine();
  }
}

// The entry screen of either kind: the overwrite-or-append question, then
// one question after another until Q at the continue prompt. Each part of a
// question goes to the scratch files as it is entered; only a question the
// user chooses to save reaches the bank.
void EnterQuestions(Machine& machine, QuestionKind which, EntryFiles& files) {
  const EntryKind& kind = kEntryKinds[static_cast<int>(which)];
  Console& console = machine.console;
  OpenBank(machine, which, files.bank);
  do {
    console.ClrScr();
    for (TextFile* file : files.scratch) file->Create();
    TextFile& scratch = files.ScratchQuestion();
    // What is typed, as the bank stores it (a count of 0 for true/false).
    MultipleChoiceQuestion typed;
    if (kind.has_choices) {
      typed.choice_count = static_cast<int16_t>(AskChoiceCount(console));
      scratch.Write(
          std::string{static_cast<char>('0' + typed.choice_count), ' '});
    }
    DrawEntryScreen(console, kind.heading);
    console.GotoXY(1, 9);
    console.TextColor(kCyan);
    // The blank put in front in place, not " " + ...: GCC 12 warns falsely
    // (-Wrestrict) on a literal put before a string, in the release build.
    typed.text = console.ReadLn();
    typed.text.insert(0, 1, ' ');
    typed.answer = AskAnswer(console, kind, typed.choice_count);
    scratch.Write(std::string{typed.answer});
    scratch.WriteLn(typed.text);
    if (kind.has_choices) {
      EnterChoices(console, files.ScratchChoicesFor(typed.choice_count), typed);
    }
    if (AskToSave(console)) {
      ReadBackScratch(files.scratch, typed.choice_count);
      files.save(typed);
    }
  } while (AskToContinue(console));
  for (TextFile* file : files.bank) file->Close();
  for (TextFile* file : files.scratch) file->Close();
  console.ClrScr();
}

}  // namespace

void EnterTrueFalseQuestions(Machine& machine) {
  TextFile bank(machine, kTrueFalseQuestionFile);
  TextFile scratch(machine, kTrueFalseScratchFile);
  EntryFiles files{
      {&bank}, {&scratch}, [&](const MultipleChoiceQuestion& typed) {
        SaveTrueFalseQuestion({typed.answer, typed.text}, bank);
      }};
  EnterQuestions(machine, QuestionKind::kTrueFalse, files);
}

void EnterMultipleChoiceQuestions(Machine& machine) {
  MultipleChoiceFiles bank = MultipleChoiceFiles::Bank(machine);
  MultipleChoiceFiles scratch = MultipleChoiceFiles::Scratch(machine);
  EntryFiles files{bank.All(), scratch.All(),
                   [&](const MultipleChoiceQuestion& typed) {
                     SaveMultipleChoiceQuestion(typed, bank);
                   }};
  EnterQuestions(machine, QuestionKind::kMultipleChoice, files);
}

}  // namespace talno
