#include "bank/question_bank.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>
#include <string>
#include <vector>

#include "support/faulty_file_host.h"
#include "support/screen_test.h"

namespace talno::testing {
namespace {

// A multiple-choice question as it should read back.
struct Expected {
  int count;
  char answer;
  std::string text;
  std::vector<std::string> choices;
};

// The question line of the scratch file, as the entry screen writes it.
std::string LineOf(const Expected& q) {
  return std::to_string(q.count) + " " + q.answer + q.text;
}

class QuestionBankTest : public ScreenTest {
 protected:
  // The multiple-choice bank files, the choice files empty unless given.
  void WriteMultipleChoiceBank(std::string_view questions,
                               std::string_view choices_of_three = "") {
    folder_.Write("mcquest.dat", questions);
    folder_.Write("mcchoice.001", choices_of_three);
    folder_.Write("mcchoice.002", "");
    folder_.Write("mcchoice.003", "");
  }
  // Leaves a question in the scratch files the way the entry screen does:
  // created, written, still open for writing.
  static void StageTrueFalse(TextFile& scratch, std::string_view line) {
    scratch.Create();
    scratch.WriteLn(line);
  }
  static void StageMultipleChoice(MultipleChoiceFiles& scratch,
                                  const Expected& q) {
    scratch.questions.Create();
    for (TextFile& choices : scratch.choices) choices.Create();
    scratch.questions.WriteLn(LineOf(q));
    for (const std::string& choice : q.choices) {
      scratch.ChoicesFor(q.count).WriteLn(choice);
    }
  }
  static void OpenForAppending(MultipleChoiceFiles& bank) {
    bank.questions.Append();
    for (TextFile& choices : bank.choices) choices.Append();
  }
  static void CreateAll(MultipleChoiceFiles& bank) {
    bank.questions.Create();
    for (TextFile& choices : bank.choices) choices.Create();
  }

