#include "papers/answer_key.h"

#include <string>

#include "platform/printer/print_job.h"

namespace talno {
namespace {

constexpr char kOfferLine1[] =
    "If you want to print out the answer(s) of this test, please insert";
constexpr char kOfferLine2[] = "printer paper(if necessary) and press \"P\".";
constexpr char kListHeading[] = "    THE ANSWER(S) FOR THIS TEST: ";

// What the three forms of the offer write around its two lines, and which
// list a P prints.
struct OfferLayout {
  const char* before;  // a line written first, or null
  int colour;          // the text colour set first, or -1 to keep it
  const char* after;   // a line written last, or null
  ListForm list;
};

constexpr char kHyphens[] =
    "------------------------------------------------------------------";
static_assert(sizeof(kHyphens) == 66 + 1);

constexpr OfferLayout kOfferLayouts[] = {
    /*kFastTrueFalse=*/{" ", -1, nullptr, ListForm::kNumbered},
    /*kFastMultipleChoice=*/{nullptr, 8, nullptr, ListForm::kNumbered},
    /*kInteractive=*/{kHyphens, 8, kHyphens, ListForm::kUnnumbered},
};

bool IsControlCharacter(char c) {
  const auto code = static_cast<unsigned char>(c);
  return code < 32 || code == 127;
}

}  // namespace

AnswerKey::AnswerKey(Machine& m) : machine(m), file(m, kAnswerKeyFile) {}

void StartAnswerKey(AnswerKey& key) { key.file.Create(); }

void RecordAnswer(AnswerKey& key, char answer) {
  if (IsControlCharacter(answer)) answer = kNoAnswer;
  key.file.WriteLn(std::string(1, answer));
}

void SaveAnswerKey(AnswerKey& key) { key.file.Sync(); }

void OfferAnswerList(AnswerKey& key, OfferForm form) {
  const OfferLayout& layout = kOfferLayouts[static_cast<int>(form)];
  Console& console = key.machine.console;
  if (layout.colour >= 0) console.TextColor(layout.colour);
  if (layout.before != nullptr) console.WriteLn(layout.before);
  console.WriteLn(kOfferLine1);
  console.WriteLn(kOfferLine2);
  if (layout.after != nullptr) console.WriteLn(layout.after);
  const uint8_t answer = console.ReadKey();
  if (answer == 'p' || answer == 'P') PrintAnswerList(key, layout.list);
}

void PrintAnswerList(AnswerKey& key, ListForm form) {
  // Reopening ends the writing: everything recorded is in the file.
  key.file.Reset();
  Printer& printer = key.machine.printer;
  const PrintJob job(printer, {"TALNO answer list", "answers"},
                     PrintJob::Start::kOnAPaperOfItsOwn);
  for (int i = 0; i < 3; ++i) printer.WriteLn("  ");
  printer.WriteLn(kListHeading);
  for (int i = 0; i < 2; ++i) printer.WriteLn("  ");
  int count = 0;
  while (!key.file.Eof()) {
    ++count;
    // The line's first character is its answer; an empty line (not one this
    // key writes) is listed as missing rather than as its line end.
    const std::string line = key.file.ReadRestOfLine();
    key.file.SkipLine();
    const char answer = line.empty() ? kNoAnswer : line.front();
    if (form == ListForm::kNumbered) {
      printer.WriteLn(std::to_string(count) + ",  " + answer);
    } else {
      printer.WriteLn(std::string("   ") + answer);
    }
  }
}

void CloseAnswerKey(AnswerKey& key) {
  if (key.file.is_open()) key.file.Close();
}

}  // namespace talno
