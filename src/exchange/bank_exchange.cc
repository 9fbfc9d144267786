#include "exchange/bank_exchange.h"

#include <fcntl.h>
#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>
#include <utility>

#include "bank/question_bank.h"
#include "platform/files/text_file.h"

namespace talno {
namespace {

// A question read from the bank with its code; the bank keeps a blank
// between the answer letter and the text as typed, which is dropped.
ExchangeQuestion FromBank(QuestionKind kind, char answer, std::string_view text,
                          int code) {
  ExchangeQuestion out;
  out.kind = kind;
  out.answer = answer;
  if (text.starts_with(' ')) text.remove_prefix(1);
  out.text = std::string(text);
  out.code = code;
  return out;
}

void ReadTrueFalse(FileHost& host, IoStatus& io, BankContents& contents) {
  TextFile bank(host, io, kTrueFalseQuestionFile);
  if (!bank.TryReset()) return;
  contents.found = true;
  TrueFalseQuestion question;
  for (int code = 1; ReadNextTrueFalseQuestion(bank, question); ++code) {
    contents.questions.push_back(FromBank(
        QuestionKind::kTrueFalse, question.answer, question.text, code));
  }
  bank.Close();
}

void ReadMultipleChoice(FileHost& host, IoStatus& io, BankContents& contents) {
  MultipleChoiceFiles bank = MultipleChoiceFiles::Bank(host, io);
  if (!bank.questions.TryReset()) return;
  contents.found = true;
  for (TextFile& choices : bank.choices) choices.Reset();
  // As a lookup does: another program starting the bank over waits until
  // the whole bank is read, and a save is seen whole or not at all.
  bank.questions.Lock(/*exclusive=*/false);
  MultipleChoiceQuestion question;
  for (int code = 1; ReadNextMultipleChoiceQuestion(bank, question); ++code) {
    ExchangeQuestion out = FromBank(QuestionKind::kMultipleChoice,
                                    question.answer, question.text, code);
    if (question.choice_count >= 3 && question.choice_count <= 5) {
      out.choices.assign(question.choices.begin(),
                         question.choices.begin() + question.choice_count);
    }
    contents.questions.push_back(std::move(out));
  }
  bank.questions.Unlock();
  for (TextFile* file : bank.All()) file->Close();
}

// The codes that questions get as they are saved: a question's code is the
// number of lines up to the end of its line (a line ends with its CR). A
// save normally adds its line right after the one before; when another
// program saved in between, the lines up to the new line's end are counted
// again, so the code told is the one the question really has.
class CodeCounter {
 public:
  CodeCounter(FileHost& host, IoStatus& io, std::string name)
      : host_(host), io_(io), name_(std::move(name)) {}

  void Start(off_t length) {
    length_ = length;
    count_ = CountLineEnds(length);
  }
  int After(off_t end, size_t line_bytes) {
    count_ = end == length_ + static_cast<off_t>(line_bytes)
                 ? count_ + 1
                 : CountLineEnds(end);
    length_ = end;
    return count_;
  }

 private:
  int CountLineEnds(off_t length) {
    const int fd = host_.Open(name_, O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0) Fail(-fd);
    int count = 0;
    char buffer[64 * 1024];
    for (off_t left = length; left > 0;) {
      const ssize_t got =
          host_.Read(fd, buffer,
                     static_cast<size_t>(std::min<off_t>(left, sizeof buffer)));
      if (got < 0) {
        host_.Close(fd);
        Fail(static_cast<int>(-got));
      }
      if (got == 0) break;
      count += static_cast<int>(std::count(buffer, buffer + got, '\r'));
      left -= got;
    }
    host_.Close(fd);
    return count;
  }
  void Fail(int error) {
    io_.Fail(CodeForErrno(error, false));
    Check(io_);
  }

  FileHost& host_;
  IoStatus& io_;
  std::string name_;
  off_t length_ = 0;
  int count_ = 0;
};

void Fail(IoStatus& io, int error) {
  io.Fail(CodeForErrno(error, true));
  Check(io);
}

// Opens a bank for adding as the entry screens' "N" does, and starts
// counting its codes. A bank that was never created is made without
// emptying anything: its missing files are created (one that another
// program made meanwhile is left as it is), and opening it for adding then
// drops the choice lines that no question line calls for. So two imports
// that find no bank at the same moment never empty each other's questions.
void OpenForAdding(FileHost& host, IoStatus& io,
                   const std::vector<TextFile*>& files, CodeCounter& codes) {
  if (!OpenBankForAdding(files)) {
    bool made = false;
    for (const TextFile* file : files) {
      const int fd =
          host.Open(file->name(),
                    O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NONBLOCK, 0666);
      if (fd == -EEXIST) continue;
      if (fd < 0) Fail(io, -fd);
      made = true;
      if (const int closed = host.Close(fd); closed < 0) Fail(io, -closed);
    }
    if (made) {  // the new names must outlast a power cut too
      const int folder = host.Open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
      if (folder < 0) Fail(io, -folder);
      const int synced = host.SyncFolder(folder);
      host.Close(folder);
      if (synced < 0) Fail(io, -synced);
    }
    if (!OpenBankForAdding(files)) Fail(io, ENOENT);  // removed meanwhile
  }
  codes.Start(files.front()->WrittenLength());
}

}  // namespace

BankContents ReadBank(FileHost& host, IoStatus& io, ExchangeKinds kinds) {
  BankContents contents;
  if (kinds.true_false) ReadTrueFalse(host, io, contents);
  if (kinds.multiple_choice) ReadMultipleChoice(host, io, contents);
  return contents;
}

void AddToBank(FileHost& host, IoStatus& io,
               const std::vector<ExchangeQuestion>& questions,
               AddedCodes& added) {
  bool any_true_false = false;
  bool any_multiple_choice = false;
  for (const ExchangeQuestion& question : questions) {
    (question.kind == QuestionKind::kTrueFalse ? any_true_false
                                               : any_multiple_choice) = true;
  }
  TextFile true_false(host, io, kTrueFalseQuestionFile);
  MultipleChoiceFiles multiple_choice = MultipleChoiceFiles::Bank(host, io);
  CodeCounter true_false_codes(host, io, kTrueFalseQuestionFile);
  CodeCounter multiple_choice_codes(host, io, kMultipleChoiceQuestionFile);
  if (any_true_false) OpenForAdding(host, io, {&true_false}, true_false_codes);
  if (any_multiple_choice) {
    OpenForAdding(host, io, multiple_choice.All(), multiple_choice_codes);
  }
  for (const ExchangeQuestion& question : questions) {
    if (question.kind == QuestionKind::kTrueFalse) {
      const TrueFalseQuestion record{question.answer, " " + question.text};
      const off_t end = SaveTrueFalseQuestion(record, true_false);
      // The answer letter, the text, CR LF.
      added.true_false.push_back(
          true_false_codes.After(end, 1 + record.text.size() + 2));
    } else {
      MultipleChoiceQuestion record;
      record.choice_count = static_cast<int16_t>(question.choices.size());
      record.answer = question.answer;
      record.text = " " + question.text;
      for (size_t i = 0; i < question.choices.size(); ++i) {
        record.choices[i] = question.choices[i];
      }
      const off_t end = SaveMultipleChoiceQuestion(record, multiple_choice);
      // The count digit, a blank, the answer letter, the text, CR LF.
      added.multiple_choice.push_back(
          multiple_choice_codes.After(end, 3 + record.text.size() + 2));
    }
  }
  if (any_true_false) true_false.Close();
  if (any_multiple_choice) {
    for (TextFile* file : multiple_choice.All()) file->Close();
  }
}

}  // namespace talno
