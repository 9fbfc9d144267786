// The Aiken rules this code follows, as the format is publicly described:
//
// - It holds multiple-choice questions only, one after another, each:
//   the question on one line; then its choices, one a line, each led by a
//   capital letter in order from A and a full stop or a closing bracket
//   ("A. text" or "A) text"); then the line "ANSWER: " and the letter of the
//   right choice. A blank line goes between questions.
//
// Read: lines that are blank (or blanks only) are passed over. Outside a
// question, any other line is a question's text, taken as it stands. After
// it, a letter line is its next choice (the letter in any case, the one
// blank after the mark dropped, the rest kept as it stands) and ANSWER: ends
// it (ANSWER: in any case); the answer letter may be in either case, with
// or without the blank, alone or with the full stop or bracket of its
// choice.
// A question that goes wrong is skipped up to its ANSWER line or a blank
// line; so is one with a line of more than 64 KiB (kMaxRecordBytes). Written:
// as above, "A. " before each choice, a blank line after each question, so that
// the reader gives back the bank's texts byte for byte.
#include "exchange/aiken_format.h"

#include <cctype>
#include <memory>
#include <string>

namespace talno {
namespace {

// "A." / "b)" and so on: the letter's index, or -1.
int ChoiceLetter(std::string_view line) {
  if (line.size() < 2 || (line[1] != '.' && line[1] != ')')) return -1;
  const char letter = AsciiLower(line[0]);
  return letter >= 'a' && letter <= 'z' ? letter - 'a' : -1;
}

constexpr std::string_view kAnswerMark = "answer:";

// "ANSWER:" in any case, as teachers type it.
bool StartsWithAnswerMark(std::string_view line) {
  constexpr std::string_view kMark = kAnswerMark;
  if (line.size() < kMark.size()) return false;
  for (size_t i = 0; i < kMark.size(); ++i) {
    if (AsciiLower(line[i]) != kMark[i]) {
      return false;
    }
  }
  return true;
}

// The answer line's letter as an index, -1 when it names none. The letter
// may be written as its choice is, with a full stop or a closing bracket.
int AnswerLetter(std::string_view line) {
  std::string_view rest = line.substr(7);
  while (!rest.empty() && IsSpace(rest.front())) rest.remove_prefix(1);
  while (!rest.empty() && IsSpace(rest.back())) rest.remove_suffix(1);
  if (rest.size() == 2 && (rest[1] == '.' || rest[1] == ')')) {
    rest.remove_suffix(1);
  }
  if (rest.size() != 1) return -1;
  const char letter = AsciiLower(rest[0]);
  return letter >= 'a' && letter <= 'z' ? letter - 'a' : -1;
}

class AikenReader final : public LineReaderOf<AikenReader> {
 public:
  explicit AikenReader(QuestionSink& into) : into_(into) {}

  bool Settled() const override { return AtLineStart() && state_ == kOutside; }
  // An ANSWER line ends a question whatever came before it, an overlong
  // line included; a blank line does not (one inside a question is passed
  // over).
  static constexpr LineCutter::Rule kCutRule{
      kAnswerMark.size(), kAnswerMark.size(),
      [](char c, size_t at) { return AsciiLower(c) == kAnswerMark[at]; }, "aA"};

 private:
  void Line(std::string_view line, int number) override {
    if (IsSpaceOnly(line)) {
      if (state_ == kSkipping) state_ = kOutside;
      return;
    }
    if (line.size() > kMaxRecordBytes) return Overlong(line, number);
    switch (state_) {
      case kSkipping:
        if (StartsWithAnswerMark(line)) state_ = kOutside;
        return;
      case kOutside:
        if (StartsWithAnswerMark(line)) {
          return Refuse(number, "an ANSWER line with no question before it",
                        kOutside);
        }
        return Begin(line, number);
      case kInQuestion:
        if (StartsWithAnswerMark(line)) return TakeAnswer(line, number);
        if (ChoiceLetter(line) >= 0) return AddChoice(line, number);
        if (choices_ == 0) {
          return Refuse(draft_.line,
                        "the question takes more than one line; it must be "
                        "one",
                        kSkipping);
        }
        Refuse(draft_.line, "no ANSWER line after the choices", kOutside);
        return Begin(line, number);
    }
  }

