// The question listings: the whole bank of one kind, in code order, printed
// with each question's code and answer and shown on the screen as it goes.
#include "papers/question_listing.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "bank/question_bank.h"
#include "bank/question_kind.h"
#include "papers/printed_question.h"
#include "platform/files/file_lock.h"
#include "platform/files/text_file.h"
#include "platform/printer/print_job.h"
#include "ui/dialogs.h"

namespace talno {
namespace {

// One question line as the listing uses it: the text (with its leading
// blank) and what is printed after it.
struct ListedQuestion {
  std::string text;
  std::string tail;  // "   Ans:T", or "  Choices:3   Ans:b"
};

bool ReadNextListedTrueFalse(TextFile& bank, ListedQuestion& listed) {
  TrueFalseQuestion question;
  if (!ReadNextTrueFalseQuestion(bank, question)) return false;
  listed.text = std::move(question.text);
  listed.tail = "   Ans:";
  listed.tail += question.answer;
  return true;
}

// The choice files are not read: only the count of choices is printed.
bool ReadNextListedMultipleChoice(TextFile& bank, ListedQuestion& listed) {
  MultipleChoiceQuestion question;
  if (!ReadNextMultipleChoiceQuestion(bank, question)) return false;
  listed.text = std::move(question.text);
  listed.tail = "  Choices:";
  listed.tail += std::to_string(question.choice_count);
  listed.tail += "   Ans:";
  listed.tail += question.answer;
  return true;
}

struct Listing {
  const char* question_file;
  std::string_view heading;
  std::string_view rule;
  bool (*read_next)(TextFile& bank, ListedQuestion& listed);
  const char* job_title;  // the print job: what the printout is
  const char* job_tag;
};

constexpr Listing kListings[] = {
    // QuestionKind::kTrueFalse
    {kTrueFalseQuestionFile, "   TALNO -- Questions listing ",
     "--------------------------------", ReadNextListedTrueFalse,
     "TALNO listing, true/false", "listing-tf"},
    // QuestionKind::kMultipleChoice
    {kMultipleChoiceQuestionFile,
     "                    TALNO -- Questions listing ",
     "                 --------------------------------",
     ReadNextListedMultipleChoice, "TALNO listing, multiple choice",
     "listing-mc"},
};

void PrintListing(Machine& machine, const Listing& listing) {
  Console& console = machine.console;
  Printer& printer = machine.printer;

  console.ClrScr();
  TextFile bank(machine, listing.question_file);
  if (!bank.TryReset()) {
    NoDataCaution(machine);
    return;
  }

  // Only the heading is tested: a printer that refuses it abandons the
  // listing, and the teacher starts it again from the menu.
  printer.WriteLnTested(listing.heading);
  if (CheckPrinterReady(machine, PrinterCheck::kGiveUp) != kPrinterReady) {
    bank.Close();
    return;
  }
  printer.WriteLn(listing.rule);
  printer.WriteLn("  ");
  // On laid-out pages the heading, and each entry below, stays together.
  printer.EndBlock();

  // The counter is the question code of the question in hand. Codes are
  // typed as 16-bit numbers, so those above 32767 cannot be asked for; a
  // longer bank is still listed whole, with its true line numbers, which is
  // why the counter is wider than the codes.
  // Read under the shared lock, as every reader reads: an import or an edit
  // of another program is never seen half done, and one a kill cut short is
  // rolled back first (so the file is opened again at its start).
  FileLock lock(bank, FileLock::Mode::kShared);
  bank.Reset();
  int64_t code = 1;
  ListedQuestion question;
  std::string line;
  while (listing.read_next(bank, question)) {
    const std::string number = std::to_string(code);
    line = number;
    line += ',';
    line += question.text;
    line += question.tail;
    printer.WriteLn(OnPaper(line));
    printer.WriteLn("  ");
    printer.EndBlock();

    line = number;
    line += ", ";
    line += question.text;
    console.WriteLn(line);
    ++code;
  }
  bank.Close();
  lock.Release();
}

// Back at the menu the listing is finished: a print command gets it as a job.
void ListQuestions(Machine& machine, QuestionKind kind) {
  const Listing& listing = kListings[static_cast<int>(kind)];
  const PrintJob job(machine.printer, {listing.job_title, listing.job_tag});
  PrintListing(machine, listing);
}

}  // namespace

void ListTrueFalseQuestions(Machine& machine) {
  ListQuestions(machine, QuestionKind::kTrueFalse);
}

void ListMultipleChoiceQuestions(Machine& machine) {
  ListQuestions(machine, QuestionKind::kMultipleChoice);
}

}  // namespace talno
