// A kind's bank files read as bytes and scanned by the readers' own rules,
// noting where each question's line and choice group stand, so that an
// edit can splice one question's bytes and leave every other byte alone.
#ifndef TALNO_BANK_BANK_SCAN_H_
#define TALNO_BANK_BANK_SCAN_H_

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "bank/bank_edits.h"
#include "bank/question_kind.h"
#include "platform/files/file_host.h"
#include "platform/io_status.h"

namespace talno {

// The files of a kind: the question file first, then for multiple choice
// the choice files for 3, 4 and 5 choices.
std::vector<std::string> BankFileNames(QuestionKind kind);

struct ScannedQuestion {
  EditableQuestion question;
  size_t line_begin = 0;  // its line in the question file, line end included
  size_t line_end = 0;
  size_t group_begin = 0;  // its choices in the choice file for its count
  size_t group_end = 0;
};

struct ScannedBank {
  QuestionKind kind = QuestionKind::kTrueFalse;
  // The bytes of each file of BankFileNames; nullopt for a missing file.
  std::vector<std::optional<std::string>> files;
  std::vector<ScannedQuestion> questions;
  size_t lines_end = 0;  // where the last question's line ends
  // Per choice file: where the groups the question lines call for end.
  std::array<size_t, 3> groups_end{};
  std::string stopped;  // empty when every file reads whole

  // The index in `files` of the choice file for 3, 4 or 5 choices.
  static int ChoiceFile(size_t choice_count) {
    return static_cast<int>(choice_count) - 2;
  }
};

// Scans `files` (as ScannedBank::files) by the reading rules.
ScannedBank ScanBank(QuestionKind kind,
                     std::vector<std::optional<std::string>> files);
// Reads the kind's files (the caller holds the lock) and scans them.
ScannedBank ReadAndScanBank(FileHost& host, IoStatus& io, QuestionKind kind);

// The bytes a question is stored as: its line, and its choice group.
std::string QuestionLine(QuestionKind kind, const EditableQuestion& question);
std::string ChoiceGroup(const EditableQuestion& question);

}  // namespace talno

#endif  // TALNO_BANK_BANK_SCAN_H_
