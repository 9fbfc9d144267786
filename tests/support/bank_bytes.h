// The bytes of a multiple-choice bank (mcquest.dat and the three choice
// files) for a list of questions, for tests and benchmarks that need a bank
// on disk. Header-only so that the end-to-end tests can use it too.
#ifndef TALNO_TESTS_SUPPORT_BANK_BYTES_H_
#define TALNO_TESTS_SUPPORT_BANK_BYTES_H_

#include <array>
#include <string>
#include <vector>

namespace talno::testing {

struct StoredQuestion {
  int choice_count;  // 3, 4 or 5
  char answer;
  std::string text;  // as typed, without the blank before it
  std::vector<std::string> choices;
};

struct MultipleChoiceBankBytes {
  std::string questions;               // mcquest.dat
  std::array<std::string, 3> choices;  // mcchoice.001 to mcchoice.003

  static constexpr std::array<const char*, 4> kFileNames = {
      "mcquest.dat", "mcchoice.001", "mcchoice.002", "mcchoice.003"};
  const std::string& Bytes(int file) const {
    return file == 0 ? questions : choices[file - 1];
  }
  // Writes the four files into `folder` (anything with Write(name, bytes)).
  template <typename Folder>
  void WriteTo(const Folder& folder) const {
    for (int file = 0; file < 4; ++file)
      folder.Write(kFileNames[file], Bytes(file));
  }
};

// Each question line is "count answer text" and its choices go, one a line,
// to the choice file of its count.
inline MultipleChoiceBankBytes BankBytes(
    const std::vector<StoredQuestion>& bank) {
  MultipleChoiceBankBytes bytes;
  for (const StoredQuestion& question : bank) {
    bytes.questions += std::to_string(question.choice_count) + " " +
                       question.answer + " " + question.text + "\r\n";
    for (const std::string& choice : question.choices) {
      bytes.choices[question.choice_count - 3] += choice + "\r\n";
    }
  }
  return bytes;
}

}  // namespace talno::testing

#endif  // TALNO_TESTS_SUPPORT_BANK_BYTES_H_
