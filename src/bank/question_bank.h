// The question bank: the records read back from it, the files that hold it,
// and the rules that append a question and find one by its code.
#ifndef TALNO_BANK_QUESTION_BANK_H_
#define TALNO_BANK_QUESTION_BANK_H_

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/file_host.h"
#include "platform/files/file_lock.h"
#include "platform/files/text_file.h"
#include "platform/io_status.h"
#include "platform/machine.h"

namespace talno {

inline constexpr char kTrueFalseQuestionFile[] = "tfquest.dat";
inline constexpr char kTrueFalseScratchFile[] = "tftem.dat";
inline constexpr char kMultipleChoiceQuestionFile[] = "mcquest.dat";
inline constexpr char kMultipleChoiceScratchFile[] = "mctem.dat";

struct TrueFalseQuestion {
  char answer = 0;   // 'T' or 'F'
  std::string text;  // keeps the blank after the answer letter
};

struct MultipleChoiceQuestion {
  int16_t choice_count = 0;  // 3, 4 or 5
  char answer = 0;           // 'a' to 'e'
  std::string text;          // keeps the blank after the answer letter
  std::array<std::string, 5> choices;  // a to e; the first choice_count used
};

// mcquest.dat and the choice files mcchoice.001 (3 choices), .002 (4) and
// .003 (5), or their scratch twins mctem.dat and mctemc1.dat to mctemc3.dat.
struct MultipleChoiceFiles {
  static MultipleChoiceFiles Bank(Machine& machine);
  static MultipleChoiceFiles Bank(FileHost& host, IoStatus& io);
  static MultipleChoiceFiles Scratch(Machine& machine);
  // The choice file for a count of 3, 4 or 5.
  TextFile& ChoicesFor(int choice_count) { return choices[choice_count - 3]; }
  // All four, the question file first, in the order they are created,
  // opened and closed.
  std::vector<TextFile*> All();

  TextFile questions;
  std::array<TextFile, 3> choices;
};

// The question line is a save's commit record: the choices of a question
// are written and made durable before its line, and starting a bank over
// empties the question file before the choice files. So a crash, a kill or
// a double fault can leave nothing worse than choice lines beyond what the
// question lines call for (or part of one), which no lookup ever reaches
// and the next opening for adding removes.
//
// Opening a bank of one kind for adding (the files as All() lists them, the
// question file first). False when the question file does not exist: the
// bank was never created, and the caller creates it with CreateBank. Any
// other failure is checked. Under the lock on the question file, the choice
// lines beyond what the question lines call for are removed (a choice file
// with fewer lines than they need is left as it is, and so are all of them
// when a character 26 hides lines of the question file), and a last line that
// another editor left without its line end is ended, so that new questions
// start lines of their own.
bool OpenBankForAdding(const std::vector<TextFile*>& files);
// The same, with the lock on the question file handed to the caller (empty
// when the question file does not exist), and the number of lines the
// question file holds then in `lines` (its line ends: the code the next
// line gets). The lock's taking rolls back a batch a kill cut short
// (question_batch.h).
std::optional<FileLock> OpenBankLockedForAdding(
    const std::vector<TextFile*>& files, int64_t& lines);
// Makes the files of a bank that do not exist yet, empty, and leaves those
// that do as they are: the choice files first and the question file last,
// so that another program that finds the question file finds the whole
// bank. The new names are made durable (the folder synced), unless
// `sync_folder` is false: for a caller that syncs the folder itself before
// anything goes into them. True when a file was made. Checked.
bool CreateMissingBankFiles(const std::vector<TextFile*>& files,
                            bool sync_folder = true);
// Creates (or empties) every file of a bank, in order, durably, holding the
// lock on the question file throughout so that another program's save is
// never split.
void CreateBank(const std::vector<TextFile*>& files);

// Appends one question to the bank files (held open for appending) and
// makes it durable. `question.text` keeps the blank after the answer letter.
// Every save holds an exclusive lock on its question file while it writes,
// appends at the real end of each file (another program may share the
// folder), writes the question line in one piece after its choices, and
// syncs the files (fdatasync) before it returns. A save that fails part-way
// cuts the files back to their lengths before it as far as the host allows
// (the question file first; the choices only once the line is gone), then
// the RuntimeError goes on. Returns the length of the question file just
// after the question's line, taken under the lock: with another program
// saving at the same time, it tells where the question landed.
off_t SaveTrueFalseQuestion(const TrueFalseQuestion& question, TextFile& bank);
off_t SaveMultipleChoiceQuestion(const MultipleChoiceQuestion& question,
                                 MultipleChoiceFiles& bank);
// The entry screens' saves: the pending question of tftem.dat, or of mctem.dat
// and its choice_count choices, goes to the end of the bank as above.
void SaveTrueFalseQuestion(TextFile& scratch, TextFile& bank);
void SaveMultipleChoiceQuestion(int choice_count, MultipleChoiceFiles& scratch,
                                MultipleChoiceFiles& bank);

// Finds question `code` (the 1-based line number), opening the files again
// at their start. False when the code names no question: 0 or less, or
// beyond the last line; `question` is then left empty. A multiple-choice
// lookup holds a shared lock on mcquest.dat, so that another program
// starting the bank over cannot change the files under it.
bool ReadTrueFalseQuestion(TextFile& bank, int16_t code,
                           TrueFalseQuestion& question);
bool ReadMultipleChoiceQuestion(MultipleChoiceFiles& bank, int16_t code,
                                MultipleChoiceQuestion& question);
// The same lookups in files the caller has just opened for reading at their
// start (as the generators open them for every code): nothing is opened
// again.
bool FindTrueFalseQuestion(TextFile& bank, int16_t code,
                           TrueFalseQuestion& question);
bool FindMultipleChoiceQuestion(MultipleChoiceFiles& bank, int16_t code,
                                MultipleChoiceQuestion& question);

// Reading a whole bank in code order, from a question file opened for
// reading: the next question line (no choices), false at the end.
bool ReadNextTrueFalseQuestion(TextFile& bank, TrueFalseQuestion& question);
bool ReadNextMultipleChoiceQuestion(TextFile& bank,
                                    MultipleChoiceQuestion& question);
// The same with the question's choices, read in step from the choice files
// (all four opened for reading by the caller).
bool ReadNextMultipleChoiceQuestion(MultipleChoiceFiles& bank,
                                    MultipleChoiceQuestion& question);

// The same for a reader that copies each text once: the question's parts
// as views, of the read buffers where its lines are held whole there, else
// of the strings of `held`; valid until the next read of these files.
struct TrueFalseView {
  char answer = 0;
  std::string_view text;  // keeps the blank after the answer letter
};
struct MultipleChoiceView {
  int16_t choice_count = 0;
  char answer = 0;
  std::string_view text;  // keeps the blank after the answer letter
  std::array<std::string_view, 5> choices;  // the first choice_count used
};
bool ViewNextTrueFalseQuestion(TextFile& bank, TrueFalseQuestion& held,
                               TrueFalseView& view);
bool ViewNextMultipleChoiceQuestion(MultipleChoiceFiles& bank,
                                    MultipleChoiceQuestion& held,
                                    MultipleChoiceView& view);

}  // namespace talno

#endif  // TALNO_BANK_QUESTION_BANK_H_
