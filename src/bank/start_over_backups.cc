// The start-over backups. Each kept bank is a folder of its own in
// start-over-backups/, named by its kind, a running number and when it was
// kept ("true-false-000007-2026-12-21-081530"), holding copies of the kind's
// files. A copy is written into a folder whose name starts with
// ".unfinished-" and renamed when it is whole, so that a crash never leaves
// a partial copy under a kept name; such leftovers are removed later.
#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bank/bank_edits.h"
#include "bank/bank_scan.h"
#include "bank/question_bank.h"
#include "platform/files/file_lock.h"
#include "platform/files/file_names.h"
#include "platform/files/journal_lock.h"
#include "platform/files/rollback_journal.h"

namespace talno {
namespace {

constexpr size_t kKeptPerKind = 10;
constexpr char kUnfinished[] = ".unfinished-";
constexpr size_t kNumberDigits = 6;

using Files = std::vector<std::optional<std::string>>;

std::string KindPrefix(QuestionKind kind) {
  return kind == QuestionKind::kTrueFalse ? "true-false-" : "multiple-choice-";
}

std::string InFolder(const std::string& name) {
  return std::string(kStartOverFolder) + "/" + name;
}

void Fail(IoStatus& io, int error) {
  io.Fail(CodeForErrno(error, true));
  Check(io);
}

// The running number of a kept bank's folder name (of either kind), or -1.
long NumberOf(const std::string& name) {
  for (const QuestionKind kind :
       {QuestionKind::kTrueFalse, QuestionKind::kMultipleChoice}) {
    const std::string prefix = KindPrefix(kind);
    if (name.rfind(prefix, 0) != 0) continue;
    const std::string digits = name.substr(prefix.size(), kNumberDigits);
    if (digits.size() != kNumberDigits ||
        digits.find_first_not_of("0123456789") != std::string::npos) {
      return -1;
    }
    return std::stol(digits);
  }
  return -1;
}

// The kept banks of `kind`, oldest first.
std::vector<std::string> KeptBanks(QuestionKind kind) {
  std::vector<std::pair<long, std::string>> numbered;
  if (!IsRealFolder(kStartOverFolder)) return {};
  for (const std::string& name : ListFolder(kStartOverFolder)) {
    // A link or a file under a kept bank's name is none of ours.
    if (name.rfind(KindPrefix(kind), 0) == 0 && NumberOf(name) >= 0 &&
        IsRealFolder(InFolder(name))) {
      numbered.emplace_back(NumberOf(name), name);
    }
  }
  std::sort(numbered.begin(), numbered.end());
  std::vector<std::string> names;
  names.reserve(numbered.size());
  for (auto& [number, name] : numbered) names.push_back(std::move(name));
  return names;
}

// Removes a folder of copies and the copies in it. Only the bank's own
// file names are removed, and nothing through a link: a folder that holds
// something else is left as it is, and a link in a folder's place is
// removed itself, never what it points to.
void RemoveCopies(FileHost& host, IoStatus& io, const std::string& folder) {
  if (!IsRealFolder(folder)) {
    const int removed = host.Unlink(folder);
    if (removed < 0 && -removed != ENOENT) Fail(io, -removed);
    return;
  }
  for (const QuestionKind kind :
       {QuestionKind::kTrueFalse, QuestionKind::kMultipleChoice}) {
    for (const std::string& name : BankFileNames(kind)) {
      const int removed =
          host.Unlink(std::string(folder).append("/").append(name));
      if (removed < 0 && -removed != ENOENT) Fail(io, -removed);
    }
  }
  const int removed = host.RemoveFolder(folder);
  if (removed < 0 && -removed != ENOENT && -removed != ENOTEMPTY &&
      -removed != EEXIST) {
    Fail(io, -removed);
  }
}

// A kept bank leaves by being renamed unfinished first: a crash part of
// the way through its removal leaves a leftover, not a partial kept bank.
void Drop(FileHost& host, IoStatus& io, const std::string& name) {
  const std::string unfinished = InFolder(kUnfinished + name);
  if (const int renamed = host.Rename(InFolder(name), unfinished);
      renamed < 0) {
    Fail(io, -renamed);
  }
  SyncFolderOf(host, io, unfinished);
  RemoveCopies(host, io, unfinished);
}

std::string Now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  if (std::strftime(text, sizeof text, "%Y-%m-%d-%H%M%S", &local) == 0) {
    return "0000-00-00-000000";
  }
  return text;
}

// Keeps `files` (the kind's files as read under its lock) as the newest
// kept bank of `kind`, and lets the oldest go beyond ten.
void KeepCopy(FileHost& host, IoStatus& io, QuestionKind kind,
              const Files& files) {
  const int made = host.MakeFolder(kStartOverFolder, 0777);
  if (made < 0 && -made != EEXIST) Fail(io, -made);
  if (made == 0) SyncFolderOf(host, io, kStartOverFolder);
  if (!IsRealFolder(kStartOverFolder)) Fail(io, ENOTDIR);
  long number = 0;
  for (const std::string& name : ListFolder(kStartOverFolder)) {
    if (name.rfind(kUnfinished, 0) == 0) {
      RemoveCopies(host, io, InFolder(name));
    } else {
      number = std::max(number, NumberOf(name));
    }
  }
  std::string digits = std::to_string(number + 1);
  digits.insert(0, kNumberDigits - std::min(kNumberDigits, digits.size()), '0');
  const std::string name = KindPrefix(kind) + digits + "-" + Now();
  const std::string unfinished = InFolder(kUnfinished + name);
  if (const int folder = host.MakeFolder(unfinished, 0777); folder < 0) {
    Fail(io, -folder);
  }
  const std::vector<std::string> names = BankFileNames(kind);
  for (size_t file = 0; file < names.size(); ++file) {
    if (files[file]) {
      WriteFileDurably(host, io, unfinished + "/" + names[file], *files[file]);
    }
  }
  SyncFolderOf(host, io, unfinished + "/" + names[0]);
  if (const int renamed = host.Rename(unfinished, InFolder(name));
      renamed < 0) {
    Fail(io, -renamed);
  }
  SyncFolderOf(host, io, InFolder(name));
  std::vector<std::string> kept = KeptBanks(kind);
  for (size_t i = 0; i + kKeptPerKind < kept.size(); ++i) {
    Drop(host, io, kept[i]);
  }
}

Files ReadFiles(FileHost& host, IoStatus& io, QuestionKind kind,
                const std::string& folder) {
  Files files;
  for (const std::string& name : BankFileNames(kind)) {
    std::string bytes;
    const std::string path =
        folder.empty() ? name : std::string(folder).append("/").append(name);
    if (ReadFileBytes(host, io, path, bytes)) {
      files.emplace_back(std::move(bytes));
    } else {
      files.emplace_back(std::nullopt);
    }
  }
  return files;
}

EditOutcome NothingKept() {
  return {false, "no bank was kept by a start-over", 0};
}

}  // namespace

