// A question on its way into or out of the bank through an exchange format
// (GIFT, Aiken, CSV), and the checks that decide whether the bank can hold
// one read from such a file. The format readers and writers are pure
// functions on these records and on UTF-8 strings; the bank's texts are in
// code page 437, and the conversion happens here, at the edge.
#ifndef TALNO_EXCHANGE_EXCHANGE_QUESTION_H_
#define TALNO_EXCHANGE_EXCHANGE_QUESTION_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bank/question_kind.h"

namespace talno {

struct ExchangeQuestion {
  QuestionKind kind = QuestionKind::kTrueFalse;
  char answer = 0;   // 'T' or 'F'; 'a' to 'e' for multiple choice
  std::string text;  // code page 437, as typed (no blank in front)
  std::vector<std::string> choices;  // code page 437, a onward; none for t/f
  int code = 0;                      // written: the question's code in the bank
  int line = 0;  // read: the line of the file where it begins

  bool operator==(const ExchangeQuestion&) const = default;
};

// A question of a file that the bank cannot hold, and why.
struct Refusal {
  int line = 0;
  std::string reason;

  bool operator==(const Refusal&) const = default;
};

// What a reader makes of a file: the questions it can hold, in file order,
// and one refusal for each question it cannot.
struct ParsedQuestions {
  std::vector<ExchangeQuestion> questions;
  std::vector<Refusal> refusals;
};

// The most a teacher can type into a question or a choice.
inline constexpr size_t kMaxTypedLength = 126;

// A question as a reader found it, texts still in UTF-8. Each text carries
// the line it starts on, so that a refusal can point at it.
struct DraftQuestion {
  QuestionKind kind = QuestionKind::kTrueFalse;
  int line = 0;
  std::string text;
  int text_line = 0;
  bool true_answer = false;  // true/false only
  struct Choice {
    std::string text;
    int line = 0;
    bool right = false;
  };
  std::vector<Choice> choices;  // multiple choice only
};

// Checks a draft and adds it to `into`: as a question, or as a refusal for
// the first rule it breaks (3 to 5 choices, exactly one right, every text at
// most 126 characters, each of them one that code page 437 holds and a
// teacher can type).
void AddDraft(const DraftQuestion& draft, ParsedQuestions& into);

// The code page 437 bytes of a UTF-8 text, or the reason there are none:
// bytes that are not UTF-8, a control character or line break, a character
// outside code page 437.
std::optional<std::string> WhyNotTypeable(std::string_view utf8,
                                          std::string& cp437);

// Why a question read from the bank cannot be written in any format (an
// answer that is not T/F or names no choice, a choice count other than 3 to
// 5: files another program wrote), or nothing.
std::optional<std::string> WhyNotWritable(const ExchangeQuestion& question);

// The lines of a file: a byte order mark in front is dropped, and a line
// ends at LF, with a CR before it dropped too.
std::vector<std::string_view> SplitLines(std::string_view utf8);
std::string_view WithoutByteOrderMark(std::string_view utf8);
// Blanks, tabs, CRs and LFs.
bool IsSpace(char c);
bool IsSpaceOnly(std::string_view text);

// "true/false" or "multiple-choice".
std::string_view KindName(QuestionKind kind);

}  // namespace talno

#endif  // TALNO_EXCHANGE_EXCHANGE_QUESTION_H_
