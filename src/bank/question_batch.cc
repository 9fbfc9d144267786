#include "bank/question_batch.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/end_request.h"
#include "platform/files/rollback_journal.h"

namespace talno {
namespace {

constexpr size_t kStageBuffer = size_t{64} * 1024;

void Fail(IoStatus& io, int error, bool writing) {
  io.Fail(CodeForErrno(error, writing));
  Check(io);
}

// Refusals of a link as such, with nothing named: the name is taken, or
// the file cannot be linked there (no /proc, another file system, a file
// system or a folder without such links).
bool LinkRefused(int error) {
  return error == EEXIST || error == ENOENT || error == EXDEV ||
         error == EPERM || error == EACCES || error == EMLINK ||
         error == EOPNOTSUPP;
}

}  // namespace

StagedLines::~StagedLines() {
  if (fd_ >= 0) host_.Close(fd_);
}

void StagedLines::Fail(int error) { talno::Fail(io_, error, true); }

// An unlinked file from the start, so that nothing is left behind however
// the program ends; a named file removed at once where O_TMPFILE is not to
// be had. Made with the mode a new bank file gets, for LinkAs.
void StagedLines::Open() {
  const char* tmp = std::getenv("TMPDIR");
  const std::string folders[] = {".",
                                 tmp != nullptr && *tmp != 0 ? tmp : "/tmp"};
  int fd = -1;
  for (const std::string& folder : folders) {
    fd = host_.Open(folder, O_RDWR | O_TMPFILE | O_CLOEXEC, 0666);
    if (fd >= 0) {
      in_bank_folder_ = folder == folders[0];
      break;
    }
  }
  if (fd < 0) {
    std::string name = folders[1] + "/talno-import-XXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) Fail(errno);
    if (::unlink(name.c_str()) != 0) {
      const int error = errno;
      ::close(fd);
      Fail(error);
    }
  }
  fd_ = fd;
}

void StagedLines::WriteOut(const char* bytes, size_t size) {
  if (fd_ < 0) Open();
  size_t done = 0;
  while (done < size) {
    const ssize_t written = host_.Write(fd_, bytes + done, size - done);
    if (written <= 0) Fail(written < 0 ? static_cast<int>(-written) : ENOSPC);
    done += static_cast<size_t>(written);
  }
  spilled_ += static_cast<off_t>(size);
}

void StagedLines::Spill() {
  WriteOut(buffer_.data(), used_);
  used_ = 0;
}

void StagedLines::Add(std::initializer_list<std::string_view> parts) {
  size_t size = 2;
  for (const std::string_view part : parts) size += part.size();
  if (used_ + size > buffer_.size()) {
    if (used_ > 0) Spill();
    if (buffer_.size() < std::max(size, kStageBuffer)) {
      buffer_.resize(std::max(size, kStageBuffer));
    }
  }
  char* at = buffer_.data() + used_;
  for (const std::string_view part : parts) {
    std::memcpy(at, part.data(), part.size());
    at += part.size();
  }
  at[0] = '\r';
  at[1] = '\n';
  used_ += size;
  ++lines_;
}

void StagedLines::AddMade(std::string_view bytes, int64_t lines) {
  if (used_ + bytes.size() > buffer_.size()) {
    if (used_ > 0) Spill();
    if (bytes.size() >= kStageBuffer) {
      WriteOut(bytes.data(), bytes.size());
      lines_ += lines;
      return;
    }
    if (buffer_.size() < kStageBuffer) buffer_.resize(kStageBuffer);
  }
  if (!bytes.empty())
    std::memcpy(buffer_.data() + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
  lines_ += lines;
}

void MadeLines::Add(std::initializer_list<std::string_view> parts) {
  for (const std::string_view part : parts) bytes_.append(part);
  bytes_.append("\r\n");
  ++lines_;
}

void MadeBatch::Clear() {
  true_false.Clear();
  multiple_choice.Clear();
  for (MadeLines& lines : choices_by_count) lines.Clear();
}

void StagedLines::CopyTo(TextFile& file) {
  if (fd_ >= 0) {
    Spill();
    if (file.AppendCopy(fd_, spilled_)) {
      file.Flush();
      return;
    }
    const off_t start = host_.Seek(fd_, 0, SEEK_SET);
    if (start < 0) Fail(static_cast<int>(-start));
    buffer_.resize(kStageBuffer);
    while (true) {
      const ssize_t got = host_.Read(fd_, buffer_.data(), buffer_.size());
      if (got < 0) talno::Fail(io_, static_cast<int>(-got), false);
      if (got == 0) break;
      file.Write(std::string_view(buffer_.data(), static_cast<size_t>(got)));
    }
  } else {
    file.Write(std::string_view(buffer_.data(), used_));
  }
  used_ = 0;
  file.Flush();
}

bool StagedLines::LinkAs(const std::string& name) {
  if (fd_ < 0 || !in_bank_folder_) return false;
  Spill();
  // Durable before it has a name: a name never outlasts a crash without
  // the lines.
  if (const int synced = host_.Sync(fd_); synced < 0) Fail(-synced);
  const int linked = host_.Link(fd_, name);
  if (linked < 0 && LinkRefused(-linked)) return false;
  if (linked < 0) Fail(-linked);
  return true;
}

QuestionBatch::QuestionBatch(FileHost& host, IoStatus& io)
    : host_(host),
      io_(io),
      true_false_(host, io),
      multiple_choice_(host, io),
      choices_{StagedLines(host, io), StagedLines(host, io),
               StagedLines(host, io)} {}

void QuestionBatch::Add(const TrueFalseQuestion& question) {
  true_false_.Add({std::string_view(&question.answer, 1), question.text});
}

void QuestionBatch::Add(const MultipleChoiceQuestion& question) {
  const int count = question.choice_count;
  const std::string head = std::to_string(count) + " " + question.answer;
  multiple_choice_.Add({head, question.text});
  if (count >= 3 && count <= 5) {
    for (int i = 0; i < count; ++i)
      choices_[count - 3].Add(question.choices[i]);
  }
}

void QuestionBatch::AddTrueFalse(char answer, std::string_view text) {
  AddTrueFalseLines(answer, text, true_false_);
}

void QuestionBatch::AddMultipleChoice(char answer, std::string_view text,
                                      std::span<const std::string> choices) {
  AddMultipleChoiceLines(answer, text, choices, multiple_choice_,
                         std::span<StagedLines, 3>(choices_));
}

void QuestionBatch::AddMade(const MadeBatch& made) {
  true_false_.AddMade(made.true_false.bytes(), made.true_false.lines());
  multiple_choice_.AddMade(made.multiple_choice.bytes(),
                           made.multiple_choice.lines());
  for (size_t i = 0; i < choices_.size(); ++i) {
    choices_[i].AddMade(made.choices_by_count[i].bytes(),
                        made.choices_by_count[i].lines());
  }
}

int64_t QuestionBatch::Count(QuestionKind kind) const {
  return kind == QuestionKind::kTrueFalse ? true_false_.lines()
                                          : multiple_choice_.lines();
}

// Every choice file is copied before any is synced, so that the device
// writes one while the next is copied; all are durable before the first
// question line is written, as for a save.
void QuestionBatch::AppendDurably(const std::vector<TextFile*>& files,
                                  StagedLines& question_lines) {
  for (size_t i = 1; i < files.size(); ++i) {
    if (choices_[i - 1].lines() > 0) choices_[i - 1].CopyTo(*files[i]);
  }
  for (size_t i = 1; i < files.size(); ++i) {
    if (choices_[i - 1].lines() > 0) files[i]->Sync();
  }
  question_lines.CopyTo(*files.front());
  files.front()->Sync();
}

// Not where a journal is left, which the lock's taking rolls back first,
// and not for multiple choice: its choice files must be there before its
// question file, and choice files without a question file are debris that
// another program may cut back.
bool QuestionBatch::LinkedAsNewBank(StagedLines& lines, const TextFile& file) {
  if (JournalExists(host_, io_, JournalPathFor(file.name()))) return false;
  return lines.LinkAs(file.name());
}

void QuestionBatch::Commit(QuestionKind kind, CodeRange& codes) {
  codes = CodeRange{};
  const int64_t count = Count(kind);
  if (count == 0) return;
  const bool true_false = kind == QuestionKind::kTrueFalse;
  TextFile true_false_file(host_, io_, kTrueFalseQuestionFile);
  MultipleChoiceFiles multiple_choice = MultipleChoiceFiles::Bank(host_, io_);
  const std::vector<TextFile*> files =
      true_false ? std::vector<TextFile*>{&true_false_file}
                 : multiple_choice.All();
  TextFile& questions = *files.front();
  StagedLines& question_lines = true_false ? true_false_ : multiple_choice_;

  HonourEndRequest();
  int64_t lines = 0;
  std::optional<FileLock> lock = OpenBankLockedForAdding(files, lines);
  if (!lock && true_false && LinkedAsNewBank(question_lines, questions)) {
    // In the bank from the link on: told even if the folder sync fails.
    codes = CodeRange{1, count};
    SyncFolderOf(host_, io_, questions.name());
    return;
  }
  if (!lock) {
    // The journal's folder sync below makes the new names durable with it.
    CreateMissingBankFiles(files, /*sync_folder=*/false);
    lock = OpenBankLockedForAdding(files, lines);
    if (!lock) Fail(io_, ENOENT, false);
  }

  const off_t question_length = questions.WrittenLength();
  std::vector<off_t> choice_lengths;
  for (size_t i = 1; i < files.size(); ++i) {
    choice_lengths.push_back(files[i]->WrittenLength());
  }
  try {
    std::vector<GrowingFile> growing;
    for (size_t i = 0; i < files.size(); ++i) {
      const off_t length = i == 0 ? question_length : choice_lengths[i - 1];
      if (length >= 0) growing.push_back({files[i]->name(), length});
    }
    const std::string journal = JournalPathFor(questions.name());
    BeginGrowthJournal(host_, io_, journal, growing);
    AppendDurably(files, question_lines);
    EndJournal(host_, io_, journal);
    // Under the lock, the lines before the new ones gave the first code.
    codes = CodeRange{lines + 1, count};
  } catch (...) {
    // As a save: the choices go only once the question lines are gone. The
    // journal, if it is still there, cuts them back to the same lengths.
    const bool lines_gone =
        question_length >= 0 && questions.CutBack(question_length);
    for (size_t i = 1; lines_gone && i < files.size(); ++i) {
      if (choice_lengths[i - 1] >= 0) files[i]->CutBack(choice_lengths[i - 1]);
    }
    throw;
  }
  lock->Release();
  for (TextFile* file : files) file->Close();
}

}  // namespace talno
