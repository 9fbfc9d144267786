/*
 * Plays a script of keys to the whole program in-process, turns the exception that stopped it into
 * a ProgramRun, and reads the bank back to see what the run left. Bank files are named relative to
 * the current folder, so the folder under test must be current when these functions are called.
 * SaveNextQuestion ties the parts together: NextSaveKeys builds the script, RunProgram plays it,
 * and the ids from ReadBankIds are compared with those expected.
 */
#include "probes/probe_run.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "bank/question_bank.h"
#include "editor/bank_editor.h"
#include "platform/files/file_lock.h"
#include "platform/io_status.h"
#include "platform/machine.h"
#include "shell/menus.h"
#include "support/bank_check.h"
#include "support/scripted_terminal.h"
#include "support/test_printer.h"

namespace talno::probes {

// The script is typed in full before the program starts, so running out of keys arrives here as
// ScriptEnded.
ProgramRun RunProgram(const std::string& keys, FileHost& host, bool editor) {
  testing::ScriptedTerminal terminal;
  testing::TestPrinterDevice printer;
  Machine machine(terminal, &printer, 0, host);
  terminal.Type(keys);
  ProgramRun run;
  try {
    if (editor) {
      EditBank(machine);
    } else {
      TitleScreen(machine);
    }
  } catch (const testing::ScriptEnded&) {
    run.end = RunEnd::kWaitingForKey;
  } catch (const ProgramEnd& end) {
    // The end stays at its default kEnded, so an exit with a nonzero status still counts as ended
    // and differs from a plain return only in its code.
    run.code = end.exit_code;
  } catch (const RuntimeError& error) {
    run.end = RunEnd::kRuntimeError;
    run.code = error.code();
    run.report = error.what();
  }
  run.keys_read = terminal.keys_read();
  return run;
}

namespace {

// A file of the bank folder itself.
bool IsFolderFile(const std::string& path) {
  static const char* const kNames[] = {".",
                                       "tfquest.dat",
                                       "mcquest.dat",
                                       "mcchoice.001",
                                       "mcchoice.002",
                                       "mcchoice.003",
                                       "tftem.dat",
                                       "mctem.dat",
                                       "mctemc1.dat",
                                       "mctemc2.dat",
                                       "mctemc3.dat",
                                       "answer.dat",
                                       "tfquest.journal",
                                       "mcquest.journal",
                                       "start-over-backups"};
  for (const char* name : kNames) {
    if (path == name) return true;
  }
  return false;
}

}  // namespace

// Under the backups folder, "start-over-backups/a" and "start-over-backups/a/tfquest.dat" pass,
// while "start-over-backups/a/b/tfquest.dat" fails on its second slash. Any ".." in the rest is
// refused, so a path cannot climb back out.
bool IsProgramFile(const std::string& path) {
  if (IsFolderFile(path)) return true;
  // The copies a start-over keeps, one folder deep.
  const std::string backups = "start-over-backups/";
  if (path.rfind(backups, 0) != 0) return false;
  const std::string rest = path.substr(backups.size());
  const size_t slash = rest.find('/');
  return rest.find("..") == std::string::npos &&
         (slash == std::string::npos ||
          (rest.find('/', slash + 1) == std::string::npos &&
           IsFolderFile(rest.substr(slash + 1))));
}

// The true/false path leaves `fault` alone when nothing is wrong, so pass it in empty; the
// multiple-choice path overwrites it.
std::vector<std::string> ReadBankIds(bool multiple_choice, std::string& fault) {
  testing::ScriptedTerminal terminal;
  testing::TestPrinterDevice printer;
  Machine machine(terminal, &printer, 0, PosixFileHost());
  std::vector<std::string> ids;
  try {
    if (multiple_choice) {
      testing::BankReadBack read = testing::ReadBackMultipleChoiceBank(machine);
      fault = read.fault;
      return read.ids;
    }
    // Declared before the file, the lock is destroyed after it and so covers the whole read, even
    // when an error is thrown.
    FileLock lock(machine.files, machine.io, kTrueFalseQuestionFile,
                  FileLock::Mode::kShared);
    TextFile file(machine, kTrueFalseQuestionFile);
    file.Reset();
    TrueFalseQuestion question;
    while (ReadNextTrueFalseQuestion(file, question)) {
      // The text keeps the space that follows the T or F: the line "T S1" is read as " S1", and
      // dropping two characters leaves the id "1".
      if (question.text.rfind(" S", 0) != 0) {
        fault = "true/false line \"" + question.text + "\"";
        break;
      }
      ids.push_back(question.text.substr(2));
    }
  } catch (const RuntimeError& error) {
    // The true/false ids read before the error are still returned, so a caller must look at
    // `fault` as well as the list.
    fault = error.what();
  }
  return ids;
}

void WriteStartBanks(const testing::TempFolder& folder) {
  folder.Write("tfquest.dat", "T S1\r\nF S2\r\nT S3\r\n");
  testing::BankBytes({testing::SelfNamedQuestion("1", 4),
                      testing::SelfNamedQuestion("2", 3),
                      testing::SelfNamedQuestion("3", 5)})
      .WriteTo(folder);
}

// Must name the same questions, in the same order, as WriteStartBanks writes for both kinds.
const std::vector<std::string> kStartIds = {"1", "2", "3"};

std::string NextSaveKeys(bool multiple_choice, bool first_time) {
  const std::string open = first_time ? "N " : "N";
  return multiple_choice
             ? " 11" + open +
                   testing::EntryKeys(testing::SelfNamedQuestion("next", 4)) +
                   "yq55"
             : " 21" + open + "Snext\rtyq55";
}

std::string SaveNextQuestion(bool multiple_choice,
                             const std::vector<std::string>& ids_before,
                             bool first_time) {
  const ProgramRun run =
      RunProgram(NextSaveKeys(multiple_choice, first_time), PosixFileHost());
  std::string fault;
  std::vector<std::string> expected = ids_before;
  expected.emplace_back("next");
  // The order of the tests matters: ReadBankIds fills `fault` before it is tested, and a run that
  // did not end normally skips the read.
  if (run.end != RunEnd::kEnded ||
      ReadBankIds(multiple_choice, fault) != expected || !fault.empty()) {
    return "the next question did not read back with its own choices " + fault;
  }
  return "";
}

const std::vector<OpFault> kOpFaults = {
    {"write", testing::FileOp::kWrite, ENOSPC},
    {"open", testing::FileOp::kOpen, EACCES},
    {"read", testing::FileOp::kRead, EIO},
    {"lseek", testing::FileOp::kSeek, EIO},
    {"ftruncate", testing::FileOp::kTruncate, EIO},
    {"fsync", testing::FileOp::kSync, EIO},
    {"close", testing::FileOp::kClose, EIO},
    {"lock", testing::FileOp::kLock, EINVAL},
    {"fstat", testing::FileOp::kStat, EIO},
    {"fcntl", testing::FileOp::kFlags, EINVAL},
    {"sync_file_range", testing::FileOp::kWriteback, EIO},
    {"names", testing::FileOp::kName, EIO},
};

std::map<std::string, std::string> BankFileBytes() {
  std::map<std::string, std::string> files;
  for (const char* name : {"tfquest.dat", "mcquest.dat", "mcchoice.001",
                           "mcchoice.002", "mcchoice.003"}) {
    if (!std::filesystem::is_regular_file(name)) continue;
    std::ifstream in(name, std::ios::binary);
    std::stringstream bytes;
    // An empty file sets the fail bit here, but str() still gives "", so it gets an empty entry
    // while a missing file gets none.
    bytes << in.rdbuf();
    files[name] = bytes.str();
  }
  return files;
}

}  // namespace talno::probes
