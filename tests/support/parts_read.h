// A file read by a format's own reader and by a ChunkedReader, what each
// made of it kept whole: the bank lines of the questions, the refusals and
// the counts, for comparing the two.
#ifndef TALNO_TESTS_SUPPORT_PARTS_READ_H_
#define TALNO_TESTS_SUPPORT_PARTS_READ_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "bank/question_batch.h"
#include "exchange/chunked_reading.h"
#include "exchange/exchange_question.h"

namespace talno::testing {

struct ReadOut final : PartSink {
  void Take(const ExchangeQuestion& question) override {
    MadeBatch made;
    if (question.kind == QuestionKind::kTrueFalse) {
      made.AddTrueFalse(question.answer, question.text);
    } else {
      made.AddMultipleChoice(question.answer, question.text, question.choices);
    }
    TakeMade(made, 1, static_cast<size_t>(question.replaced));
  }
  void Refuse(Refusal&& refusal) override {
    refusals.push_back(std::move(refusal));
  }
  void TakeMade(const MadeBatch& made, size_t taken,
                size_t replaced_in) override {
    const MadeLines* const all[] = {
        &made.true_false, &made.multiple_choice, made.choices_by_count.data(),
        &made.choices_by_count[1], &made.choices_by_count[2]};
    for (size_t i = 0; i < files.size(); ++i) {
      files[i].append(all[i]->bytes());
      lines[i] += all[i]->lines();
    }
    questions += taken;
    replaced += replaced_in;
  }

  bool operator==(const ReadOut& other) const {
    return files == other.files && lines == other.lines &&
           refusals == other.refusals && questions == other.questions &&
           replaced == other.replaced;
  }

  // tfquest, mcquest, then the choice files of 3, 4 and 5 choices.
  std::array<std::string, 5> files;
  std::array<int64_t, 5> lines{};
  std::vector<Refusal> refusals;
  size_t questions = 0;
  size_t replaced = 0;
};

inline std::ostream& operator<<(std::ostream& out, const ReadOut& read) {
  out << read.questions << " questions, " << read.replaced << " replaced, ";
  for (const std::string& file : read.files) out << '[' << file << ']';
  for (const Refusal& refusal : read.refusals) {
    out << "\n  " << refusal.line << ": " << refusal.reason;
  }
  return out;
}

// `text` fed to `feed` in pieces of `piece` bytes.
template <typename Reader>
void FeedInPieces(Reader& reader, std::string_view text, size_t piece) {
  for (size_t at = 0; at < text.size(); at += piece) {
    reader.Feed(text.substr(at, piece));
  }
  reader.Finish();
}

inline ReadOut ReadByOwnReader(ReaderMaker make, std::string_view text) {
  ReadOut out;
  const std::unique_ptr<FormatReader> reader = make(out);
  FeedInPieces(*reader, text, text.empty() ? 1 : text.size());
  return out;
}

// Cut into parts of about `part` bytes, read by `workers` threads (none:
// the parts read on this thread), fed in pieces of `piece` bytes.
inline ReadOut ReadInParts(ReaderMaker make, std::string_view text, size_t part,
                           int workers, size_t piece) {
  ReadOut out;
  ChunkedOptions options;
  options.workers = workers;
  options.part = part;
  options.slots = 3;
  options.start_at = 0;
  options.cut_without_workers = true;
  ChunkedReader reader(make, out, options);
  FeedInPieces(reader, text, piece);
  return out;
}

}  // namespace talno::testing

#endif  // TALNO_TESTS_SUPPORT_PARTS_READ_H_
