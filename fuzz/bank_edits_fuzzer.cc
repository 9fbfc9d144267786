// The editor's reading and changes on arbitrary bank files: the input holds
// tfquest.dat, mcquest.dat and mcchoice.001 to .003, cut at "|||" (a piece
// "-" stands for a missing file). Properties: what ReadEditableBank reads is
// what the program's own readers read in order, up to where it says reading
// stopped; a bank that reads whole takes a removal, its undo and a
// correction (for multiple choice, into another choice count), after each
// of which the program's readers read exactly the questions intended; a
// bank that does not read whole refuses every change and keeps its bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bank/bank_edits.h"
#include "bank/question_bank.h"
#include "fuzz_support.h"
#include "platform/files/file_host.h"
#include "platform/files/text_file.h"
#include "platform/io_status.h"
#include "platform/machine.h"
#include "platform/terminal/terminal.h"

namespace talno::fuzz {
namespace {

const char* const kFiles[] = {kTrueFalseQuestionFile,
                              kMultipleChoiceQuestionFile, "mcchoice.001",
                              "mcchoice.002", "mcchoice.003"};

// The real calls without the syncs, which durability needs and a search
// for wrong bytes does not.
class NoSyncHost : public FileHost {
 public:
  int Open(const std::string& path, int flags, int mode) override {
    return real_.Open(path, flags, mode);
  }
  ssize_t Read(int fd, void* buffer, size_t size) override {
    return real_.Read(fd, buffer, size);
  }
  ssize_t Write(int fd, const void* buffer, size_t size) override {
    return real_.Write(fd, buffer, size);
  }
  off_t Seek(int fd, off_t offset, int whence) override {
    return real_.Seek(fd, offset, whence);
  }
  int Truncate(int fd, off_t length) override {
    return real_.Truncate(fd, length);
  }
  int Sync(int /*fd*/) override { return 0; }
  int SyncFolder(int /*fd*/) override { return 0; }
  int Close(int fd) override { return real_.Close(fd); }
  int Stat(int fd, struct stat& info) override { return real_.Stat(fd, info); }
  int SetStatusFlags(int fd, int flags) override {
    return real_.SetStatusFlags(fd, flags);
  }
  int Lock(int fd, int operation) override { return real_.Lock(fd, operation); }

