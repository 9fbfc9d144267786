// Every change splices the bytes of one question (its line, and its choice
// group) in the files as read under the lock, checks that the result reads
// back as exactly the questions intended, and only then writes it through
// the rollback journal.
#include "bank/bank_edits.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bank/bank_scan.h"
#include "platform/files/file_lock.h"
#include "platform/files/file_names.h"
#include "platform/files/journal_lock.h"
#include "platform/files/rollback_journal.h"

namespace talno {
namespace {

using Files = std::vector<std::optional<std::string>>;

// A change works on the files' new bytes and the questions they are to
// read back as; it returns why it cannot be made, or "".
using Change =
    std::function<std::string(const ScannedBank& bank, Files& after,
                              std::vector<EditableQuestion>& expected)>;

std::string KindWords(QuestionKind kind) {
  return kind == QuestionKind::kTrueFalse ? "true/false" : "multiple-choice";
}

bool HoldsControl(const std::string& text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < ' ') return true;
  }
  return false;
}

// Why the files could not hold `question` as it reads back, or "".
std::string CheckQuestion(QuestionKind kind, const EditableQuestion& question) {
  if (kind == QuestionKind::kTrueFalse) {
    if (question.answer != 'T' && question.answer != 'F') {
      return "the answer must be T or F";
    }
    if (!question.choices.empty())
      return "a true/false question has no choices";
  } else {
    const size_t count = question.choices.size();
    if (count < 3 || count > 5) return "a question needs 3 to 5 choices";
    if (question.answer < 'a' ||
        question.answer >= static_cast<char>('a' + count)) {
      return "the answer must be the letter of one of its choices";
    }
  }
  // A field reads back at most 255 characters, the blank before the text
  // included.
  if (question.text.size() > 254) return "the text is too long";
  if (HoldsControl(question.text)) return "the text holds a control character";
  for (const std::string& choice : question.choices) {
    if (choice.size() > 255) return "a choice is too long";
    if (HoldsControl(choice)) return "a choice holds a control character";
  }
  return {};
}

std::string Splice(const std::string& bytes, size_t from, size_t to,
                   const std::string& with) {
  return bytes.substr(0, from) + with + bytes.substr(to);
}

// A line end to put before bytes inserted at `at`, where the line before
// was left without one (the last line of a file, by another editor).
std::string LineEndBefore(const std::string& bytes, size_t at) {
  if (at == 0 || bytes[at - 1] == '\r' ||
      (bytes[at - 1] == '\n' && at >= 2 && bytes[at - 2] == '\r')) {
    return {};
  }
  return "\r\n";
}

// Inserts `question`'s group into its choice file, before the group of the
// first question from `from` on with the same count, else after the last
// group the question lines call for (before any debris of a cut-short save).
void InsertGroup(const ScannedBank& bank, size_t from,
                 const EditableQuestion& question, Files& after) {
  const size_t count = question.choices.size();
  const int file = ScannedBank::ChoiceFile(count);
  size_t at = bank.groups_end[file - 1];
  for (size_t i = from; i < bank.questions.size(); ++i) {
    if (bank.questions[i].question.choices.size() == count) {
      at = bank.questions[i].group_begin;
      break;
    }
  }
  std::string& bytes = *after[file];
  bytes =
      Splice(bytes, at, at, LineEndBefore(bytes, at) + ChoiceGroup(question));
}

void RemoveGroup(const ScannedQuestion& scanned, Files& after) {
  const int file = ScannedBank::ChoiceFile(scanned.question.choices.size());
  *after[file] =
      Splice(*after[file], scanned.group_begin, scanned.group_end, "");
}

// The lock, the re-read, the checks, the change, the proof and the write.
EditOutcome ApplyChange(Machine& machine, QuestionKind kind,
                        const Change& change) {
  const std::vector<std::string> names = BankFileNames(kind);
  JournalLock lock(machine.files, machine.io, names[0]);
  if (!lock.held()) {
    return {false, "there are no " + KindWords(kind) + " questions yet", 0};
  }
  const ScannedBank bank = ReadAndScanBank(machine.files, machine.io, kind);
  if (!bank.stopped.empty()) {
    return {false, "the bank does not read whole (" + bank.stopped + ")", 0};
  }
  Files after = bank.files;
  std::vector<EditableQuestion> expected;
  expected.reserve(bank.questions.size() + 1);
  for (const ScannedQuestion& scanned : bank.questions) {
    expected.push_back(scanned.question);
  }
  if (std::string why = change(bank, after, expected); !why.empty()) {
    return {false, why, 0};
  }
  // Only bytes that read back as the questions intended are written.
  const ScannedBank proof = ScanBank(kind, after);
  bool same =
      proof.stopped.empty() && proof.questions.size() == expected.size();
  for (size_t i = 0; same && i < expected.size(); ++i) {
    same = proof.questions[i].question == expected[i];
  }
  if (!same) return {false, "the change would not read back as intended", 0};
  std::vector<FileRewrite> rewrites;
  for (size_t file = 0; file < names.size(); ++file) {
    rewrites.push_back({names[file], bank.files[file], *after[file]});
  }
  const int syncs = RewriteThroughJournal(machine.files, machine.io,
                                          lock.journal(), rewrites);
  return {true, {}, syncs};
}

