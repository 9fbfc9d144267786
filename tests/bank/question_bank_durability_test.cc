// What a crash, a kill or a double fault can do to the bank: the order of a
// save's writes and syncs, the debris that an interrupted save leaves and
// the next opening for adding removes, and a kill at every call of a save
// and of a start-over.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "bank/bank_edits.h"
#include "bank/question_bank.h"
#include "bank/question_batch.h"
#include "platform/files/file_lock.h"
#include "support/bank_check.h"
#include "support/faulty_file_host.h"
#include "support/recording_file_host.h"
#include "support/screen_test.h"

namespace talno::testing {
namespace {

// Records the writes, syncs and locks that reach the files, in order.
class SaveRecordingHost : public RecordingFileHost {
 public:
  ssize_t Write(int fd, const void* buffer, size_t size) override {
    log.push_back("write " + names[fd]);
    return RecordingFileHost::Write(fd, buffer, size);
  }
  int Unlink(const std::string& path) override {
    log.push_back("remove " + path);
    return RecordingFileHost::Unlink(path);
  }
  int Truncate(int fd, off_t length) override {
    log.push_back("truncate " + names[fd]);
    return RecordingFileHost::Truncate(fd, length);
  }
  int Lock(int fd, int operation) override {
    log.push_back((operation == LOCK_UN ? "unlock " : "lock ") + names[fd]);
    return RecordingFileHost::Lock(fd, operation);
  }
  int Open(const std::string& path, int flags, int mode) override {
    const int fd = RecordingFileHost::Open(path, flags, mode);
    if (fd >= 0 && (flags & O_CREAT) != 0) log.push_back("create " + path);
    return fd;
  }
};

// Counts the kernel copies, or refuses them as another file system would,
// so that the lines go through the plain writes.
class CopyCountingHost : public FaultyFileHost {
 public:
  explicit CopyCountingHost(bool refuse) : refuse_(refuse) {}
  ssize_t CopyRange(int from, off_t* from_at, int to, off_t* to_at,
                    size_t size) override {
    ++copies;
    if (refuse_) return -EXDEV;
    return FaultyFileHost::CopyRange(from, from_at, to, to_at, size);
  }
  int copies = 0;