void KeepBankBeforeStartOver(Machine& machine, QuestionKind kind) {
  JournalLock lock(machine.files, machine.io, BankFileNames(kind)[0]);
  if (!lock.held()) return;
  const Files files = ReadFiles(machine.files, machine.io, kind, "");
  bool holds_something = false;
  for (const auto& file : files) holds_something |= file && !file->empty();
  if (holds_something) KeepCopy(machine.files, machine.io, kind, files);
}

void StartBankOver(Machine& machine, QuestionKind kind,
                   const std::vector<TextFile*>& files) {
  // One hold of the lock for both: a question another program saves
  // meanwhile is kept with the rest, never emptied unkept. The locks that
  // the keeping and the emptying take join this one.
  std::optional<FileLock> hold =
      FileLock::TryTake(*files.front(), FileLock::Mode::kExclusive);
  KeepBankBeforeStartOver(machine, kind);
  CreateBank(files);
  if (hold) hold->Release();
}

std::optional<std::string> LastStartOver(Machine& /*machine*/,
                                         QuestionKind kind) {
  const std::vector<std::string> kept = KeptBanks(kind);
  if (kept.empty()) return std::nullopt;
  // "...-NNNNNN-2026-12-21-081530" is told as "2026-12-21 08:15".
  const std::string& name = kept.back();
  const size_t at = KindPrefix(kind).size() + kNumberDigits + 1;
  if (name.size() < at + 17) return name;
  return name.substr(at, 10) + " " + name.substr(at + 11, 2) + ":" +
         name.substr(at + 13, 2);
}

EditOutcome RestoreLastStartOver(Machine& machine, QuestionKind kind) {
  FileHost& host = machine.files;
  IoStatus& io = machine.io;
  const std::vector<std::string> names = BankFileNames(kind);
  if (KeptBanks(kind).empty()) return NothingKept();
  // A bank that is not there is made as a new bank is, its choice files
  // before its question file, so that whoever finds the question file finds
  // the whole bank, whatever cuts the restore short.
  for (size_t file = 1; file < names.size(); ++file) {
    const int fd =
        host.Open(names[file], O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK, 0666);
    if (fd == -EEXIST) continue;
    if (fd < 0) Fail(io, -fd);
    (void)host.Close(fd);  // nothing was written through it
    SyncFolderOf(host, io, names[file]);
  }
  JournalLock lock(host, io, names[0], JournalLock::Missing::kCreate);
  const std::vector<std::string> kept = KeptBanks(kind);
  if (kept.empty()) return NothingKept();
  const Files restored = ReadFiles(host, io, kind, InFolder(kept.back()));
  const Files current = ReadFiles(host, io, kind, "");
  KeepCopy(host, io, kind, current);
  std::vector<FileRewrite> rewrites;
  for (size_t file = 0; file < names.size(); ++file) {
    rewrites.push_back(
        {names[file], current[file], restored[file].value_or(std::string())});
  }
  const int syncs = RewriteThroughJournal(host, io, lock.journal(), rewrites);
  return {true, {}, syncs};
}

}  // namespace talno
