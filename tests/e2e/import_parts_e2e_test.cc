// An import of a file large enough to be read in parts on worker threads,
// through the built program: every question's bank lines land in file
// order and every refusal is told in order with its line in the file.
#include <gtest/gtest.h>

#include <string>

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

PartsFile Make(bool csv) {
  PartsFile file;
  file.name = csv ? "big.csv" : "big.gift";
  int line = 1;
  if (csv) {
    file.text = "kind,code,answer,question,choice a,choice b,choice c\r\n";
    ++line;
  }
  for (int i = 0; i < kQuestions; ++i) {
    const std::string n = std::to_string(i);
    // Texts with a comma, quoted in CSV, and choices named by the question.
    const std::string text = (i % 2 == 0 ? "Q, " : "M, ") + n;
    const std::string a = "a" + n;
    const std::string b = "b" + n;
    const std::string c = i % kEvery == kEvery - 1 ? "" : "c" + n;
    if (i % 2 == 0 && c.empty()) {
      file.text += csv ? "mc,,a,\"" + text + "\"," + a + "," + b + ",\r\n"
                       : text + " {=" + a + " ~" + b + "}\n\n";
    } else if (i % 2 == 0) {
      file.text += csv ? "tf,,T,\"" + text + "\",,,\r\n" : text + " {T}\n\n";
    } else {
      file.text +=
          csv ? "mc,,a,\"" + text + "\"," + a + "," + b + "," + c + "\r\n"
              : text + " {=" + a + " ~" + b + (c.empty() ? "" : " ~" + c) +
                    "}\n\n";
    }
    if (c.empty()) {
      file.refusals +=
          file.name + ":" + std::to_string(line) + ": " + kTwoChoices + "\n";
    } else if (i % 2 == 0) {
      file.true_false += "T " + text + "\r\n";
      ++file.added_true_false;
    } else {
      file.multiple_choice += "3 a " + text + "\r\n";
      file.choices += a + "\r\n" + b + "\r\n" + c + "\r\n";
      ++file.added_multiple_choice;
    }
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