 private:
  bool refuse_;
};

class BankDurabilityTest : public ScreenTest {
 protected:
  void KillAtEveryWriteOfALargeBatch(bool refuse_copy);
  void WriteBank(const std::vector<StoredQuestion>& questions) {
    BankBytes(questions).WriteTo(folder_);
  }
  // Leaves a question in the scratch files the way the entry screen does.
  static void Stage(MultipleChoiceFiles& scratch, const StoredQuestion& q) {
    scratch.questions.Create();
    for (TextFile& choices : scratch.choices) choices.Create();
    scratch.questions.WriteLn(std::to_string(q.choice_count) + " " + q.answer +
                              " " + q.text);
    for (const std::string& choice : q.choices) {
      scratch.ChoicesFor(q.choice_count).WriteLn(choice);
    }
  }
  // Opens the bank for adding, as "N" does, and saves `q` through the
  // scratch files.
  void AddQuestion(const StoredQuestion& q) {
    MultipleChoiceFiles bank = MultipleChoiceFiles::Bank(machine());
    MultipleChoiceFiles scratch = MultipleChoiceFiles::Scratch(machine());
    ASSERT_TRUE(OpenBankForAdding(bank.All()));
    Stage(scratch, q);
    SaveMultipleChoiceQuestion(q.choice_count, scratch, bank);
  }
  std::vector<std::string> Ids() {
    const BankReadBack read = ReadBackMultipleChoiceBank(machine());
    EXPECT_EQ(read.fault, "");
    return read.ids;
  }
  // Stages `questions` in a batch, as an import does.
  static void AddTo(QuestionBatch& batch,
                    const std::vector<StoredQuestion>& questions) {
    for (const StoredQuestion& q : questions) {
      MultipleChoiceQuestion record;
      record.choice_count = static_cast<int16_t>(q.choice_count);
      record.answer = q.answer;
      record.text = " " + q.text;
      for (size_t i = 0; i < q.choices.size(); ++i) {
        record.choices[i] = q.choices[i];
      }
      batch.Add(record);
    }
  }
};

const std::vector<StoredQuestion> kBatch = {SelfNamedQuestion("b1", 3),
                                            SelfNamedQuestion("b2", 5),
                                            SelfNamedQuestion("b3", 4)};

// A journal of the old lengths, durable with its folder entry, then every
// choice line, then the choice files synced, then the question lines,
// synced, then the journal removed and the folder synced: one commit.
TEST_F(BankDurabilityTest, BatchSyncsItsJournalChoicesAndLinesThenRemovesIt) {
  WriteBank({SelfNamedQuestion("1", 4)});
  const std::string before_lines = folder_.Read("mcquest.dat");
  SaveRecordingHost host;
  UseFileHost(host);
  QuestionBatch batch(host, machine().io);
  AddTo(batch, kBatch);
  const size_t staged = host.log.size();
  CodeRange codes;
  batch.Commit(QuestionKind::kMultipleChoice, codes);
  EXPECT_EQ(codes.first, 2);
  EXPECT_EQ(codes.count, 3);
  std::vector<std::string> bank_calls;
  int syncs = 0;
  for (size_t i = staged; i < host.log.size(); ++i) {
    const std::string& call = host.log[i];
    if (call.rfind("sync", 0) == 0) ++syncs;
    if (call.find("truncate") == std::string::npos &&
        (call.find("mc") != std::string::npos || call == "sync folder")) {
      bank_calls.push_back(call);
    }
  }
  EXPECT_EQ(
      bank_calls,
      (std::vector<std::string>{
          "lock mcquest.dat", "create mcquest.journal", "write mcquest.journal",
          "sync mcquest.journal", "sync folder", "write mcchoice.001",
          "write mcchoice.002", "write mcchoice.003", "sync mcchoice.001",
          "sync mcchoice.002", "sync mcchoice.003", "write mcquest.dat",
          "sync mcquest.dat", "remove mcquest.journal", "sync folder",
          "unlock mcquest.dat"}));
  EXPECT_EQ(syncs, 7);
  EXPECT_FALSE(folder_.Exists("mcquest.journal"));
  // The question lines went in plainly after the old ones.
  const std::string after_lines = folder_.Read("mcquest.dat");
  EXPECT_EQ(after_lines.substr(0, before_lines.size()), before_lines);
  EXPECT_EQ(after_lines.find('\x1A'), std::string::npos);
  EXPECT_EQ(Ids(), (std::vector<std::string>{"1", "b1", "b2", "b3"}));
  EXPECT_EQ(CheckBankFiles(folder_.path(), /*exact=*/true), "");
}

// A batch whose question lines are staged in a file: a kill at each write
// of mcquest.dat (the kernel copy from the staged file, or each of the
// plain writes where the copy is refused) leaves a journal that the
// readers' lock rolls back, so they find none of the lines or all of them,
// and the next question added is read after what was there.
TEST_F(BankDurabilityTest, BatchOfManyWritesIsWholeOrAbsentAtEveryKill) {
  for (const bool refuse_copy : {false, true}) {
    SCOPED_TRACE(refuse_copy ? "plain writes" : "kernel copy");
    KillAtEveryWriteOfALargeBatch(refuse_copy);
  }
}

void BankDurabilityTest::KillAtEveryWriteOfALargeBatch(bool refuse_copy) {
  constexpr int kQuestions = 2000;  // lines of about 60 bytes: two buffers
  std::vector<StoredQuestion> large;
  large.reserve(kQuestions);
  for (int i = 0; i < kQuestions; ++i) {
    large.push_back(
        SelfNamedQuestion(std::to_string(i) + std::string(50, 'x'), 3));
  }
  int kills = 0;
  for (int write = 0;; ++write) {
    SCOPED_TRACE("killed at write " + std::to_string(write + 1));
    WriteBank({SelfNamedQuestion("1", 4)});
    CopyCountingHost host(refuse_copy);
    UseFileHost(host);
    try {
      QuestionBatch batch(host, machine().io);
      AddTo(batch, large);
      host.Arm({.op = FileOp::kWrite,
                .file = "mcquest.dat",
                .after = write,
                .kill = true});
      CodeRange codes;
      batch.Commit(QuestionKind::kMultipleChoice, codes);
    } catch (const RuntimeError& error) {
      EXPECT_TRUE(host.dead()) << error.what();
    }
    const bool killed = host.dead();
    UseFileHost(PosixFileHost());
    // A kill leaves the journal, which the readers' lock rolls back.
    EXPECT_EQ(folder_.Exists("mcquest.journal"), killed);
    // In code order, each question with the choices read in step, under the
    // lock every reader takes.
    const auto texts = [&] {
      std::vector<std::string> read;
      FileLock lock(machine().files, machine().io, kMultipleChoiceQuestionFile,
                    FileLock::Mode::kShared);
      MultipleChoiceFiles bank = MultipleChoiceFiles::Bank(machine());
      for (TextFile* file : bank.All()) file->Reset();
      MultipleChoiceQuestion question;
      while (ReadNextMultipleChoiceQuestion(bank, question)) {
        read.push_back(question.text + "|" + question.choices[0]);
      }
      lock.Release();
      return read;
    };
    const size_t read = texts().size();
    EXPECT_FALSE(folder_.Exists("mcquest.journal"));
    EXPECT_TRUE(read == 1 || read == 1 + kQuestions) << read;
    if (!killed) {
      EXPECT_EQ(read, 1 + kQuestions);
    }
    AddQuestion(SelfNamedQuestion("next", 4));
    const std::vector<std::string> after = texts();
    ASSERT_EQ(after.size(), read + 1);
    EXPECT_EQ(after.back(), " Qnext|Qnext/1");
    EXPECT_EQ(CheckBankFiles(folder_.path(), /*exact=*/true), "");
    if (!killed) {
      // A copy tried for each file with lines staged in a file:
      // mcchoice.001 and mcquest.dat (the batch has three choices a
      // question).
      EXPECT_EQ(host.copies, 2);
      break;
    }
    ++kills;
  }
  // One copy, or two buffers of lines.
  EXPECT_GE(kills, refuse_copy ? 2 : 1);
}

// A batch into a folder without a bank makes the choice files before the
// question file, which another program takes as a bank that has them; the
// new names are made durable by the journal's folder sync, before anything
// goes into them, so the commit takes no more syncs than into a bank that
// is there.
TEST_F(BankDurabilityTest, BatchMakesAMissingBankQuestionFileLast) {
  SaveRecordingHost host;
  UseFileHost(host);
  QuestionBatch batch(host, machine().io);
  AddTo(batch, kBatch);
  const size_t staged = host.log.size();
  CodeRange codes;
  batch.Commit(QuestionKind::kMultipleChoice, codes);
  std::vector<std::string> created;
  std::vector<std::string> until_first_data;
  for (size_t i = staged; i < host.log.size(); ++i) {
    const std::string& call = host.log[i];
    if (call.rfind("create ", 0) == 0) created.push_back(call.substr(7));
    if (call.rfind("write mcchoice", 0) == 0) break;
    if (call.rfind("sync", 0) == 0 || call.rfind("create mcquest.j", 0) == 0) {
      until_first_data.push_back(call);
    }
  }
  EXPECT_EQ(created, (std::vector<std::string>{"mcchoice.003", "mcchoice.002",
                                               "mcchoice.001", "mcquest.dat",
                                               "mcquest.journal"}));
  EXPECT_EQ(until_first_data,
            (std::vector<std::string>{"create mcquest.journal",
                                      "sync mcquest.journal", "sync folder"}));
  int all_syncs = 0;
  for (size_t i = staged; i < host.log.size(); ++i) {
    if (host.log[i].rfind("sync", 0) == 0) ++all_syncs;
  }
  EXPECT_EQ(all_syncs, 7);
  UseFileHost(PosixFileHost());
  EXPECT_EQ(Ids(), (std::vector<std::string>{"b1", "b2", "b3"}));
}

// A character 26 that a hand edit left more than 128 bytes before the end
// hides what follows it from the readers, and neither an "N" nor an import
// cuts there: every byte stays, and what is added follows the file's end.
TEST_F(BankDurabilityTest, MarkInTheMiddleKeepsEveryByteOnAddingAndImport) {
  const std::string tail = "\r\n" + std::string(200, 'x') + "\r\n";
  const struct {
    QuestionKind kind;
    bool import;
    std::map<std::string, std::string> files;
    int64_t first_code;  // the import's: the line ends before it, plus one
  } cases[] = {
      {QuestionKind::kTrueFalse,
       false,
       {{"tfquest.dat", "T one\r\n\x1A" + std::string("F hidden") + tail}},
       0},
      {QuestionKind::kTrueFalse,
       true,
       {{"tfquest.dat", "T one\r\n\x1A" + std::string("F hidden") + tail}},
       4},
      // The hidden question's choices are not taken for debris.
      {QuestionKind::kMultipleChoice,
       true,
       {{"mcquest.dat", "3 a Q1\r\n\x1A" + std::string("3 b Q2") + tail},
        {"mcchoice.001", "1a\r\n1b\r\n1c\r\n2a\r\n2b\r\n2c\r\n"},
        {"mcchoice.002", ""},
        {"mcchoice.003", ""}},
       4},
      {QuestionKind::kMultipleChoice,
       false,
       {{"mcquest.dat", "3 a Q1\r\n\x1A" + std::string("3 b Q2") + tail},
        {"mcchoice.001", "1a\r\n1b\r\n1c\r\n2a\r\n2b\r\n2c\r\n"},
        {"mcchoice.002", ""},
        {"mcchoice.003", ""}},
       0},
  };
  for (const auto& c : cases) {
    const bool true_false = c.kind == QuestionKind::kTrueFalse;
    SCOPED_TRACE(std::string(true_false ? "true/false" : "multiple choice") +
                 (c.import ? ", import" : ", N"));
    for (const auto& [name, bytes] : c.files) folder_.Write(name, bytes);
    TextFile true_false_bank(machine(), kTrueFalseQuestionFile);
    MultipleChoiceFiles bank = MultipleChoiceFiles::Bank(machine());
    const std::vector<TextFile*> files =
        true_false ? std::vector<TextFile*>{&true_false_bank} : bank.All();
    if (c.import) {
      QuestionBatch batch(machine().files, machine().io);
      if (true_false) {
        batch.Add(TrueFalseQuestion{'T', " added"});
      } else {
        AddTo(batch, {SelfNamedQuestion("added", 3)});
      }
      CodeRange codes;
      batch.Commit(c.kind, codes);
      EXPECT_EQ(codes, (CodeRange{c.first_code, 1}));
    } else {
      ASSERT_TRUE(OpenBankForAdding(files));
      for (TextFile* file : files) file->Close();
    }
    for (const auto& [name, bytes] : c.files) {
      const std::string after = folder_.Read(name);
      EXPECT_EQ(after.substr(0, bytes.size()), bytes) << name;
      if (!c.import) {
        EXPECT_EQ(after.size(), bytes.size()) << name;
      }
    }
    if (c.import) {
      const std::string questions = folder_.Read(files.front()->name());
      const std::string added = true_false ? "T added\r\n" : "3 c Qadded\r\n";
      EXPECT_EQ(questions.substr(c.files.at(files.front()->name()).size()),
                added);
    }
  }
}

// A batch killed after its question lines went out, before they were
// durable, leaves its journal; the next taker of the lock (the editor's
// read, or the next import) cuts every file back before it reads or adds.
// A batch large enough to go in by the kernel copy starts the writeback of
// each file it copies into; that call failing, or the program killed at
// it, ends the commit (a failure with its run-time error), tells no codes,
// and leaves the bank as it was once the next reader's lock has rolled back
// what was copied.
TEST_F(BankDurabilityTest, AFailedWritebackEndsTheBatchAndTheBankStaysAsItWas) {
  std::vector<StoredQuestion> large;
  large.reserve(2000);
  for (int i = 0; i < 2000; ++i) {
    large.push_back(
        SelfNamedQuestion(std::to_string(i) + std::string(50, 'x'), 3));
  }
  for (const bool kill : {false, true}) {
    SCOPED_TRACE(kill ? "killed" : "fails");
    WriteBank({SelfNamedQuestion("1", 4)});
    FaultyFileHost host;
    UseFileHost(host);
    QuestionBatch batch(host, machine().io);
    AddTo(batch, large);
    host.Arm({.op = FileOp::kWriteback, .error = EIO, .kill = kill});
    CodeRange codes;
    int failure = 0;
    try {
      batch.Commit(QuestionKind::kMultipleChoice, codes);
    } catch (const RuntimeError& error) {
      failure = error.code();
    }
    EXPECT_EQ(host.injected(), 1);
    EXPECT_EQ(failure, kDiskWriteError);
    EXPECT_EQ(codes.count, 0);
    UseFileHost(PosixFileHost());
    EXPECT_EQ(Ids(), (std::vector<std::string>{"1"}));
    EXPECT_FALSE(folder_.Exists("mcquest.journal"));
    EXPECT_EQ(CheckBankFiles(folder_.path(), /*exact=*/true), "");
  }
}

TEST_F(BankDurabilityTest, JournalOfAKilledBatchIsRolledBackByTheNextTaker) {
  const std::vector<StoredQuestion> before = {SelfNamedQuestion("1", 4),
                                              SelfNamedQuestion("2", 3)};
  for (const bool by_import : {false, true}) {
    SCOPED_TRACE(by_import ? "next import" : "editor's read");
    WriteBank(before);
    std::map<std::string, std::string> bytes;
    for (const char* name :
         {"mcquest.dat", "mcchoice.001", "mcchoice.002", "mcchoice.003"}) {
      bytes[name] = folder_.Read(name);
    }
    {
      FaultyFileHost host;
      UseFileHost(host);
      host.Arm({.op = FileOp::kSync,
                .file = "mcquest.dat",
                .after = 0,
                .kill = true});
      QuestionBatch batch(host, machine().io);
      AddTo(batch, kBatch);
      CodeRange codes;
      EXPECT_THROW(batch.Commit(QuestionKind::kMultipleChoice, codes),
                   RuntimeError);
      EXPECT_TRUE(host.dead());
      EXPECT_EQ(codes.count, 0);
      UseFileHost(PosixFileHost());
    }
    // The new lines are in the files, and the journal with them.
    ASSERT_TRUE(folder_.Exists("mcquest.journal"));
    EXPECT_NE(folder_.Read("mcquest.dat"), bytes["mcquest.dat"]);
    if (by_import) {
      QuestionBatch batch(machine().files, machine().io);
      AddTo(batch, {SelfNamedQuestion("n", 4)});
      CodeRange codes;
      batch.Commit(QuestionKind::kMultipleChoice, codes);
      EXPECT_EQ(codes, (CodeRange{3, 1}));
      EXPECT_EQ(Ids(), (std::vector<std::string>{"1", "2", "n"}));
    } else {
      const EditableBank read =
          ReadEditableBank(machine(), QuestionKind::kMultipleChoice);
      EXPECT_EQ(read.stopped, "");
      EXPECT_EQ(read.questions.size(), before.size());
      for (const auto& [name, old] : bytes) {
        EXPECT_EQ(ToHex(folder_.Read(name)), ToHex(old)) << name;
      }
    }
    EXPECT_FALSE(folder_.Exists("mcquest.journal"));
    EXPECT_EQ(CheckBankFiles(folder_.path(), /*exact=*/true), "");
  }
}

TEST_F(BankDurabilityTest, SaveSyncsTheChoicesBeforeTheQuestionLineGoesOut) {
  WriteBank({SelfNamedQuestion("1", 4)});
  SaveRecordingHost host;
  UseFileHost(host);
  MultipleChoiceFiles bank = MultipleChoiceFiles::Bank(machine());
  MultipleChoiceFiles scratch = MultipleChoiceFiles::Scratch(machine());
  ASSERT_TRUE(OpenBankForAdding(bank.All()));
  Stage(scratch, SelfNamedQuestion("2", 4));
  host.log.clear();
  SaveMultipleChoiceQuestion(4, scratch, bank);
  std::vector<std::string> bank_calls;
  for (const std::string& call : host.log) {
    if (call.find("tem") == std::string::npos) bank_calls.push_back(call);
  }
  EXPECT_EQ(bank_calls, (std::vector<std::string>{
                            "lock mcquest.dat", "write mcchoice.002",
                            "sync mcchoice.002", "write mcquest.dat",
                            "sync mcquest.dat", "unlock mcquest.dat"}));
  bank.questions.Close();
  EXPECT_EQ(Ids(), (std::vector<std::string>{"1", "2"}));
}

TEST_F(BankDurabilityTest, StartingOverEmptiesTheQuestionFileFirst) {
  WriteBank({SelfNamedQuestion("1", 3), SelfNamedQuestion("2", 5)});
  SaveRecordingHost host;
  UseFileHost(host);
  {
    MultipleChoiceFiles bank = MultipleChoiceFiles::Bank(machine());
    CreateBank(bank.All());
  }
  std::vector<std::string> changes;
  for (const std::string& call : host.log) {
    if (call.rfind("write", 0) != 0) changes.push_back(call);
  }
  EXPECT_EQ(changes, (std::vector<std::string>{
                         "lock mcquest.dat", "truncate mcquest.dat",
                         "sync mcquest.dat", "truncate mcchoice.001",
                         "sync mcchoice.001", "truncate mcchoice.002",
                         "sync mcchoice.002", "truncate mcchoice.003",
                         "sync mcchoice.003", "unlock mcquest.dat"}));
  for (const char* name : MultipleChoiceBankBytes::kFileNames) {
    EXPECT_EQ(folder_.Read(name), "") << name;
  }
}

TEST_F(BankDurabilityTest, CreatingAFileSyncsItsFolderOnce) {
  SaveRecordingHost host;
  UseFileHost(host);
  {
    TextFile bank(machine(), kTrueFalseQuestionFile);
    CreateBank({&bank});
  }
  int folder_syncs = 0;
  for (const std::string& call : host.log)
    if (call == "sync folder") ++folder_syncs;
  EXPECT_EQ(folder_syncs, 1);
  host.log.clear();
  {
    TextFile bank(machine(), kTrueFalseQuestionFile);
    CreateBank({&bank});  // it exists now: no folder sync
  }
  EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "sync folder"), 0);
}

