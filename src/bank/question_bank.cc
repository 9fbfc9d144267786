// The bank file rules. A question is its line; its code is the line number,
// so finding question N reads the N lines before it, and for multiple choice
// the choice groups of those lines, in step, from the start every time.
#include "bank/question_bank.h"

#include <fcntl.h>
#include <sys/types.h>

#include <array>
#include <cerrno>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/file_lock.h"
#include "platform/files/rollback_journal.h"

namespace talno {
namespace {

bool IsChoiceCount(int count) { return count >= 3 && count <= 5; }

// The count of a question line held whole, when it has the plain form:
// digits in range, then one character up to a blank and the answer letter
// before the line end. Taken so, the line reads as the plain reads take it
// (ReadInt stops at that character, the next ReadChar takes it); any other
// line is left to those reads. The number of digits, or 0.
size_t PlainCount(std::string_view line, int16_t& count) {
  size_t digits = 0;
  int32_t value = 0;
  while (digits < line.size() && digits < 5 && line[digits] >= '0' &&
         line[digits] <= '9') {
    value = value * 10 + (line[digits] - '0');
    ++digits;
  }
  if (digits == 0 || value > 32767 || digits + 2 > line.size() ||
      static_cast<unsigned char>(line[digits]) > ' ') {
    return 0;
  }
  count = static_cast<int16_t>(value);
  return digits;
}

// A text's bytes stay where they are read when the line is held whole in
// the read buffer (a view of the buffer, valid until the file is read
// again); otherwise they are read into the record's own string, the view
// one of that string. Copying a view into its record is then needed only
// when it is not already there.
void Keep(std::string_view view, std::string& into) {
  if (view.data() != into.data()) into.assign(view);
}

// One line of tfquest.dat: the answer letter, then the text with the blank
// in front of it.
TrueFalseView ViewTrueFalseLine(TextFile& bank, TrueFalseQuestion& held) {
  if (const auto line = bank.HeldLine(); line && !line->empty()) {
    bank.PassHeldLine();
    return {line->front(), line->substr(1, TextFile::kMaxField)};
  }
  held.answer = static_cast<char>(bank.ReadChar());
  bank.ReadRestOfLine(held.text);
  bank.SkipLine();
  return {held.answer, held.text};
}

void ReadTrueFalseLine(TextFile& bank, TrueFalseQuestion& question) {
  const TrueFalseView view = ViewTrueFalseLine(bank, question);
  question.answer = view.answer;
  Keep(view.text, question.text);
}

// One line of mcquest.dat: the count, a blank, the answer letter, then the
// text with the blank in front of it. A count that is not a number ends the
// program (the read is checked). The choices are left to ViewChoices.
void ViewMultipleChoiceLine(TextFile& bank, MultipleChoiceQuestion& held,
                            MultipleChoiceView& view) {
  if (const auto line = bank.HeldLine()) {
    if (const size_t digits = PlainCount(*line, view.choice_count)) {
      view.answer = (*line)[digits + 1];
      view.text = line->substr(digits + 2, TextFile::kMaxField);
      bank.PassHeldLine();
      return;
    }
  }
  view.choice_count = bank.ReadInt();
  bank.ReadChar();
  view.answer = static_cast<char>(bank.ReadChar());
  bank.ReadRestOfLine(held.text);
  bank.SkipLine();
  view.text = held.text;
}

void ReadMultipleChoiceLine(TextFile& bank, MultipleChoiceQuestion& question) {
  MultipleChoiceView view;
  ViewMultipleChoiceLine(bank, question, view);
  question.choice_count = view.choice_count;
  question.answer = view.answer;
  Keep(view.text, question.text);
}

// The next `count` lines of a choice file are the question's choices. A
// line not held whole is read the plain way, which may refill the buffer:
// the choices viewed in it before are kept in `held` first.
void ViewChoices(TextFile& choices, int count, MultipleChoiceQuestion& held,
                 MultipleChoiceView& view) {
  for (int i = 0; i < count; ++i) {
    if (const auto line = choices.HeldLine()) {
      view.choices[i] = line->substr(0, TextFile::kMaxField);
      choices.PassHeldLine();
      continue;
    }
    for (int k = 0; k < i; ++k) {
      Keep(view.choices[k], held.choices[k]);
      view.choices[k] = held.choices[k];
    }
    choices.ReadRestOfLine(held.choices[i]);
    choices.SkipLine();
    view.choices[i] = held.choices[i];
  }
}

void ReadChoices(TextFile& choices, MultipleChoiceQuestion& question) {
  MultipleChoiceView view;
  ViewChoices(choices, question.choice_count, question, view);
  for (int i = 0; i < question.choice_count; ++i) {
    Keep(view.choices[i], question.choices[i]);
  }
}

// One save: the choice group (if any) is written and synced first, then
// the question line in one write, then synced; all under the lock on the
// question file, with the lengths before it noted for a cut-back.
off_t AppendSave(TextFile& questions, const std::string& line,
                 TextFile* choices, std::span<const std::string> group) {
  FileLock lock(questions, FileLock::Mode::kExclusive);
  const off_t question_length = questions.WrittenLength();
  const off_t choice_length =
      choices != nullptr ? choices->WrittenLength() : -1;
  try {
    if (choices != nullptr) {
      for (const std::string& choice : group) choices->WriteLn(choice);
      choices->Sync();
    }
    questions.WriteLn(line);
    questions.Sync();
  } catch (...) {
    // The choices go only once the line that calls for them is gone; left
    // behind, they are debris that no lookup reaches.
    const bool line_gone =
        question_length >= 0 && questions.CutBack(question_length);
    if (line_gone && choice_length >= 0) choices->CutBack(choice_length);
    throw;
  }
  // Still under the lock: where this question's line ends.
  const off_t end = questions.WrittenLength();
  lock.Release();
  return end;
}

// Passes one line of mcquest.dat as a lookup passes the lines before the
// one it wants: the count, the blank, the answer letter, the rest of the
// line. False when the count is not a number.
bool PassQuestionLine(TextFile& questions, int16_t& count) {
  if (!questions.TryReadInt(count)) return false;
  questions.ReadChar();
  questions.ReadChar();
  questions.SkipLine();
  return true;
}

// The choice lines that the question lines of mcquest.dat call for, per
// choice file, passing the lines as a lookup passes them. Empty when a
// count cannot be read as a number: no lookup gets past that line, so what
// the lines after it call for is unknown.
std::optional<std::array<int64_t, 3>> ChoiceLinesCalledFor(
    const TextFile& questions) {
  TextFile reader(questions.host(), questions.io(), questions.name());
  reader.Reset();
  std::array<int64_t, 3> lines{};
  while (!reader.Eof()) {
    int16_t count = 0;
    if (!PassQuestionLine(reader, count)) return std::nullopt;
    if (IsChoiceCount(count)) lines[count - 3] += count;
  }
  reader.Close();
  return lines;
}

// A lookup by code in files opened at their start. The question lines
// before the one wanted are passed first, the choice lines they call for
// are noted per choice file, and each choice file is then passed in one go:
// what reading the groups in step would read, in fewer passes.
bool LookUpMultipleChoice(MultipleChoiceFiles& bank, int16_t code,
                          MultipleChoiceQuestion& question) {
  std::array<int64_t, 3> choice_lines{};
  for (int line = 1; line < code; ++line) {
    int16_t count = 0;
    if (const auto held = bank.questions.HeldLine();
        held && PlainCount(*held, count) > 0) {
      bank.questions.PassHeldLine();
    } else {
      if (bank.questions.Eof()) return false;
      if (!PassQuestionLine(bank.questions, count)) {
        bank.questions.io().Fail(kInvalidNumericFormat);
        Check(bank.questions.io());
      }
    }
    if (IsChoiceCount(count)) choice_lines[count - 3] += count;
  }
  if (code <= 0 || bank.questions.Eof()) return false;
  for (int file = 0; file < 3; ++file) {
    bank.choices[file].SkipLines(choice_lines[file]);
  }
  ReadMultipleChoiceLine(bank.questions, question);
  // The next group in the choice file for this count is this question's.
  if (IsChoiceCount(question.choice_count)) {
    ReadChoices(bank.ChoicesFor(question.choice_count), question);
  }
  return true;
}

}  // namespace

MultipleChoiceFiles MultipleChoiceFiles::Bank(Machine& machine) {
  return Bank(machine.files, machine.io);
}

MultipleChoiceFiles MultipleChoiceFiles::Bank(FileHost& host, IoStatus& io) {
  return MultipleChoiceFiles{
      TextFile(host, io, kMultipleChoiceQuestionFile),
      {TextFile(host, io, "mcchoice.001"), TextFile(host, io, "mcchoice.002"),
       TextFile(host, io, "mcchoice.003")}};
}

MultipleChoiceFiles MultipleChoiceFiles::Scratch(Machine& machine) {
  return MultipleChoiceFiles{
      TextFile(machine, kMultipleChoiceScratchFile),
      {TextFile(machine, "mctemc1.dat"), TextFile(machine, "mctemc2.dat"),
       TextFile(machine, "mctemc3.dat")}};
}

std::vector<TextFile*> MultipleChoiceFiles::All() {
  std::vector<TextFile*> all = {&questions};
  for (TextFile& file : choices) all.push_back(&file);
  return all;
}

bool OpenBankForAdding(const std::vector<TextFile*>& files) {
  int64_t lines = 0;
  std::optional<FileLock> lock = OpenBankLockedForAdding(files, lines);
  if (!lock) return false;
  lock->Release();
  return true;
}

std::optional<FileLock> OpenBankLockedForAdding(
    const std::vector<TextFile*>& files, int64_t& lines) {
  TextFile& questions = *files.front();
  std::optional<FileLock> lock =
      FileLock::TryTake(questions, FileLock::Mode::kExclusive);
  if (!lock || !questions.TryAppend()) return std::nullopt;
  for (size_t i = 1; i < files.size(); ++i) files[i]->Append();
  bool hidden_tail = false;
  lines = questions.CountLineEnds(hidden_tail);
  // The new lines are numbered as the file's lines. Append has cut a
  // character 26 within the last 128 bytes; one left is a hand edit's, and
  // what the lines past it (where no reader goes) call for is unknown: the
  // choice files are then kept whole.
  if (files.size() == 4 && !hidden_tail) {
    if (const auto called_for = ChoiceLinesCalledFor(questions)) {
      for (size_t i = 1; i < files.size(); ++i) {
        files[i]->KeepLines((*called_for)[i - 1]);
      }
    }
  }
  // A bank file whose last line another editor left without its line end
  // would have the next question glued onto that line (and, for choices,
  // groups shifted against their questions): end that line first.
  for (TextFile* file : files) {
    if (file->EndOpenLine() && file == &questions) ++lines;
  }
  return lock;
}

bool CreateMissingBankFiles(const std::vector<TextFile*>& files,
                            bool sync_folder) {
  FileHost& host = files.front()->host();
  IoStatus& io = files.front()->io();
  bool made = false;
  for (size_t k = files.size(); k-- > 0;) {
    const int fd = host.Open(files[k]->name(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK, 0666);
    if (fd == -EEXIST) continue;
    if (fd < 0) io.Fail(CodeForErrno(-fd, true));
    Check(io);
    made = true;
    if (const int closed = host.Close(fd); closed < 0) {
      io.Fail(CodeForErrno(-closed, true));
    }
    Check(io);
  }
  // The new names must outlast a power cut too.
  if (made && sync_folder) SyncFolderOf(host, io, files.front()->name());
  return made;
}

void CreateBank(const std::vector<TextFile*>& files) {
  CreateMissingBankFiles(files);
  FileLock lock(*files.front(), FileLock::Mode::kExclusive);
  for (TextFile* file : files) file->CreateDurable();
  lock.Release();
}

off_t SaveTrueFalseQuestion(const TrueFalseQuestion& question, TextFile& bank) {
  return AppendSave(bank, question.answer + question.text, nullptr, {});
}

off_t SaveMultipleChoiceQuestion(const MultipleChoiceQuestion& question,
                                 MultipleChoiceFiles& bank) {
  const int count = question.choice_count;
  const std::string line =
      std::to_string(count) + " " + question.answer + question.text;
  if (!IsChoiceCount(count)) {
    return AppendSave(bank.questions, line, nullptr, {});
  }
  return AppendSave(
      bank.questions, line, &bank.ChoicesFor(count),
      std::span<const std::string>(question.choices.data(), count));
}

// The scratch files were written by the entry screen in the bank's own
// layout, so reading them back with the bank's line rules gives the record.
void SaveTrueFalseQuestion(TextFile& scratch, TextFile& bank) {
  scratch.Reset();  // ends the writing of it: the whole line is there
  TrueFalseQuestion question;
  ReadTrueFalseLine(scratch, question);
  SaveTrueFalseQuestion(question, bank);
}

void SaveMultipleChoiceQuestion(int choice_count, MultipleChoiceFiles& scratch,
                                MultipleChoiceFiles& bank) {
  scratch.questions.Reset();
  for (TextFile& choices : scratch.choices) choices.Reset();
  MultipleChoiceQuestion question;
  ReadMultipleChoiceLine(scratch.questions, question);
  question.choice_count = static_cast<int16_t>(choice_count);
  if (IsChoiceCount(choice_count)) {
    ReadChoices(scratch.ChoicesFor(choice_count), question);
  }
  SaveMultipleChoiceQuestion(question, bank);
}

// The lines before question N are passed over with the same reads, only
// without keeping their texts: the answer letter (whatever character comes,
// a CR too), then a skip to the next line end (TextFile::PassLines). Under
// the shared lock, as a multiple-choice lookup: an edit rewriting the file in
// place is never seen half done, and one that a crash cut short is rolled
// back first.
bool FindTrueFalseQuestion(TextFile& bank, int16_t code,
                           TrueFalseQuestion& question) {
  question = TrueFalseQuestion{};
  FileLock lock(bank, FileLock::Mode::kShared);
  const int64_t before = code - 1;
  bool found = code > 0 && (before == 0 || bank.PassLines(before) >= before);
  found = found && !bank.Eof();
  if (found) ReadTrueFalseLine(bank, question);
  lock.Release();
  return found;
}

bool FindMultipleChoiceQuestion(MultipleChoiceFiles& bank, int16_t code,
                                MultipleChoiceQuestion& question) {
  question = MultipleChoiceQuestion{};
  FileLock lock(bank.questions, FileLock::Mode::kShared);
  const bool found = LookUpMultipleChoice(bank, code, question);
  lock.Release();
  return found;
}

bool ReadTrueFalseQuestion(TextFile& bank, int16_t code,
                           TrueFalseQuestion& question) {
  bank.Reset();
  return FindTrueFalseQuestion(bank, code, question);
}

// The lock comes first, so that a rewrite cut short is rolled back before
// anything is read; the lookup joins it.
bool ReadMultipleChoiceQuestion(MultipleChoiceFiles& bank, int16_t code,
                                MultipleChoiceQuestion& question) {
  FileLock lock(bank.questions, FileLock::Mode::kShared);
  bank.questions.Reset();
  for (TextFile& choices : bank.choices) choices.Reset();
  const bool found = FindMultipleChoiceQuestion(bank, code, question);
  lock.Release();
  return found;
}

bool ReadNextTrueFalseQuestion(TextFile& bank, TrueFalseQuestion& question) {
  if (bank.Eof()) return false;
  ReadTrueFalseLine(bank, question);
  return true;
}

bool ReadNextMultipleChoiceQuestion(TextFile& bank,
                                    MultipleChoiceQuestion& question) {
  if (bank.Eof()) return false;
  // Emptied, not replaced: their room serves the next question.
  for (std::string& choice : question.choices) choice.clear();
  ReadMultipleChoiceLine(bank, question);
  return true;
}

bool ReadNextMultipleChoiceQuestion(MultipleChoiceFiles& bank,
                                    MultipleChoiceQuestion& question) {
  if (!ReadNextMultipleChoiceQuestion(bank.questions, question)) return false;
  if (IsChoiceCount(question.choice_count)) {
    ReadChoices(bank.ChoicesFor(question.choice_count), question);
  }
  return true;
}

bool ViewNextTrueFalseQuestion(TextFile& bank, TrueFalseQuestion& held,
                               TrueFalseView& view) {
  if (bank.Eof()) return false;
  view = ViewTrueFalseLine(bank, held);
  return true;
}

bool ViewNextMultipleChoiceQuestion(MultipleChoiceFiles& bank,
                                    MultipleChoiceQuestion& held,
                                    MultipleChoiceView& view) {
  if (bank.questions.Eof()) return false;
  view.choices = {};
  ViewMultipleChoiceLine(bank.questions, held, view);
  if (IsChoiceCount(view.choice_count)) {
    ViewChoices(bank.ChoicesFor(view.choice_count), view.choice_count, held,
                view);
  }
  return true;
}

}  // namespace talno
