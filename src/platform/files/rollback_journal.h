// Rewriting files in place so that a crash, a kill or a full disk at any
// moment leaves them either as they were or as they were meant to become.
//
// Before a file is overwritten, the bytes it will lose (from the first byte
// that changes to its old end) are written to a journal file beside it and
// made durable; then the new bytes are written and made durable; then the
// journal is removed. A journal found later (under the lock that guarded the
// rewrite) is rolled back: the saved bytes go back in place and each file is
// cut to its old length. A journal that does not read whole was cut short
// before any file was touched, and is simply removed.
//
// Files that will only grow (lines added at their end) need no saved bytes:
// their journal holds each file's old length, and the rollback cuts each
// file back to it.
#ifndef TALNO_PLATFORM_FILES_ROLLBACK_JOURNAL_H_
#define TALNO_PLATFORM_FILES_ROLLBACK_JOURNAL_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/file_host.h"
#include "platform/io_status.h"

namespace talno {

// One file of a rewrite: its whole bytes as read under the lock (nullopt
// when it does not exist) and the bytes it is to hold.
struct FileRewrite {
  std::string name;
  std::optional<std::string> before;
  std::string after;
};

// The journal that guards rewrites of the files locked through `locked_file`
// ("tfquest.dat" gives "tfquest.journal", in the same folder).
std::string JournalPathFor(const std::string& locked_file);

// Whether a journal is there. Checked (a failure other than "not there"
// ends the program with the run-time error).
bool JournalExists(FileHost& host, IoStatus& io, const std::string& journal);

// Rolls back the journal `journal` if there is one, and removes it. True
// when one was found. To be called with the lock held exclusively. Checked.
bool RollBackJournal(FileHost& host, IoStatus& io, const std::string& journal);

// Makes every file of `rewrites` hold its `after` bytes through the journal
// `journal`, writing only from each file's first changed byte (and, when
// its length stays, up to its last changed byte). Files whose bytes do not
// change are not touched; with none changing nothing is written. Returns
// the number of syncs made: one for the journal's bytes, one for its entry
// in the folder, one for each changed file, one for the journal's removal.
// Checked: a failure ends the program with the run-time error, and the
// journal left behind rolls the files back at the next lock.
int RewriteThroughJournal(FileHost& host, IoStatus& io,
                          const std::string& journal,
                          const std::vector<FileRewrite>& rewrites);

// One file that is about to grow: its length before.
struct GrowingFile {
  std::string name;
  int64_t length = 0;
};

// Writes the journal `journal` for `files`, which are to grow only, and
// makes it and its entry in the folder durable, before anything is added.
// Returns the syncs made (two). Checked.
int BeginGrowthJournal(FileHost& host, IoStatus& io, const std::string& journal,
                       const std::vector<GrowingFile>& files);
// Removes the journal and syncs its folder, once what it guards is durable,
// so that it cannot come back after a crash. Returns the syncs made (one).
// Checked.
int EndJournal(FileHost& host, IoStatus& io, const std::string& journal);

// Whole files through the host. ReadFileBytes is false when the file does
// not exist; any other failure is checked, and so is a file that is not a
// regular one.
bool ReadFileBytes(FileHost& host, IoStatus& io, const std::string& path,
                   std::string& bytes);
// Creates (or empties) `path` and writes `bytes` to it durably. Checked.
void WriteFileDurably(FileHost& host, IoStatus& io, const std::string& path,
                      const std::string& bytes);
// Makes the entries of the folder that holds `path` durable. Checked.
void SyncFolderOf(FileHost& host, IoStatus& io, const std::string& path);

}  // namespace talno

#endif  // TALNO_PLATFORM_FILES_ROLLBACK_JOURNAL_H_