// Opening for adding removes the choice lines beyond what the question lines
// call for, and only those.
struct DebrisCase {
  const char* name;
  std::string questions;      // mcquest.dat
  std::string choices;        // mcchoice.001
  std::string choices_after;  // mcchoice.001 once opened for adding
  // mcchoice.003 holds five lines, called for by no line of these banks:
  // all debris, unless what the lines call for is unknown.
  bool unknown = false;
};

void PrintTo(const DebrisCase& c, std::ostream* out) { *out << c.name; }

class BankDebrisTest : public BankDurabilityTest,
                       public ::testing::WithParamInterface<DebrisCase> {};

TEST_P(BankDebrisTest, OpeningForAddingLeavesExactlyTheGroupsCalledFor) {
  const DebrisCase& c = GetParam();
  folder_.Write("mcquest.dat", c.questions);
  folder_.Write("mcchoice.001", c.choices);
  folder_.Write("mcchoice.002", "");
  folder_.Write("mcchoice.003", "e1\r\ne2\r\ne3\r\ne4\r\ne5\r\n");
  {
    MultipleChoiceFiles bank = MultipleChoiceFiles::Bank(machine());
    ASSERT_TRUE(OpenBankForAdding(bank.All()));
  }
  EXPECT_EQ(ToHex(folder_.Read("mcchoice.001")), ToHex(c.choices_after));
  EXPECT_EQ(folder_.Read("mcchoice.003"),
            c.unknown ? "e1\r\ne2\r\ne3\r\ne4\r\ne5\r\n" : "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BankDebrisTest,
    ::testing::Values(
        DebrisCase{"WholeLinesBeyondTheGroups", "3 a Q\r\n",
                   "1\r\n2\r\n3\r\nx\r\ny\r\nz\r\n", "1\r\n2\r\n3\r\n"},
        DebrisCase{"PartOfALineBeyond", "3 a Q\r\n", "1\r\n2\r\n3\r\nx",
                   "1\r\n2\r\n3\r\n"},
        DebrisCase{"AnEmptiedQuestionFileCallsForNone", "",
                   "old\r\nold\r\nold\r\n", ""},
        DebrisCase{"CarriageReturnsAloneEndLines", "3 a Q\r\n",
                   "1\r2\r3\rx\r\n", "1\r2\r3\r"},
        DebrisCase{"LineFeedsAloneDoNot", "3 a Q\r\n", "1\n\r\n2\r\n3\r\nx\r\n",
                   "1\n\r\n2\r\n3\r\n"},
        DebrisCase{"OtherCountsAndEmptyLinesAsTheLookupPassesThem",
                   "3 a Q\r\n\r\n7 b Q\r\n3 c Q\r\n",
                   "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n",
                   "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n"},
        // Not the debris of a save: left as the rules read it.
        DebrisCase{"FewerLinesThanCalledForStay", "3 a Q\r\n3 b R\r\n",
                   "1\r\n2\r\n3\r\n4\r\n", "1\r\n2\r\n3\r\n4\r\n"},
        DebrisCase{"AnOpenLastLineThatIsCalledForIsEnded", "3 a Q\r\n",
                   "1\r\n2\r\n3", "1\r\n2\r\n3\r\n"},
        DebrisCase{"ACountThatIsNoNumberLeavesEverything", "3 a Q\r\nx b R\r\n",
                   "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n",
                   "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n", true}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(BankDurabilityTest, ReadersPassOverDebrisAndAddingRemovesIt) {
  // A save killed after its choices: they are there, its line is not.
  StoredQuestion lost = SelfNamedQuestion("lost", 4);
  MultipleChoiceBankBytes bytes = BankBytes({SelfNamedQuestion("1", 4), lost});
  bytes.questions = BankBytes({SelfNamedQuestion("1", 4)}).questions;
  bytes.WriteTo(folder_);
  EXPECT_EQ(Ids(), (std::vector<std::string>{"1"}));
  AddQuestion(SelfNamedQuestion("2", 4));
  EXPECT_EQ(Ids(), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(CheckBankFiles(folder_.path(), /*exact=*/true), "");
}

// A kill at every file call of a save and of a start-over: afterwards the
// bank holds every question saved before (or, after a start-over, none of
// them, or all of them while the question file was not yet emptied), the
// one being saved whole or not at all, and the next question saved reads
// back with its own choices.
enum class Interrupted { kSave, kStartOver, kBatchAdd };

class BankKillTest : public BankDurabilityTest,
                     public ::testing::WithParamInterface<Interrupted> {};

TEST_P(BankKillTest, EveryCallLeavesABankThatTakesTheNextQuestion) {
  const std::vector<StoredQuestion> before = {SelfNamedQuestion("1", 4),
                                              SelfNamedQuestion("2", 3),
                                              SelfNamedQuestion("3", 4)};
  const std::vector<std::string> before_ids = {"1", "2", "3"};
  int kills = 0;
  for (int call = 0;; ++call) {
    SCOPED_TRACE("killed at call " + std::to_string(call + 1));
    WriteBank(before);
    FaultyFileHost host;
    UseFileHost(host);
    {
      MultipleChoiceFiles bank = MultipleChoiceFiles::Bank(machine());
      MultipleChoiceFiles scratch = MultipleChoiceFiles::Scratch(machine());
      try {
        if (GetParam() == Interrupted::kSave) {
          ASSERT_TRUE(OpenBankForAdding(bank.All()));
          Stage(scratch, SelfNamedQuestion("new", 4));
          host.Arm({.op = FileOp::kAny, .after = call, .kill = true});
          SaveMultipleChoiceQuestion(4, scratch, bank);
        } else if (GetParam() == Interrupted::kBatchAdd) {
          host.Arm({.op = FileOp::kAny, .after = call, .kill = true});
          QuestionBatch batch(host, machine().io);
          AddTo(batch, kBatch);
          CodeRange codes;
          batch.Commit(QuestionKind::kMultipleChoice, codes);
        } else {
          host.Arm({.op = FileOp::kAny, .after = call, .kill = true});
          CreateBank(bank.All());
        }
      } catch (const RuntimeError& error) {
        EXPECT_TRUE(host.dead()) << error.what();
      }
    }
    const bool killed = host.dead();
    UseFileHost(PosixFileHost());
    std::vector<std::string> ids = Ids();
    EXPECT_EQ(CheckBankFiles(folder_.path(), /*exact=*/false), "");
    if (GetParam() != Interrupted::kStartOver) {
      std::vector<std::string> with_new = before_ids;
      if (GetParam() == Interrupted::kSave) {
        with_new.emplace_back("new");
      } else {
        with_new.insert(with_new.end(), {"b1", "b2", "b3"});
      }
      EXPECT_TRUE(ids == before_ids || ids == with_new);
      if (!killed) {
        EXPECT_EQ(ids, with_new);
      }
    } else {
      EXPECT_TRUE(ids.empty() || ids == before_ids);
      if (!killed) {
        EXPECT_TRUE(ids.empty());
      }
    }
    AddQuestion(SelfNamedQuestion("next", 4));
    ids.emplace_back("next");
    EXPECT_EQ(Ids(), ids);
    EXPECT_EQ(CheckBankFiles(folder_.path(), /*exact=*/true), "");
    if (!killed) break;
    ++kills;
  }
  EXPECT_GE(kills, 8);  // every call of the interrupted step was reached
}

INSTANTIATE_TEST_SUITE_P(Steps, BankKillTest,
                         ::testing::Values(Interrupted::kSave,
                                           Interrupted::kStartOver,
                                           Interrupted::kBatchAdd),
                         [](const auto& param_info) {
                           return param_info.param == Interrupted::kSave
                                      ? "Save"
                                  : param_info.param == Interrupted::kBatchAdd
                                      ? "Batch"
                                      : "StartOver";
                         });

}  // namespace
}  // namespace talno::testing
