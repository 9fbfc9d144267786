// The banks "Y" keeps before it empties them, and the restore of the last
// one, on real files.
#include <gtest/gtest.h>
#include <sys/file.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bank/bank_edits.h"
#include "bank/entry_screens.h"
#include "support/bank_check.h"
#include "support/faulty_file_host.h"
#include "support/screen_test.h"

namespace talno::testing {
namespace {

namespace fs = std::filesystem;

// Records the lock calls that reach the host, by file.
class LockRecordingHost : public FaultyFileHost {
 public:
  int Open(const std::string& path, int flags, int mode) override {
    const int fd = FaultyFileHost::Open(path, flags, mode);
    // Lock is handed only a descriptor, so the path is remembered here. The system reuses
    // descriptor numbers, and a later open under the same number replaces the old name.
    if (fd >= 0) names_[fd] = path;
    return fd;
  }
  int Lock(int fd, int operation) override {
    // Shared and exclusive requests both show as "lock"; only a plain LOCK_UN shows as "unlock".
    // The entry is made before the call, so an attempt that fails is listed too.
    locks.push_back((operation == LOCK_UN ? "unlock " : "lock ") + names_[fd]);
    return FaultyFileHost::Lock(fd, operation);
  }
  std::vector<std::string> locks;

 private:
  std::map<int, std::string> names_;
};

class StartOverBackupsTest : public ScreenTest {
 protected:
  // The kept banks of a kind, oldest first.
  static std::vector<std::string> Kept(const std::string& prefix) {
    std::vector<std::string> names;
    // The path is relative, so this works only while the test's folder is the working directory. A
    // folder not made yet counts as no kept banks.
    if (!fs::exists(kStartOverFolder)) return names;
    for (const auto& entry : fs::directory_iterator(kStartOverFolder)) {
      const std::string name = entry.path().filename().string();
      // An empty prefix matches every entry, unfinished copies with their leading dot included.
      if (name.rfind(prefix, 0) == 0) names.push_back(name);
    }
    // A directory is read in no particular order. The zero-padded number right after the prefix
    // makes the order of names the order of keeping.
    std::sort(names.begin(), names.end());
    return names;
  }
  // A file that is missing gets no entry, so comparing two of these maps tells a missing file from
  // an empty one.
  std::map<std::string, std::string> Bank() {
    std::map<std::string, std::string> files;
    for (const char* name : MultipleChoiceBankBytes::kFileNames) {
      if (folder_.Exists(name)) files[name] = folder_.Read(name);
    }
    return files;
  }
  // Keeping only copies: the bank stays as it was, and a test that needs it changed or gone does
  // that itself afterwards.
  void Keep(QuestionKind kind) { KeepBankBeforeStartOver(machine(), kind); }
};

TEST_F(StartOverBackupsTest, StartingOverKeepsTheBankItEmpties) {
  folder_.Write("tfquest.dat", "T one\r\nF two\r\n");
  Type("Y\rtNq");
  ASSERT_EQ(RunAsFromMenu(EnterTrueFalseQuestions).outcome, Outcome::kReturned);
  EXPECT_EQ(folder_.Read("tfquest.dat"), "");
  const std::vector<std::string> kept = Kept("true-false-");
  ASSERT_EQ(kept.size(), 1u);
  // The prefix takes 11 characters, the six-digit number and its dash 7 more, so the date starts
  // at 18.
  EXPECT_EQ(kept[0].substr(0, 18), "true-false-000001-");
  EXPECT_EQ(folder_.Read(std::string(kStartOverFolder) + "/" + kept[0] +
                         "/tfquest.dat"),
            "T one\r\nF two\r\n");
  const auto when = LastStartOver(machine(), QuestionKind::kTrueFalse);
  ASSERT_TRUE(when.has_value());
  // "2026-12-21 08:15", taken from the folder's name.
  EXPECT_EQ(when->size(), 16u);
  // In true-false-000001-2026-12-21-081500 the date is the ten characters from 18, the hour is at
  // 29 and the minute at 31; the seconds are left out.
  EXPECT_EQ(*when, kept[0].substr(18, 10) + " " + kept[0].substr(29, 2) + ":" +
                       kept[0].substr(31, 2));
  EXPECT_FALSE(LastStartOver(machine(), QuestionKind::kMultipleChoice));
}

TEST_F(StartOverBackupsTest, TheBankIsKeptAndEmptiedUnderOneHoldOfItsLock) {
  BankBytes({SelfNamedQuestion("1", 3)}).WriteTo(folder_);
  LockRecordingHost host;
  UseFileHost(host);
  Type("Y" + EntryKeys(SelfNamedQuestion("9", 3)) + "yq");
  ASSERT_EQ(RunAsFromMenu(EnterMultipleChoiceQuestions).outcome,
            Outcome::kReturned);
  // The start-over's hold, then the save's.
  EXPECT_EQ(host.locks, (std::vector<std::string>{
                            "lock mcquest.dat", "unlock mcquest.dat",
                            "lock mcquest.dat", "unlock mcquest.dat"}));
  ASSERT_EQ(Kept("multiple-choice-").size(), 1u);
  EXPECT_EQ(folder_.Read("mcquest.dat"), "3 b Q9\r\n");
}

TEST_F(StartOverBackupsTest, AMissingOrEmptyBankIsNotKept) {
  Keep(QuestionKind::kTrueFalse);
  // Files that are there but hold no bytes count like missing ones: a copy of them would only push
  // a real bank out of the ten.
  folder_.Write("mcquest.dat", "");
  folder_.Write("mcchoice.001", "");
  Keep(QuestionKind::kMultipleChoice);
  EXPECT_TRUE(Kept("").empty());
}

TEST_F(StartOverBackupsTest, TheLastTenOfEachKindAreKept) {
  // Twelve rounds are two more than are kept, so numbers 1 and 2 go and 3 to 12 stay.
  for (int i = 1; i <= 12; ++i) {
    folder_.Write("tfquest.dat", "T " + std::to_string(i) + "\r\n");
    Keep(QuestionKind::kTrueFalse);
  }
  // The other kind continues the same numbering, at 13, but is counted separately: its copy pushes
  // out no true/false one.
  BankBytes({SelfNamedQuestion("1", 3)}).WriteTo(folder_);
  Keep(QuestionKind::kMultipleChoice);
  const std::vector<std::string> kept = Kept("true-false-");
  ASSERT_EQ(kept.size(), 10u);
  EXPECT_EQ(kept.front().substr(0, 17), "true-false-000003");
  EXPECT_EQ(folder_.Read(std::string(kStartOverFolder) + "/" + kept.back() +
                         "/tfquest.dat"),
            "T 12\r\n");
  ASSERT_EQ(Kept("multiple-choice-").size(), 1u);
  EXPECT_EQ(Kept("multiple-choice-")[0].substr(0, 22),
            "multiple-choice-000013");
  // No copy is left under an unfinished name, which would start with a dot.
  EXPECT_TRUE(Kept(".").empty());
}

TEST_F(StartOverBackupsTest, RestoreGivesTheBankBackAndASecondRestoreUndoesIt) {
  BankBytes({SelfNamedQuestion("1", 3), SelfNamedQuestion("2", 5)})
      .WriteTo(folder_);
  const auto kept = Bank();
  Keep(QuestionKind::kMultipleChoice);
  BankBytes({SelfNamedQuestion("3", 4)}).WriteTo(folder_);
  const auto replaced = Bank();
  const EditOutcome restored =
      RestoreLastStartOver(machine(), QuestionKind::kMultipleChoice);
  ASSERT_TRUE(restored.done) << restored.refused;
  EXPECT_EQ(Bank(), kept);
  // The restore first kept the bank it was about to replace. That copy is now the newest, which is
  // why the next restore brings the one-question bank back and the third swaps them again.
  EXPECT_EQ(Kept("multiple-choice-").size(), 2u);
  ASSERT_TRUE(
      RestoreLastStartOver(machine(), QuestionKind::kMultipleChoice).done);
  EXPECT_EQ(Bank(), replaced);
  ASSERT_TRUE(
      RestoreLastStartOver(machine(), QuestionKind::kMultipleChoice).done);
  EXPECT_EQ(Bank(), kept);
  EXPECT_FALSE(folder_.Exists("mcquest.journal"));
}

TEST_F(StartOverBackupsTest, RestoreAfterYGivesTheBankBackByteForByte) {
  // The last line has no line end and the file closes with a 0x1A byte. A copy made by reading and
  // rewriting questions could lose either, so whole bytes are compared.
  folder_.Write("tfquest.dat", "T one\r\nF two\x1a");
  Type("Y\rtNq");
  ASSERT_EQ(RunAsFromMenu(EnterTrueFalseQuestions).outcome, Outcome::kReturned);
  ASSERT_TRUE(RestoreLastStartOver(machine(), QuestionKind::kTrueFalse).done);
  EXPECT_EQ(folder_.Read("tfquest.dat"), "T one\r\nF two\x1a");
}

TEST_F(StartOverBackupsTest, RestoreWithNothingKeptIsRefused) {
  folder_.Write("tfquest.dat", "T one\r\n");
  const EditOutcome outcome =
      RestoreLastStartOver(machine(), QuestionKind::kTrueFalse);
  EXPECT_FALSE(outcome.done);
  EXPECT_EQ(outcome.refused, "no bank was kept by a start-over");
  EXPECT_EQ(folder_.Read("tfquest.dat"), "T one\r\n");
}

TEST_F(StartOverBackupsTest, AnUnfinishedCopyIsNeverRestoredAndIsCleanedAway) {
  folder_.Write("tfquest.dat", "T kept\r\n");
  Keep(QuestionKind::kTrueFalse);
  // What a crash while keeping leaves: a copy under its unfinished name.
  const std::string unfinished = std::string(kStartOverFolder) +
                                 "/.unfinished-true-false-000002-2026-01-01-"
                                 "000000";
  // Its number, 2, is higher than the finished copy's 1, so a restore that went by number alone
  // would bring back the cut-off "T par".
  fs::create_directory(unfinished);
  folder_.Write(unfinished + "/tfquest.dat", "T par");
  folder_.Write("tfquest.dat", "T now\r\n");
  ASSERT_TRUE(RestoreLastStartOver(machine(), QuestionKind::kTrueFalse).done);
  EXPECT_EQ(folder_.Read("tfquest.dat"), "T kept\r\n");
  EXPECT_FALSE(fs::exists(unfinished));
  // The finished copy and the "T now" bank that the restore replaced.
  EXPECT_EQ(Kept("true-false-").size(), 2u);
}

TEST_F(StartOverBackupsTest, LinksAmongTheKeptBanksAreNeverFollowed) {
  // Another user of a shared folder plants links where kept banks go.
  fs::create_directory("elsewhere");
  folder_.Write("elsewhere/tfquest.dat", "T not a bank of ours\r\n");
  fs::create_directory(kStartOverFolder);
  const std::string folder = std::string(kStartOverFolder) + "/";
  // The name is that of a finished copy and a readable bank lies behind it, so only the check for
  // a link can turn it down.
  fs::create_directory_symlink(fs::absolute("elsewhere"),
                               folder + "true-false-000001-2026-01-01-000000");
  fs::create_directory_symlink(
      fs::absolute("elsewhere"),
      folder + ".unfinished-true-false-000002-2026-01-01-000000");
  folder_.Write("tfquest.dat", "T mine\r\n");
  EXPECT_FALSE(LastStartOver(machine(), QuestionKind::kTrueFalse));
  EXPECT_FALSE(RestoreLastStartOver(machine(), QuestionKind::kTrueFalse).done);
  EXPECT_EQ(folder_.Read("tfquest.dat"), "T mine\r\n");
  // Eleven keeps go past the limit of ten, so old copies are removed as well. Deleting or writing
  // through a planted link would show in the file elsewhere.
  for (int i = 0; i < 11; ++i) Keep(QuestionKind::kTrueFalse);
  EXPECT_EQ(folder_.Read("elsewhere/tfquest.dat"), "T not a bank of ours\r\n");
  EXPECT_FALSE(fs::exists(folder + ".unfinished-true-false-000002-2026-01-01-"
                                   "000000"));
  EXPECT_EQ(folder_.Read(folder + Kept("true-false-").back() + "/tfquest.dat"),
            "T mine\r\n");
}

TEST_F(StartOverBackupsTest, ARestoreIntoNoBankNeverLeavesAQuestionFileAlone) {
  const MultipleChoiceBankBytes bytes =
      BankBytes({SelfNamedQuestion("1", 3), SelfNamedQuestion("2", 4)});
  std::map<std::string, std::string> kept;
  // Round n lets n file calls through and kills the program at the next, so each point of the
  // restore is tried in turn, until a round ends with no kill.
  for (int n = 0;; ++n) {
    // A bank kept, then its files gone.
    fs::remove_all(kStartOverFolder);
    bytes.WriteTo(folder_);
    kept = Bank();
    Keep(QuestionKind::kMultipleChoice);
    for (const char* name : MultipleChoiceBankBytes::kFileNames) {
      fs::remove(name);
    }
    FaultyFileHost host({.op = FileOp::kAny, .after = n, .kill = true});
    UseFileHost(host);
    // The error of a killed run is expected; what counts is the state it leaves on disk.
    try {
      RestoreLastStartOver(machine(), QuestionKind::kMultipleChoice);
    } catch (const RuntimeError&) {
    }
    UseFileHost(PosixFileHost());
    const EditableBank bank =
        ReadEditableBank(machine(), QuestionKind::kMultipleChoice);
    // Having no bank at all is allowed. If there is one, all four files must be there, and the
    // question file is either complete or still empty; questions without their choices would fail
    // here. The size is tested first because at() throws on a missing name.
    if (bank.exists) {
      EXPECT_EQ(bank.stopped, "") << "kill at call " << n + 1;
      const auto files = Bank();
      EXPECT_TRUE(files.size() == 4 &&
                  (files == kept || files.at("mcquest.dat").empty()))
          << "kill at call " << n + 1;
    }
    if (host.injected() == 0) break;
  }
  // The last round ran without a kill, so the whole bank must be back.
  EXPECT_EQ(Bank(), kept);
}

TEST_F(StartOverBackupsTest, ARefusedRestoreMakesNoFile) {
  EXPECT_FALSE(
      RestoreLastStartOver(machine(), QuestionKind::kMultipleChoice).done);
  // Refusing must come before any bank file is created, even an empty one.
  EXPECT_TRUE(Bank().empty());
}

}  // namespace
}  // namespace talno::testing
