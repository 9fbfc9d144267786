// A full bank for the benchmarks: 32767 questions of each kind (the most a
// code can name), every text 126 characters (the longest a line can be
// typed), multiple choice with counts 3, 4 and 5 mixed. Header-only.
#ifndef TALNO_TESTS_SUPPORT_FULL_BANK_H_
#define TALNO_TESTS_SUPPORT_FULL_BANK_H_

#include <cstddef>
#include <string>

#include "support/bank_bytes.h"

namespace talno::testing {

inline constexpr int kFullBankQuestions = 32767;
inline constexpr size_t kFullBankTextLength = 126;

// A text of exactly 126 characters that names its question.
inline std::string FullBankText(const std::string& name) {
  std::string text = name;
  text.resize(kFullBankTextLength, '.');
  return text;
}

// The choice count of question `code`.
inline int FullBankCount(int code) { return 3 + (code * 7 + code / 5) % 3; }

struct FullBank {
  std::string true_false;  // tfquest.dat
  MultipleChoiceBankBytes multiple_choice;
};

// Question N is "Question N" (answer T for odd codes), its choices
// "a) of Question N" and so on, each padded to 126 characters.
inline FullBank MakeFullBank() {
  FullBank bank;
  for (int code = 1; code <= kFullBankQuestions; ++code) {
    const std::string name = "Question " + std::to_string(code);
    bank.true_false +=
        ((code % 2) != 0 ? "T " : "F ") + FullBankText(name) + "\r\n";
    const int count = FullBankCount(code);
    bank.multiple_choice.questions += std::to_string(count) + " " +
                                      static_cast<char>('a' + code % count) +
                                      " " + FullBankText(name) + "\r\n";
    for (int i = 0; i < count; ++i) {
      bank.multiple_choice.choices[count - 3] +=
          FullBankText(std::string(1, static_cast<char>('a' + i)) + ") of " +
                       name) +
          "\r\n";
    }
  }
  return bank;
}

}  // namespace talno::testing

#endif  // TALNO_TESTS_SUPPORT_FULL_BANK_H_