  void End() override {
    if (state_ == kInQuestion) {
      Refuse(draft_.line, "no ANSWER line after the choices", kOutside);
    }
  }

  enum State { kOutside, kInQuestion, kSkipping };

  // A line longer than any question or choice the bank holds: the question
  // it is in (or begins) is refused and passed over up to its ANSWER line,
  // unless this is that line.
  void Overlong(std::string_view line, int number) {
    if (state_ == kSkipping) {
      if (StartsWithAnswerMark(line)) state_ = kOutside;
      return;
    }
    Refuse(state_ == kInQuestion ? draft_.line : number,
           OverlongReason("a line"),
           StartsWithAnswerMark(line) ? kOutside : kSkipping);
  }

  // The draft's strings keep their room from one question to the next.
  void Begin(std::string_view line, int number) {
    draft_.kind = QuestionKind::kMultipleChoice;
    draft_.line = number;
    draft_.text.assign(line);
    draft_.text_line = number;
    choices_ = 0;
    state_ = kInQuestion;
  }

  void AddChoice(std::string_view line, int number) {
    const int letter = ChoiceLetter(line);
    if (static_cast<size_t>(letter) != choices_) {
      return Refuse(number,
                    std::string("choice ") + static_cast<char>('A' + letter) +
                        " where " + static_cast<char>('A' + choices_) +
                        " comes next",
                    kSkipping);
    }
    std::string_view text = line.substr(2);
    if (text.starts_with(' ')) text.remove_prefix(1);
    if (choices_ == draft_.choices.size()) draft_.choices.emplace_back();
    DraftQuestion::Choice& choice = draft_.choices[choices_++];
    choice.text.assign(text);
    choice.line = number;
    choice.right = false;
  }

  void TakeAnswer(std::string_view line, int number) {
    const int letter = AnswerLetter(line);
    if (letter < 0 || static_cast<size_t>(letter) >= choices_) {
      return Refuse(number, "the ANSWER line names none of the choices",
                    kOutside);
    }
    draft_.choices.resize(choices_);
    draft_.choices[letter].right = true;
    checker_.Add(draft_, into_);
    state_ = kOutside;
  }

  void Refuse(int line, std::string reason, State next) {
    into_.Refuse({line, std::move(reason)});
    state_ = next;
  }

  QuestionSink& into_;
  State state_ = kOutside;
  DraftQuestion draft_;
  size_t choices_ = 0;  // of the draft's choices, those of this question
  DraftChecker checker_;
};

}  // namespace

std::optional<std::string> WhyAikenCannotHold(
    const ExchangeQuestion& question) {
  if (question.kind != QuestionKind::kMultipleChoice) {
    return "Aiken holds multiple-choice questions only";
  }
  if (IsSpaceOnly(question.text)) {
    return "its text is empty, which Aiken cannot hold (it would read as the "
           "blank line between questions)";
  }
  if (StartsWithAnswerMark(question.text)) {
    return "its text begins with ANSWER:, which Aiken would read as the "
           "answer line";
  }
  return std::nullopt;
}

void WriteAikenQuestion(const ExchangeQuestion& question, bool /*first*/,
                        ExportOut& out) {
  out.PutCp437(question.text);
  out.Put('\n');
  for (size_t i = 0; i < question.choices.size(); ++i) {
    out.Put(static_cast<char>('A' + i));
    out.Put(". ");
    out.PutCp437(question.choices[i]);
    out.Put('\n');
  }
  out.Put("ANSWER: ");
  out.Put(static_cast<char>(std::toupper(question.answer)));
  out.Put("\n\n");
}

std::string WriteAiken(const std::vector<ExchangeQuestion>& questions) {
  return WrittenText(questions, nullptr, WriteAikenQuestion);
}

std::unique_ptr<FormatReader> MakeAikenReader(QuestionSink& into) {
  return std::make_unique<AikenReader>(into);
}

ParsedQuestions ParseAiken(std::string_view utf8) {
  return ReadWhole(MakeAikenReader, utf8);
}

}  // namespace talno