// Why `code` cannot be changed, or "".
std::string CheckCode(const ScannedBank& bank, int code,
                      const EditableQuestion* was) {
  if (code < 1 || static_cast<size_t>(code) > bank.questions.size()) {
    return "there is no question " + std::to_string(code) +
           " (the bank holds " + std::to_string(bank.questions.size()) + ")";
  }
  if (was != nullptr && bank.questions[code - 1].question != *was) {
    return "question " + std::to_string(code) +
           " was changed by another program meanwhile";
  }
  return {};
}

}  // namespace

// The shared lock, as every reader takes it: a bank that may only be read
// (a write-protected folder, files without write rights) is still shown,
// and a journal left by a crash is rolled back first all the same.
EditableBank ReadEditableBank(Machine& machine, QuestionKind kind) {
  std::optional<FileLock> lock =
      FileLock::TryTake(machine.files, machine.io, BankFileNames(kind)[0],
                        FileLock::Mode::kShared);
  EditableBank contents;
  if (!lock) return contents;
  ScannedBank bank = ReadAndScanBank(machine.files, machine.io, kind);
  contents.exists = bank.files[0].has_value();
  contents.stopped = std::move(bank.stopped);
  contents.questions.reserve(bank.questions.size());
  for (ScannedQuestion& scanned : bank.questions) {
    contents.questions.push_back(std::move(scanned.question));
  }
  lock->Release();
  return contents;
}

BankStamp StampBank(Machine& /*machine*/, QuestionKind kind) {
  BankStamp stamp;
  size_t at = 0;
  for (const std::string& name : BankFileNames(kind)) {
    for (const int64_t field : StampFile(name)) stamp.fields[at++] = field;
  }
  return stamp;
}

EditOutcome ReplaceQuestion(Machine& machine, QuestionKind kind, int code,
                            const EditableQuestion& question,
                            const EditableQuestion* was) {
  if (std::string why = CheckQuestion(kind, question); !why.empty()) {
    return {false, why, 0};
  }
  return ApplyChange(
      machine, kind,
      [&](const ScannedBank& bank, Files& after,
          std::vector<EditableQuestion>& expected) {
        if (std::string why = CheckCode(bank, code, was); !why.empty())
          return why;
        const ScannedQuestion& old = bank.questions[code - 1];
        *after[0] = Splice(*after[0], old.line_begin, old.line_end,
                           QuestionLine(kind, question));
        if (kind == QuestionKind::kMultipleChoice) {
          const size_t count = question.choices.size();
          if (old.question.choices.size() == count) {
            const int file = ScannedBank::ChoiceFile(count);
            *after[file] = Splice(*after[file], old.group_begin, old.group_end,
                                  ChoiceGroup(question));
          } else {
            // Both files are spliced at offsets of the old bytes: the group
            // leaves one file and joins the other.
            RemoveGroup(old, after);
            InsertGroup(bank, static_cast<size_t>(code), question, after);
          }
        }
        expected[code - 1] = question;
        return std::string();
      });
}

EditOutcome RemoveQuestion(Machine& machine, QuestionKind kind, int code,
                           const EditableQuestion* was) {
  return ApplyChange(
      machine, kind,
      [&](const ScannedBank& bank, Files& after,
          std::vector<EditableQuestion>& expected) {
        if (std::string why = CheckCode(bank, code, was); !why.empty())
          return why;
        const ScannedQuestion& old = bank.questions[code - 1];
        *after[0] = Splice(*after[0], old.line_begin, old.line_end, "");
        if (kind == QuestionKind::kMultipleChoice) RemoveGroup(old, after);
        expected.erase(expected.begin() + (code - 1));
        return std::string();
      });
}

EditOutcome InsertQuestion(Machine& machine, QuestionKind kind, int code,
                           const EditableQuestion& question) {
  if (std::string why = CheckQuestion(kind, question); !why.empty()) {
    return {false, why, 0};
  }
  return ApplyChange(
      machine, kind,
      [&](const ScannedBank& bank, Files& after,
          std::vector<EditableQuestion>& expected) {
        const size_t count = bank.questions.size();
        if (code < 1 || static_cast<size_t>(code) > count + 1) {
          return "a question can go at 1 to " + std::to_string(count + 1);
        }
        const size_t index = static_cast<size_t>(code) - 1;
        const size_t at =
            index < count ? bank.questions[index].line_begin : bank.lines_end;
        *after[0] =
            Splice(*after[0], at, at,
                   LineEndBefore(*after[0], at) + QuestionLine(kind, question));
        if (kind == QuestionKind::kMultipleChoice) {
          InsertGroup(bank, index, question, after);
        }
        expected.insert(expected.begin() + static_cast<long>(index), question);
        return std::string();
      });
}

}  // namespace talno
