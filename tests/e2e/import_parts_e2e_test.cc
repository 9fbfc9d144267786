// An import of a file large enough to be read in parts on worker threads,
// through the built program: every question's bank lines land in file
// order and every refusal is told in order with its line in the file.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "e2e/plain_run.h"
#include "e2e/work_folder.h"

namespace talno::e2e {
namespace {

// A file of kQuestions questions, true/false and multiple choice in turn,
// every kEvery-th one with two choices (refused), with the bank files and
// the refusals it must give.
constexpr int kQuestions = 60000;  // about 1.5 MB, a dozen parts or more
constexpr int kEvery = 997;
constexpr char kTwoChoices[] = "2 choices; a question has 3 to 5";

struct PartsFile {
  std::string name;
  std::string text;
  std::string true_false;       // tfquest.dat
  std::string multiple_choice;  // mcquest.dat
  std::string choices;          // mcchoice.001
  std::string refusals;         // standard error
  int added_true_false = 0;
  int added_multiple_choice = 0;
};

std::string Concat(std::initializer_list<std::string_view> parts) {
  std::string all;
  for (const std::string_view part : parts) all.append(part);
  return all;
}

// Question i: true/false and multiple choice in turn, texts with a comma
// (quoted in CSV), choices named by the question; every kEvery-th one has
// two choices.
struct Question {
  bool true_false = false;
  bool refused = false;
  std::string text;
  std::string a;
  std::string b;
  std::string c;
};

Question QuestionAt(int i) {
  const std::string n = std::to_string(i);
  Question question;
  question.refused = i % kEvery == kEvery - 1;
  question.true_false = i % 2 == 0 && !question.refused;
  question.text = Concat({i % 2 == 0 ? "Q, " : "M, ", n});
  question.a = Concat({"a", n});
  question.b = Concat({"b", n});
  if (!question.refused) question.c = Concat({"c", n});
  return question;
}

std::string GiftOf(const Question& q) {
  if (q.true_false) return Concat({q.text, " {T}\n\n"});
  return Concat(
      {q.text, " {=", q.a, " ~", q.b, q.refused ? "" : " ~", q.c, "}\n\n"});
}

std::string CsvOf(const Question& q) {
  if (q.true_false) return Concat({"tf,,T,\"", q.text, "\",,,\r\n"});
  return Concat({"mc,,a,\"", q.text, "\",", q.a, ",", q.b, ",", q.c, "\r\n"});
}

// What question `q`, at `line` of the file, must give.
void Expect(const Question& q, int line, PartsFile& file) {
  if (q.refused) {
    file.refusals +=
        Concat({file.name, ":", std::to_string(line), ": ", kTwoChoices, "\n"});
  } else if (q.true_false) {
    file.true_false += Concat({"T ", q.text, "\r\n"});
    ++file.added_true_false;
  } else {
    file.multiple_choice += Concat({"3 a ", q.text, "\r\n"});
    file.choices += Concat({q.a, "\r\n", q.b, "\r\n", q.c, "\r\n"});
    ++file.added_multiple_choice;
  }
}

PartsFile Make(bool csv) {
  PartsFile file;
  file.name = csv ? "big.csv" : "big.gift";
  int line = 1;
  if (csv) {
    file.text = "kind,code,answer,question,choice a,choice b,choice c\r\n";
    ++line;
  }
  for (int i = 0; i < kQuestions; ++i) {
    const Question question = QuestionAt(i);
    file.text += csv ? CsvOf(question) : GiftOf(question);
    Expect(question, line, file);
    line += csv ? 1 : 2;
  }
  return file;
}

class ImportPartsE2eTest : public ::testing::TestWithParam<bool> {};

TEST_P(ImportPartsE2eTest, EveryLineAndRefusalInFileOrder) {
  const PartsFile file = Make(GetParam());
  WorkFolder folder;
  folder.Write(file.name, file.text);
  const PlainRun run = RunWithoutTerminal(
      folder.path(), TALNO_BINARY, {"import", "--skip-invalid", file.name});
  EXPECT_EQ(run.exit_status, 1) << run.err;
  EXPECT_EQ(run.err, file.refusals);
  const std::string tf = std::to_string(file.added_true_false);
  const std::string mc = std::to_string(file.added_multiple_choice);
  EXPECT_EQ(run.out.rfind("Added " + tf + " true/false questions (codes 1-" +
                              tf + ") and " + mc +
                              " multiple-choice questions (codes 1-" + mc + ")",
                          0),
            0u)
      << run.out;
  EXPECT_EQ(folder.Read("tfquest.dat"), file.true_false);
  EXPECT_EQ(folder.Read("mcquest.dat"), file.multiple_choice);
  EXPECT_EQ(folder.Read("mcchoice.001"), file.choices);
}

INSTANTIATE_TEST_SUITE_P(GiftAndCsv, ImportPartsE2eTest,
                         ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) {
                           return std::string(param.param ? "Csv" : "Gift");
                         });

}  // namespace
}  // namespace talno::e2e