 private:
  FileHost& real_ = PosixFileHost();
};

// A terminal that is never used: the bank edits draw nothing.
class NoTerminal : public Terminal {
 public:
  uint8_t ReadKey(const ScreenModel& /*screen*/) override { return 27; }
  void Pause(int /*milliseconds*/, const ScreenModel& /*screen*/) override {}
};

// The text as the editor holds it: without the blank after the letter.
std::string Unblanked(const std::string& text) {
  return !text.empty() && text[0] == ' ' ? text.substr(1) : text;
}

// The program's readers, in code order, as editable questions; a count the
// rules refuse ends the reading there. Nullopt when a file is missing.
std::optional<std::vector<EditableQuestion>> ReadInOrder(FileHost& host,
                                                         QuestionKind kind) {
  IoStatus io;
  std::vector<EditableQuestion> questions;
  try {
    if (kind == QuestionKind::kTrueFalse) {
      TextFile bank(host, io, kTrueFalseQuestionFile);
      if (!bank.TryReset()) return std::nullopt;
      TrueFalseQuestion next;
      while (ReadNextTrueFalseQuestion(bank, next)) {
        questions.push_back({next.answer, Unblanked(next.text), {}});
      }
      return questions;
    }
    MultipleChoiceFiles bank = MultipleChoiceFiles::Bank(host, io);
    for (TextFile* file : bank.All()) {
      if (!file->TryReset()) return std::nullopt;
    }
    MultipleChoiceQuestion next;
    while (ReadNextMultipleChoiceQuestion(bank, next)) {
      EditableQuestion question{next.answer, Unblanked(next.text), {}};
      if (next.choice_count >= 3 && next.choice_count <= 5) {
        question.choices.assign(next.choices.begin(),
                                next.choices.begin() + next.choice_count);
      }
      questions.push_back(std::move(question));
    }
  } catch (const RuntimeError&) {
    (void)io.Read();
  }
  return questions;
}

std::string Bytes(const char* name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Whether the editor could hold `question` as it was read: the answer
// letter one of its own, no control character (a line feed alone is one),
// the text short enough to read back whole.
bool Typeable(QuestionKind kind, const EditableQuestion& question) {
  const bool answer =
      kind == QuestionKind::kTrueFalse
          ? question.answer == 'T' || question.answer == 'F'
          : question.answer >= 'a' &&
                question.answer <
                    static_cast<char>('a' + question.choices.size());
  const auto plain = [](const std::string& text) {
    return std::none_of(text.begin(), text.end(), [](char c) {
      return static_cast<unsigned char>(c) < ' ';
    });
  };
  return answer && question.text.size() <= 254 && plain(question.text) &&
         std::all_of(question.choices.begin(), question.choices.end(), plain);
}

// A change either is refused because the result would not read back as
// intended, or is done and the readers read `expected`.
void ExpectChange(FileHost& host, QuestionKind kind, const EditOutcome& outcome,
                  const std::vector<EditableQuestion>& expected) {
  if (!outcome.done) {
    Expect(outcome.refused == "the change would not read back as intended",
           "a change of a bank that reads whole was refused");
    return;
  }
  Expect(ReadInOrder(host, kind) == expected,
         "after a change the readers read other questions");
}

void CheckKind(Machine& machine, QuestionKind kind) {
  FileHost& host = machine.files;
  const EditableBank bank = ReadEditableBank(machine, kind);
  const auto read = ReadInOrder(host, kind);
  const std::vector<EditableQuestion> in_order =
      read.value_or(std::vector<EditableQuestion>());
  Expect(!read || (bank.questions.size() <= in_order.size() &&
                   std::equal(bank.questions.begin(), bank.questions.end(),
                              in_order.begin())),
         "the editor reads other questions than the readers");
  if (!bank.stopped.empty()) {
    std::vector<std::string> before;
    for (const char* name : kFiles) before.push_back(Bytes(name));
    const EditOutcome outcome = RemoveQuestion(machine, kind, 1);
    Expect(!outcome.done, "a bank that does not read whole was changed");
    std::vector<std::string> after;
    for (const char* name : kFiles) after.push_back(Bytes(name));
    Expect(before == after, "a refused change touched the files");
    return;
  }
  Expect(bank.questions == in_order, "a bank that reads whole reads short");
  if (bank.questions.empty()) return;
  // Remove the first question, put it back, then correct the last one.
  std::vector<EditableQuestion> expected = bank.questions;
  const EditableQuestion first = expected.front();
  expected.erase(expected.begin());
  ExpectChange(host, kind, RemoveQuestion(machine, kind, 1, &first), expected);
  if (Typeable(kind, first)) {
    expected.insert(expected.begin(), first);
    ExpectChange(host, kind, InsertQuestion(machine, kind, 1, first), expected);
  }
  if (expected.empty()) return;
  EditableQuestion last = expected.back();
  if (kind == QuestionKind::kTrueFalse) {
    last = {'F', "mended", {}};
  } else {
    last = {'c', "mended", {"x", "y", "z"}};
    if (expected.back().choices.size() == 3)
      last.choices = {"v", "w", "x", "y", "z"};
  }
  expected.back() = last;
  ExpectChange(
      host, kind,
      ReplaceQuestion(machine, kind, static_cast<int>(expected.size()), last),
      expected);
}

}  // namespace
}  // namespace talno::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace talno;
  using namespace talno::fuzz;
  EnterWorkFolder();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  for (size_t i = 0; i < std::size(kFiles); ++i) {
    const std::string_view piece = Piece(input, "|||", i);
    if (piece == "-") {
      RemoveFile(kFiles[i]);
    } else {
      WriteFile(kFiles[i], piece);
    }
  }
  static NoSyncHost host;
  static NoTerminal terminal;
  Machine machine(terminal, nullptr, 0, host);
  CheckKind(machine, QuestionKind::kTrueFalse);
  CheckKind(machine, QuestionKind::kMultipleChoice);
  return 0;
}
