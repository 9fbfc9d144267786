/*
 * Reading walks a kind's question file from its first question under a shared lock and hands each
 * one to a callback as views, with one view object reused for the whole pass. The record-giving
 * ReadBank wraps that pass and copies each view into one reused record, and the form that returns
 * BankContents wraps it in turn and keeps copies. Adding goes the other way: questions are staged
 * in a batch and reach the bank only at Commit, so staging must come first.
 */
#include "exchange/bank_exchange.h"

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "bank/question_bank.h"
#include "platform/files/file_lock.h"
#include "platform/files/text_file.h"

namespace talno {
namespace {

// The bank keeps a blank between the answer letter and the text as typed;
// it is dropped.
std::string_view Typed(std::string_view text) {
  // At most one blank goes, so a text stored with two keeps the second.
  if (text.starts_with(' ')) text.remove_prefix(1);
  return text;
}

bool ReadTrueFalse(FileHost& host, IoStatus& io, const EachQuestionView& each) {
  TextFile bank(host, io, kTrueFalseQuestionFile);
  if (!bank.TryReset()) return false;
  // A start-over by another program waits until the whole bank is read.
  FileLock lock(bank, FileLock::Mode::kShared);
  TrueFalseQuestion held;
  TrueFalseView question;
  BankQuestionView out;
  out.kind = QuestionKind::kTrueFalse;
  // The code is the question's position in the file, counted from 1, so the third one read gets
  // code 3.
  for (int code = 1; ViewNextTrueFalseQuestion(bank, held, question); ++code) {
    out.answer = question.answer;
    out.text = Typed(question.text);
    out.code = code;
    each(out);
  }
  lock.Release();
  bank.Close();
  return true;
}

bool ReadMultipleChoice(FileHost& host, IoStatus& io,
                        const EachQuestionView& each) {
  MultipleChoiceFiles bank = MultipleChoiceFiles::Bank(host, io);
  if (!bank.questions.TryReset()) return false;
  // As a lookup does: another program starting the bank over waits until
  // the whole bank is read, and a save is seen whole or not at all.
  FileLock lock(bank.questions, FileLock::Mode::kShared);
  // Rewound only once the lock is held, so that the choices belong to the same state of the bank
  // as the questions.
  for (TextFile& choices : bank.choices) choices.Reset();
  MultipleChoiceQuestion held;
  MultipleChoiceView question;
  BankQuestionView out;
  out.kind = QuestionKind::kMultipleChoice;
  for (int code = 1; ViewNextMultipleChoiceQuestion(bank, held, question);
       ++code) {
    out.answer = question.answer;
    out.text = Typed(question.text);
    out.code = code;
    const int count = question.choice_count;
    // Set anew for each question, since `out` is reused: a count of 4 gives choices a to d, a
    // count of 2 or 6 gives none.
    out.choices = std::span<const std::string_view>(question.choices)
                      .first(count >= 3 && count <= 5 ? count : 0);
    each(out);
  }
  lock.Release();
  for (TextFile* file : bank.All()) file->Close();
  return true;
}

}  // namespace

bool ReadBank(FileHost& host, IoStatus& io, ExchangeKinds kinds,
              const EachQuestionView& each) {
  bool found = false;
  // `|=` does not short-circuit, so a missing true/false file does not keep multiple choice from
  // being read.
  if (kinds.true_false) found |= ReadTrueFalse(host, io, each);
  if (kinds.multiple_choice) found |= ReadMultipleChoice(host, io, each);
  return found;
}

void RecordFiller::Fill(const BankQuestionView& view,
                        ExchangeQuestion& record) {
  record.kind = view.kind;
  record.answer = view.answer;
  record.code = view.code;
  record.text.assign(view.text);
  // Strings the count leaves unused wait in `spare_`, so that none is made
  // anew.
  std::vector<std::string>& choices = record.choices;
  const size_t wanted = view.choices.size();
  // Going from five choices to three parks the strings of e and d in slots 4 and 3, and a later
  // five takes them back from there. The slots are indexed by choice, so neither side may hold
  // more than five.
  while (choices.size() > wanted) {
    spare_[choices.size() - 1].swap(choices.back());
    choices.pop_back();
  }
  if (choices.capacity() < wanted) choices.reserve(spare_.size());
  while (choices.size() < wanted) {
    choices.push_back(std::move(spare_[choices.size()]));
  }
  for (size_t i = 0; i < wanted; ++i) choices[i].assign(view.choices[i]);
}

bool ReadBank(FileHost& host, IoStatus& io, ExchangeKinds kinds,
              const EachQuestion& each) {
  RecordFiller filler;
  ExchangeQuestion record;
  // The lambda's parameter type selects the view overload, so this is no call to itself.
  return ReadBank(host, io, kinds, [&](const BankQuestionView& view) {
    filler.Fill(view, record);
    each(record);
  });
}

BankContents ReadBank(FileHost& host, IoStatus& io, ExchangeKinds kinds) {
  BankContents contents;
  contents.found =
      ReadBank(host, io, kinds, [&](const ExchangeQuestion& question) {
        // This must be a copy, as the next question overwrites the record.
        contents.questions.push_back(question);
      });
  return contents;
}

void BankImport::Stage(const ExchangeQuestion& question) {
  ++staged_;
  if (question.kind == QuestionKind::kTrueFalse) {
    batch_.AddTrueFalse(question.answer, question.text);
  } else {
    batch_.AddMultipleChoice(question.answer, question.text, question.choices);
  }
}

void BankImport::StageMade(const MadeBatch& made, size_t questions) {
  // The count is taken on the caller's word and has to match the lines in `made`.
  staged_ += questions;
  batch_.AddMade(made);
}

void BankImport::Commit(AddedCodes& added) {
  batch_.Commit(QuestionKind::kTrueFalse, added.true_false);
  batch_.Commit(QuestionKind::kMultipleChoice, added.multiple_choice);
}

void AddToBank(FileHost& host, IoStatus& io,
               const std::vector<ExchangeQuestion>& questions,
               AddedCodes& added) {
  BankImport import(host, io);
  for (const ExchangeQuestion& question : questions) import.Stage(question);
  import.Commit(added);
}

}  // namespace talno
