// Many questions added to the bank as one commit per kind, for an import.
//
// The lines each bank file is to gain are staged first, in unlinked
// temporary files, so that a batch of any size takes the same memory. Then,
// under the lock on the kind's question file, a rollback journal holding
// each file's length is made durable, the choice lines are appended and
// made durable, then the question lines, and the journal is removed (its
// folder synced). A kill at any point before that removal leaves the
// journal, which the next taker of the lock rolls back, cutting each file
// to its old length: the kind's bank is as it was or holds every question
// of the batch.
//
// A true/false bank that does not exist yet, and no journal, is instead the
// staging file itself, named once its lines are durable: the name appears
// with every new question in it, and no copy is made.
#ifndef TALNO_BANK_QUESTION_BATCH_H_
#define TALNO_BANK_QUESTION_BATCH_H_

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bank/question_bank.h"
#include "bank/question_kind.h"
#include "platform/files/file_host.h"
#include "platform/files/text_file.h"
#include "platform/io_status.h"

namespace talno {

// Lines written through a buffer into an unlinked temporary file (in the
// current folder, or in TMPDIR where the folder's file system cannot make
// one), for copying once into a bank file. Checked.
class StagedLines {
 public:
  StagedLines(FileHost& host, IoStatus& io) : host_(host), io_(io) {}
  ~StagedLines();
  StagedLines(const StagedLines&) = delete;
  StagedLines& operator=(const StagedLines&) = delete;

  // The parts of one line, then CR LF.
  void Add(std::initializer_list<std::string_view> parts);
  void Add(std::string_view line) { Add({line}); }
  // Lines already made (MadeLines), `lines` of them: copied once, straight
  // into the file when they are more than the buffer holds.
  void AddMade(std::string_view bytes, int64_t lines);
  int64_t lines() const { return lines_; }
  // Appends every staged byte to `file` (open for appending, flushed when
  // it returns): by a copy in the kernel from the temporary file where it
  // can, else read back and written.
  void CopyTo(TextFile& file);
  // Names the temporary file `name`, a file that does not exist yet, once
  // every staged byte in it is durable: the lines become that file without
  // a copy. False, with nothing named, where they are not in a temporary
  // file in the current folder (too few to have left the buffer, or in
  // TMPDIR), where the file system will not link it, or where `name` is
  // there. Checked.
  bool LinkAs(const std::string& name);

 private:
  void Open();
  void Spill();
  void WriteOut(const char* bytes, size_t size);
  void Fail(int error);

  FileHost& host_;
  IoStatus& io_;
  int fd_ = -1;
  std::vector<char> buffer_;  // the lines not yet spilled: `used_` bytes
  size_t used_ = 0;
  off_t spilled_ = 0;            // bytes in the file
  bool in_bank_folder_ = false;  // the file is in the current folder
  int64_t lines_ = 0;
};

// Lines made in memory as StagedLines stages them (the parts, then CR LF),
// for a thread that does no file I/O.
class MadeLines {
 public:
  void Add(std::initializer_list<std::string_view> parts);
  std::string_view bytes() const { return bytes_; }
  int64_t lines() const { return lines_; }
  // Empties it; its room is kept.
  void Clear() {
    bytes_.clear();
    lines_ = 0;
  }

 private:
  std::string bytes_;
  int64_t lines_ = 0;
};

// The bank lines of a true/false question, and those of a multiple-choice
// question and its choices (the choice lines by count: 3, 4, 5), added to
// StagedLines or MadeLines: the one way a batch's lines are made.
template <typename Lines>
void AddTrueFalseLines(char answer, std::string_view text, Lines& questions) {
  const char head[] = {answer, ' '};
  questions.Add({std::string_view(head, 2), text});
}
template <typename Lines>
void AddMultipleChoiceLines(char answer, std::string_view text,
                            std::span<const std::string> choices,
                            Lines& questions, std::span<Lines, 3> by_count) {
  const size_t count = choices.size();
  if (count >= 3 && count <= 5) {
    const char head[] = {static_cast<char>('0' + count), ' ', answer, ' '};
    questions.Add({std::string_view(head, 4), text});
    for (const std::string& choice : choices) by_count[count - 3].Add({choice});
    return;
  }
  const std::string head =
      std::to_string(count) + " " + std::string(1, answer) + " ";
  questions.Add({head, text});
}

// A batch's lines made in memory, to be added to a QuestionBatch as a
// whole (QuestionBatch::AddMade).
struct MadeBatch {
  void AddTrueFalse(char answer, std::string_view text) {
    AddTrueFalseLines(answer, text, true_false);
  }
  void AddMultipleChoice(char answer, std::string_view text,
                         std::span<const std::string> choices) {
    AddMultipleChoiceLines(answer, text, choices, multiple_choice,
                           std::span<MadeLines, 3>(choices_by_count));
  }
  void Clear();

  MadeLines true_false;
  MadeLines multiple_choice;
  std::array<MadeLines, 3> choices_by_count;  // 3, 4, 5 choices
};

// The codes a committed kind's questions got: `count` codes from `first`.
struct CodeRange {
  int64_t first = 0;
  int64_t count = 0;

  bool operator==(const CodeRange&) const = default;
};

class QuestionBatch {
 public:
  QuestionBatch(FileHost& host, IoStatus& io);

  // A question's text keeps the blank after the answer letter, as the
  // records of question_bank.h do.
  void Add(const TrueFalseQuestion& question);
  void Add(const MultipleChoiceQuestion& question);
  // The same from a question's parts, its texts as typed (without the blank
  // that the bank keeps after the answer letter).
  void AddTrueFalse(char answer, std::string_view text);
  void AddMultipleChoice(char answer, std::string_view text,
                         std::span<const std::string> choices);
  // Lines made elsewhere, added after those staged.
  void AddMade(const MadeBatch& made);
  int64_t Count(QuestionKind kind) const;

  // Adds the staged questions of `kind` at the end of the bank of the
  // current folder as one commit (see above), creating a bank that does not
  // exist yet choice files first, so that another program never finds the
  // question file without them. `codes` is set to the codes they got (none
  // when none were staged) as soon as they are durable, so that it tells
  // them when a failure after that (an unlock, a close) ends the command.
  // A failure before cuts the files back as a save does; the RuntimeError
  // goes on either way.
  void Commit(QuestionKind kind, CodeRange& codes);

 private:
  // The staged lines of a kind into its files, locked for adding (the
  // question file first), each file made durable.
  void AppendDurably(const std::vector<TextFile*>& files,
                     StagedLines& question_lines);
  // A true/false bank that does not exist yet made of the staged lines'
  // temporary file itself (LinkAs), when it can be.
  bool LinkedAsNewBank(StagedLines& lines, const TextFile& file);

  FileHost& host_;
  IoStatus& io_;
  StagedLines true_false_;
  StagedLines multiple_choice_;
  std::array<StagedLines, 3> choices_;  // by count: 3, 4, 5
};

}  // namespace talno

#endif  // TALNO_BANK_QUESTION_BATCH_H_
