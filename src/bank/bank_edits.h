// Changing a bank in place: reading a kind whole for the editor, correcting,
// removing and putting back one question, and the backups that "Y" in an
// entry screen keeps before it empties a bank.
//
// For the editor's screens (changes from the first sketch): the whole bank
// is `EditableBank` (`BankContents` is the exchange's name), and the
// changes take an optional `was`: the question as the screen shows it, so
// that a change is refused when another program changed that code
// meanwhile. `EditOutcome::syncs` counts the syncs a change made.
#ifndef TALNO_BANK_BANK_EDITS_H_
#define TALNO_BANK_BANK_EDITS_H_

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bank/question_kind.h"
#include "platform/files/text_file.h"
#include "platform/machine.h"

namespace talno {

// One question as the editor holds it; its code is its index + 1 in
// EditableBank::questions. Texts are code page 437 bytes, without the blank
// stored after the answer letter.
struct EditableQuestion {
  char answer = 0;                   // 'T' or 'F', or 'a' to 'e'
  std::string text;                  // as typed (at most 126 from the keys)
  std::vector<std::string> choices;  // none for true/false; 3 to 5 else
  bool operator==(const EditableQuestion&) const = default;
};

struct EditableBank {
  bool exists = false;                      // the question file exists
  std::vector<EditableQuestion> questions;  // as far as the files read
  // Empty when the files read whole; else where reading stopped and why,
  // for the screen, e.g. "mcquest.dat line 12: the choice count \"x\" is
  // not a number". A bank that does not read whole is never changed.
  std::string stopped;
};

// Reads one kind whole under its lock (a journal left by a crash is rolled
// back first). File failures are checked.
EditableBank ReadEditableBank(Machine& machine, QuestionKind kind);

// Tells that another program changed the files of a kind: the identity,
// size and modification time of each. Cheap (no file is opened).
struct BankStamp {
  std::array<int64_t, 16> fields{};
  bool operator==(const BankStamp&) const = default;
};
BankStamp StampBank(Machine& machine, QuestionKind kind);

// The result of a change: done, or refused with the reason for the screen
// (the bank does not read whole, the code names no question, another
// program changed the question, the question itself is not one the files
// can hold).
struct EditOutcome {
  bool done = false;
  std::string refused;  // empty when done
  int syncs = 0;        // the syncs the change made
};

// Each change takes the kind's lock (rolling back a left-over journal),
// re-reads the kind's files under it, refuses if they do not read whole,
// and rewrites through the rollback journal only the bytes that change;
// every other question keeps its bytes, its code and its choices. A
// multiple-choice question whose choice count changes moves its group from
// one choice file to the other. With `was` given, the change is refused
// when the question at `code` is no longer `was`.
EditOutcome ReplaceQuestion(Machine& machine, QuestionKind kind, int code,
                            const EditableQuestion& question,
                            const EditableQuestion* was = nullptr);
// The questions after `code` move up one code.
EditOutcome RemoveQuestion(Machine& machine, QuestionKind kind, int code,
                           const EditableQuestion* was = nullptr);
// Puts `question` at `code` (1 to the number of questions + 1); the
// questions from there on move down one code: the undo of a removal.
EditOutcome InsertQuestion(Machine& machine, QuestionKind kind, int code,
                           const EditableQuestion& question);

// Start-over backups: the folder kStartOverFolder in the bank folder holds
// a copy of the bank of a kind as it was before each "Y", the last ten of
// each kind.
inline constexpr char kStartOverFolder[] = "start-over-backups";
// Called by "Y" in an entry screen before it empties the bank of `kind`.
// A bank that does not exist or holds nothing is not kept. Checked.
void KeepBankBeforeStartOver(Machine& machine, QuestionKind kind);
// "Y" in an entry screen: keeps the bank of `kind` as above, then empties
// it as CreateBank does (`files` as CreateBank takes them), all under one
// hold of the kind's lock.
void StartBankOver(Machine& machine, QuestionKind kind,
                   const std::vector<TextFile*>& files);
// When the last kept start-over of `kind` was kept ("2026-12-21 08:15"),
// or nullopt when there is none.
std::optional<std::string> LastStartOver(Machine& machine, QuestionKind kind);
// Replaces the bank of `kind` by the last kept start-over, keeping the bank
// it replaces the same way first (so a second restore is its undo).
EditOutcome RestoreLastStartOver(Machine& machine, QuestionKind kind);

}  // namespace talno

#endif  // TALNO_BANK_BANK_EDITS_H_