  // Every code of the bank reads back as expected, and the next one is
  // beyond the end.
  void ExpectMultipleChoiceBank(const std::vector<Expected>& expected) {
    MultipleChoiceFiles bank = MultipleChoiceFiles::Bank(machine());
    MultipleChoiceQuestion q;
    for (size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE("code " + std::to_string(i + 1));
      ASSERT_TRUE(
          ReadMultipleChoiceQuestion(bank, static_cast<int16_t>(i + 1), q));
      ExpectQuestion(q, expected[i]);
    }
    EXPECT_FALSE(ReadMultipleChoiceQuestion(
        bank, static_cast<int16_t>(expected.size() + 1), q));
  }
  static void ExpectQuestion(const MultipleChoiceQuestion& q,
                             const Expected& expected) {
    EXPECT_EQ(q.choice_count, expected.count);
    EXPECT_EQ(q.answer, expected.answer);
    EXPECT_EQ(q.text, expected.text);
    std::vector<std::string> want = expected.choices;
    want.resize(5);
    EXPECT_EQ(std::vector<std::string>(q.choices.begin(), q.choices.end()),
              want);
  }
  void ExpectTrueFalseBank(const std::vector<std::string>& lines) {
    TextFile bank(machine(), kTrueFalseQuestionFile);
    TrueFalseQuestion q;
    for (size_t i = 0; i < lines.size(); ++i) {
      SCOPED_TRACE("code " + std::to_string(i + 1));
      ASSERT_TRUE(ReadTrueFalseQuestion(bank, static_cast<int16_t>(i + 1), q));
      EXPECT_EQ(std::string(1, q.answer) + q.text, lines[i]);
    }
    EXPECT_FALSE(
        ReadTrueFalseQuestion(bank, static_cast<int16_t>(lines.size() + 1), q));
  }
};

TEST_F(QuestionBankTest, SaveTrueFalseAppendsTheLineAndFlushes) {
  folder_.Write("tfquest.dat", "T one\r\n");
  TextFile bank(machine(), kTrueFalseQuestionFile);
  TextFile scratch(machine(), kTrueFalseScratchFile);
  ASSERT_TRUE(bank.TryAppend());

  StageTrueFalse(scratch, "F Is water dry?");
  SaveTrueFalseQuestion(scratch, bank);
  // Flushed: the bytes are there while the bank is still open.
  EXPECT_EQ(folder_.Read("tfquest.dat"), "T one\r\nF Is water dry?\r\n");

  StageTrueFalse(scratch, "T ");  // a question typed as an empty line
  SaveTrueFalseQuestion(scratch, bank);
  EXPECT_EQ(ToHex(folder_.Read("tfquest.dat")),
            ToHex("T one\r\nF Is water dry?\r\n" + Hex("54 20 0D 0A")));
  EXPECT_EQ(folder_.Read("tftem.dat"), "T \r\n");  // the scratch file stays

  TrueFalseQuestion q;
  ASSERT_TRUE(ReadTrueFalseQuestion(bank, 3, q));
  EXPECT_EQ(q.answer, 'T');
  EXPECT_EQ(q.text, " ");
  bank.Close();
  scratch.Close();
}

TEST_F(QuestionBankTest, ChoiceGroupsStayAlignedWithTheirQuestions) {
  const std::vector<Expected> questions = {
      {3, 'b', " First", {"a1", "", "c1"}},  // an empty choice
      {5, 'e', " Second", {"v", "w", "x", "y", "z"}},
      {3, 'a', " ", {"p", "q", "r"}},  // an empty question
  };
  {
    MultipleChoiceFiles bank = MultipleChoiceFiles::Bank(machine());
    MultipleChoiceFiles scratch = MultipleChoiceFiles::Scratch(machine());
    CreateAll(bank);
    for (const Expected& q : questions) {
      StageMultipleChoice(scratch, q);
      SaveMultipleChoiceQuestion(q.count, scratch, bank);
    }
    // All four files flushed after each save.
    EXPECT_EQ(folder_.Read("mcquest.dat"),
              "3 b First\r\n5 e Second\r\n" + Hex("33 20 61 20 0D 0A"));
    EXPECT_EQ(
        ToHex(folder_.Read("mcchoice.001")),
        ToHex(Hex("61 31 0D 0A  0D 0A  63 31 0D 0A") + "p\r\nq\r\nr\r\n"));
    EXPECT_EQ(folder_.Read("mcchoice.002"), "");
    EXPECT_EQ(folder_.Read("mcchoice.003"), "v\r\nw\r\nx\r\ny\r\nz\r\n");
    EXPECT_EQ(folder_.Read("mctemc1.dat"), "p\r\nq\r\nr\r\n");
    EXPECT_EQ(folder_.Read("mctemc3.dat"), "");
  }

  // By code, in any order and repeated; the third question's choices are
  // lines 4 to 6 of mcchoice.001.
  MultipleChoiceFiles bank = MultipleChoiceFiles::Bank(machine());
  MultipleChoiceQuestion q;
  for (int code : {3, 1, 3, 2, 1}) {
    SCOPED_TRACE("code " + std::to_string(code));
    ASSERT_TRUE(
        ReadMultipleChoiceQuestion(bank, static_cast<int16_t>(code), q));
    ExpectQuestion(q, questions[code - 1]);
  }
  for (int code : {0, -1, -32768, 4, 32767}) {
    SCOPED_TRACE("code " + std::to_string(code));
    ASSERT_TRUE(ReadMultipleChoiceQuestion(bank, 2, q));
    EXPECT_FALSE(
        ReadMultipleChoiceQuestion(bank, static_cast<int16_t>(code), q));
    ExpectQuestion(q, {0, 0, "", {}});
  }
}

TEST_F(QuestionBankTest, TrueFalseCodesAnyOrderRepeatedAndOutOfRange) {
  folder_.Write("tfquest.dat", "T one\r\nF two\r\nT three\r\n");
  TextFile bank(machine(), kTrueFalseQuestionFile);
  TrueFalseQuestion q;
  const struct {
    int code;
    const char* line;
  } found[] = {{3, "T three"}, {1, "T one"}, {3, "T three"}, {2, "F two"}};
  for (const auto& c : found) {
    ASSERT_TRUE(ReadTrueFalseQuestion(bank, static_cast<int16_t>(c.code), q))
        << c.code;
    EXPECT_EQ(std::string(1, q.answer) + q.text, c.line);
  }
  for (int code : {0, -1, 4, 32767}) {
    ASSERT_TRUE(ReadTrueFalseQuestion(bank, 1, q));
    EXPECT_FALSE(ReadTrueFalseQuestion(bank, static_cast<int16_t>(code), q))
        << code;
    EXPECT_EQ(q.answer, 0) << code;
    EXPECT_EQ(q.text, "") << code;
  }
}

TEST_F(QuestionBankTest, EmptyBankHasNoQuestions) {
  folder_.Write("tfquest.dat", "");
  WriteMultipleChoiceBank("");
  ExpectTrueFalseBank({});
  ExpectMultipleChoiceBank({});
  TextFile bank(machine(), kTrueFalseQuestionFile);
  bank.Reset();
  TrueFalseQuestion q;
  EXPECT_FALSE(ReadNextTrueFalseQuestion(bank, q));
}

TEST_F(QuestionBankTest, BankEndingInCharacter26IsReadUpToItAndCutOnAppend) {
  folder_.Write("tfquest.dat", "T one\r\nF two\r\n" + Hex("1A 1A"));
  ExpectTrueFalseBank({"T one", "F two"});
  {
    TextFile bank(machine(), kTrueFalseQuestionFile);
    TextFile scratch(machine(), kTrueFalseScratchFile);
    ASSERT_TRUE(bank.TryAppend());
    StageTrueFalse(scratch, "T three");
    SaveTrueFalseQuestion(scratch, bank);
  }
  EXPECT_EQ(ToHex(folder_.Read("tfquest.dat")),
            ToHex("T one\r\nF two\r\nT three\r\n"));
  ExpectTrueFalseBank({"T one", "F two", "T three"});
}

TEST_F(QuestionBankTest, LineEndedByLineFeedAloneJoinsTheNextLine) {
  folder_.Write("tfquest.dat", "T one" + Hex("0A") + "F two\r\nT three\r\n");
  ExpectTrueFalseBank({"T one\nF two", "T three"});
}

TEST_F(QuestionBankTest, FieldsLongerThan255AreCutAndTheirLinesSkipped) {
  folder_.Write("tfquest.dat", "T " + std::string(300, 'x') + "\r\nF next\r\n");
  ExpectTrueFalseBank({"T " + std::string(254, 'x'), "F next"});

  WriteMultipleChoiceBank(
      "3 a Q" + std::string(260, 'q') + "\r\n3 b R\r\n",
      std::string(300, 'c') + "\r\ntwo\r\nthree\r\nd\r\ne\r\nf\r\n");
  ExpectMultipleChoiceBank({
      {3,
       'a',
       " Q" + std::string(253, 'q'),
       {std::string(255, 'c'), "two", "three"}},
      {3, 'b', " R", {"d", "e", "f"}},
  });
}

TEST_F(QuestionBankTest, CountThatIsNotANumberEndsTheRead) {
  WriteMultipleChoiceBank("3 a Good\r\nx b Bad\r\n", "1\r\n2\r\n3\r\n");
  MultipleChoiceFiles bank = MultipleChoiceFiles::Bank(machine());
  MultipleChoiceQuestion q;
  EXPECT_TRUE(ReadMultipleChoiceQuestion(bank, 1, q));
  try {
    ReadMultipleChoiceQuestion(bank, 2, q);
    ADD_FAILURE() << "no run-time error";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.code(), kInvalidNumericFormat);
  }
}

TEST_F(QuestionBankTest, ReadNextWalksTheWholeBankInCodeOrder) {
  folder_.Write("tfquest.dat", "T one\r\nF \r\nT three\r\n");
  // The choice files are not needed: they do not even exist here.
  folder_.Write("mcquest.dat", "3 b First\r\n5 e \r\n4 d Third\r\n");

  TextFile tf(machine(), kTrueFalseQuestionFile);
  ASSERT_TRUE(tf.TryReset());
  std::vector<std::string> tf_lines;
  TrueFalseQuestion t;
  while (ReadNextTrueFalseQuestion(tf, t))
    tf_lines.push_back(t.answer + t.text);
  EXPECT_EQ(tf_lines, (std::vector<std::string>{"T one", "F ", "T three"}));
  EXPECT_FALSE(ReadNextTrueFalseQuestion(tf, t));

  TextFile mc(machine(), kMultipleChoiceQuestionFile);
  ASSERT_TRUE(mc.TryReset());
  std::vector<std::string> mc_lines;
  MultipleChoiceQuestion m;
  while (ReadNextMultipleChoiceQuestion(mc, m)) {
    mc_lines.push_back(std::to_string(m.choice_count) + m.answer + m.text);
    EXPECT_EQ(m.choices[0], "");
  }
  EXPECT_EQ(mc_lines,
            (std::vector<std::string>{"3b First", "5e ", "4d Third"}));
}

// Finding a question by its code passes over the lines before it; it must
// land where reading every line whole lands, even on lines the entry screens
// never write (empty, LF alone, longer than 255, a count of no group).
TEST_F(QuestionBankTest, ByCodeAgreesWithReadingEveryLine) {
  folder_.Write("tfquest.dat", "T one\r\n\r\nF three\r\nT a" + Hex("0A") +
                                   "b\r\nF " + std::string(400, 'x') +
                                   "\r\n\rT six\r\n" + Hex("1A"));
  TextFile walk(machine(), kTrueFalseQuestionFile);
  walk.Reset();
  TextFile bank(machine(), kTrueFalseQuestionFile);
  TrueFalseQuestion next;
  TrueFalseQuestion found;
  int code = 0;
  while (ReadNextTrueFalseQuestion(walk, next)) {
    ++code;
    SCOPED_TRACE("code " + std::to_string(code));
    ASSERT_TRUE(ReadTrueFalseQuestion(bank, static_cast<int16_t>(code), found));
    EXPECT_EQ(found.answer, next.answer);
    EXPECT_EQ(found.text, next.text);
  }
  EXPECT_EQ(code, 5);  // the empty line took the next one with it
  EXPECT_FALSE(
      ReadTrueFalseQuestion(bank, static_cast<int16_t>(code + 1), found));

  WriteMultipleChoiceBank("3 a One\r\n7 b No group\r\n3 c " +
                              std::string(300, 'y') +
                              "\r\n0 d Zero\r\n3 b Last\r\n",
                          "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n");
  ExpectMultipleChoiceBank({
      {3, 'a', " One", {"1", "2", "3"}},
      {7, 'b', " No group", {}},
      {3, 'c', " " + std::string(254, 'y'), {"4", "5", "6"}},
      {0, 'd', " Zero", {}},
      {3, 'b', " Last", {"7", "8", "9"}},
  });
}

// Reading a bank whole takes a line from the read buffer in one go when the
// buffer holds all of it, and byte by byte when it does not: lines of every
// form come back the same wherever a refill of the 64 KiB buffer falls,
// before, inside or just after each of them, as records and as views (a
// view of a choice read before a refill of its file must not be left
// pointing into the refilled buffer).
constexpr size_t kReadBuffer = size_t{64} * 1024;
constexpr size_t kMostBefore = 40;  // the places tried before the lines

// `count` lines of nearly the same length that fill `total` bytes with
// their CR LFs, each `head` and then filling; each line read back whole
// goes to `lines`.
std::string Filler(size_t total, size_t count, const std::string& head,
                   std::vector<std::string>& lines) {
  std::string bytes;
  for (size_t i = 0; i < count; ++i) {
    const size_t size = total / count + (i < total % count ? 1 : 0);
    const std::string line = head + std::string(size - head.size() - 2, 'f');
    bytes += line + "\r\n";
    lines.push_back(line);
  }
  return bytes;
}

// The questions of bank files opened for reading, through views copied as
// they come: "3a text" for each, its choices added to `choices`.
std::vector<std::string> ViewEveryQuestion(MultipleChoiceFiles& bank,
                                           std::vector<std::string>& choices) {
  std::vector<std::string> records;
  MultipleChoiceQuestion held;
  MultipleChoiceView view;
  while (ViewNextMultipleChoiceQuestion(bank, held, view)) {
    records.push_back(std::to_string(view.choice_count) + view.answer +
                      std::string(view.text));
    for (int i = 0; i < view.choice_count; ++i) {
      choices.emplace_back(view.choices[i]);
    }
  }
  return records;
}

TEST_F(QuestionBankTest, ReadNextTrueFalseTheSameWhereverTheBufferEnds) {
  // An empty line takes the next with it: its CR is the answer letter.
  const std::string lines = "T plain\r\n\r\nF joined\r\nF " +
                            std::string(300, 'x') +
                            "\r\nT\r\nF cr alone\rT after\r\nF last\r\n";
  const std::vector<std::string> records = {
      "T plain", "\r\nF joined", "F " + std::string(254, 'x'),
      "T",       "F cr alone",   "T after",
      "F last"};
  for (size_t before = 0; before <= kMostBefore; ++before) {
    SCOPED_TRACE("the buffer ends " + std::to_string(before) +
                 " bytes before the lines");
    const size_t filling = kReadBuffer - before;
    std::vector<std::string> expected;
    folder_.Write("tfquest.dat",
                  Filler(filling, filling / 100, "T ", expected) + lines);
    expected.insert(expected.end(), records.begin(), records.end());
    TextFile tf(machine(), kTrueFalseQuestionFile);
    ASSERT_TRUE(tf.TryReset());
    std::vector<std::string> read;
    TrueFalseQuestion t;
    while (ReadNextTrueFalseQuestion(tf, t)) read.push_back(t.answer + t.text);
    EXPECT_EQ(read, expected);
    // The same read through views, copied as they come.
    ASSERT_TRUE(tf.TryReset());
    std::vector<std::string> viewed;
    TrueFalseView v;
    while (ViewNextTrueFalseQuestion(tf, t, v)) {
      viewed.push_back(v.answer + std::string(v.text));
    }
    EXPECT_EQ(viewed, expected);
    tf.Close();
  }
}

// The question lines of the plain form and of others (a number with a sign
// or a blank before it), with their choices, after as many lines and choice
// lines as put them where the buffers end.
TEST_F(QuestionBankTest, ReadNextMultipleChoiceTheSameWhereverTheBufferEnds) {
  const std::string lines =
      "3 a Plain\r\n03 b Zeros\r\n+3 c Signed\r\n"
      " 3 a Blank\r\n3 b " +
      std::string(300, 'q') + "\r\n3 c Last\r\n";
  const std::vector<std::string> records = {"3a Plain",
                                            "3b Zeros",
                                            "3c Signed",
                                            "3a Blank",
                                            "3b " + std::string(254, 'q'),
                                            "3c Last"};
  // Eighteen choices, some longer than a field, some ended by a CR alone.
  std::string choice_lines;
  std::vector<std::string> choices;
  for (int i = 0; i < 18; ++i) {
    const std::string choice =
        i % 4 == 1 ? std::string(260, 'k') : "choice " + std::to_string(i);
    choice_lines += choice + (i % 5 == 2 ? "\r" : "\r\n");
    choices.push_back(choice.substr(0, 255));
  }
  for (size_t before = 0; before <= kMostBefore; ++before) {
    SCOPED_TRACE("the buffers end " + std::to_string(before) +
                 " bytes before the lines");
    const size_t filling = kReadBuffer - before;
    // More than a buffer's worth after them, so that the refill in a
    // group overwrites what the group's first choices were read from.
    std::vector<std::string> fill_lines;
    std::vector<std::string> want_choices;
    std::vector<std::string> after_lines;
    std::vector<std::string> after_choices;
    WriteMultipleChoiceBank(
        Filler(filling, filling / 100, "3 a ", fill_lines) + lines +
            Filler(kReadBuffer + 5000, 800, "3 a ", after_lines),
        Filler(filling, 3 * (filling / 100), "", want_choices) + choice_lines +
            Filler(kReadBuffer + 5000, 2400, "", after_choices));
    std::vector<std::string> want_records;
    want_records.reserve(fill_lines.size() + records.size() +
                         after_lines.size());
    for (const std::string& line : fill_lines) {
      want_records.push_back("3a" + line.substr(3));
    }
    want_records.insert(want_records.end(), records.begin(), records.end());
    for (const std::string& line : after_lines) {
      want_records.push_back("3a" + line.substr(3));
    }
    want_choices.insert(want_choices.end(), choices.begin(), choices.end());
    want_choices.insert(want_choices.end(), after_choices.begin(),
                        after_choices.end());

    MultipleChoiceFiles bank = MultipleChoiceFiles::Bank(machine());
    for (TextFile* file : bank.All()) file->Reset();
    std::vector<std::string> read_records;
    std::vector<std::string> read_choices;
    MultipleChoiceQuestion m;
    while (ReadNextMultipleChoiceQuestion(bank, m)) {
      read_records.push_back(std::to_string(m.choice_count) + m.answer +
                             m.text);
      read_choices.insert(read_choices.end(), m.choices.begin(),
                          m.choices.begin() + m.choice_count);
    }
    EXPECT_EQ(read_records, want_records);
    EXPECT_EQ(read_choices, want_choices);
    for (TextFile* file : bank.All()) file->Reset();
    std::vector<std::string> viewed_choices;
    EXPECT_EQ(ViewEveryQuestion(bank, viewed_choices), want_records);
    EXPECT_EQ(viewed_choices, want_choices);
    for (TextFile* file : bank.All()) file->Close();
  }
}

// A save that fails part-way leaves the bank as it was before the save, so
// no question ever reads back with another question's choices, and ends with
// the failure's own number.
struct SaveFault {
  const char* name;
  int count;  // 0 for true/false, else the choice count of the save
  FileFault fault;
  int code;
};

void PrintTo(const SaveFault& fault, std::ostream* out) { *out << fault.name; }

class QuestionBankSaveFaultTest
    : public QuestionBankTest,
      public ::testing::WithParamInterface<SaveFault> {};

const std::vector<Expected> kBefore = {
    {3, 'b', " First", {"a1", "b1", "c1"}},
    {5, 'c', " Second", {"a2", "b2", "c2", "d2", "e2"}},
};

Expected StagedQuestion(int count) {
  Expected q{count, 'a', " New", {}};
  for (int i = 0; i < count; ++i) q.choices.push_back("n" + std::to_string(i));
  return q;
}

TEST_P(QuestionBankSaveFaultTest, LeavesTheBankAsBeforeAndEndsWithTheCode) {
  const SaveFault& c = GetParam();
  folder_.Write("tfquest.dat", "T one\r\nF two\r\n");
  folder_.Write("mcquest.dat", "3 b First\r\n5 c Second\r\n");
  folder_.Write("mcchoice.001", "a1\r\nb1\r\nc1\r\n");
  folder_.Write("mcchoice.002", "");
  folder_.Write("mcchoice.003", "a2\r\nb2\r\nc2\r\nd2\r\ne2\r\n");
  const char* kBankFiles[] = {"tfquest.dat", "mcquest.dat", "mcchoice.001",
                              "mcchoice.002", "mcchoice.003"};
  std::vector<std::string> bytes_before;
  for (const char* name : kBankFiles)
    bytes_before.push_back(folder_.Read(name));

  FaultyFileHost host;
  UseFileHost(host);
  int code = 0;
  {
    TextFile tf_bank(machine(), kTrueFalseQuestionFile);
    TextFile tf_scratch(machine(), kTrueFalseScratchFile);
    MultipleChoiceFiles bank = MultipleChoiceFiles::Bank(machine());
    MultipleChoiceFiles scratch = MultipleChoiceFiles::Scratch(machine());
    try {
      if (c.count == 0) {
        ASSERT_TRUE(tf_bank.TryAppend());
        StageTrueFalse(tf_scratch, "T three");
        host.Arm(c.fault);
        SaveTrueFalseQuestion(tf_scratch, tf_bank);
      } else {
        OpenForAppending(bank);
        StageMultipleChoice(scratch, StagedQuestion(c.count));
        host.Arm(c.fault);
        SaveMultipleChoiceQuestion(c.count, scratch, bank);
      }
    } catch (const RuntimeError& error) {
      code = error.code();
    }
    host.Disarm();
  }  // the files close as they would while the error unwinds
  EXPECT_EQ(code, c.code);
  EXPECT_GE(host.injected(), 1);
  for (size_t i = 0; i < bytes_before.size(); ++i) {
    EXPECT_EQ(ToHex(folder_.Read(kBankFiles[i])), ToHex(bytes_before[i]))
        << kBankFiles[i];
  }

  // The next visit adds its question after the intact ones.
  UseFileHost(PosixFileHost());
  if (c.count == 0) {
    {
      TextFile bank(machine(), kTrueFalseQuestionFile);
      TextFile scratch(machine(), kTrueFalseScratchFile);
      bank.Append();
      StageTrueFalse(scratch, "T three");
      SaveTrueFalseQuestion(scratch, bank);
    }
    ExpectTrueFalseBank({"T one", "F two", "T three"});
  } else {
    {
      MultipleChoiceFiles bank = MultipleChoiceFiles::Bank(machine());
      MultipleChoiceFiles scratch = MultipleChoiceFiles::Scratch(machine());
      OpenForAppending(bank);
      StageMultipleChoice(scratch, StagedQuestion(c.count));
      SaveMultipleChoiceQuestion(c.count, scratch, bank);
    }
    std::vector<Expected> after = kBefore;
    after.push_back(StagedQuestion(c.count));
    ExpectMultipleChoiceBank(after);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QuestionBankSaveFaultTest,
    ::testing::Values(
        SaveFault{
            "TrueFalseNoSpace",
            0,
            {.op = FileOp::kWrite, .error = ENOSPC, .file = "tfquest.dat"},
            101},
        SaveFault{"TrueFalseReadOnly",
                  0,
                  {.op = FileOp::kWrite, .error = EROFS, .file = "tfquest.dat"},
                  150},
        SaveFault{"TrueFalseScratchDenied",
                  0,
                  {.op = FileOp::kOpen, .error = EACCES, .file = "tftem.dat"},
                  5},
        // The question line is already handed over when its choices fail.
        SaveFault{
            "ChoicesNoSpaceAfterTheQuestionLine",
            3,
            {.op = FileOp::kWrite, .error = ENOSPC, .file = "mcchoice.001"},
            101},
        SaveFault{
            "ChoicesReadOnly",
            5,
            {.op = FileOp::kWrite, .error = EROFS, .file = "mcchoice.003"},
            150},
        SaveFault{
            "QuestionLineDenied",
            4,
            {.op = FileOp::kWrite, .error = EACCES, .file = "mcquest.dat"},
            5},
        SaveFault{"ChoiceScratchDenied",
                  3,
                  {.op = FileOp::kOpen, .error = EACCES, .file = "mctemc2.dat"},
                  5},
        // The question line is still held unwritten when the choices fail.
        SaveFault{"ChoiceScratchUnreadable",
                  5,
                  {.op = FileOp::kRead, .error = EIO, .file = "mctemc3.dat"},
                  100}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace talno::testing
