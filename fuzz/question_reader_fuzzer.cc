// Both question readers on arbitrary bank files: the input holds
// tfquest.dat, mcquest.dat and mcchoice.001 to .003, cut at "|||". Property:
// a lookup by code finds the question that reading the bank in order finds
// at that place, choices and all, and no question beyond the last.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "bank/question_bank.h"
#include "fuzz_support.h"
#include "platform/files/file_host.h"
#include "platform/files/text_file.h"
#include "platform/io_status.h"

namespace talno::fuzz {
namespace {

constexpr size_t kMostLookups = 40;  // keeps a run short on a long bank

const char* const kFiles[] = {kTrueFalseQuestionFile,
                              kMultipleChoiceQuestionFile, "mcchoice.001",
                              "mcchoice.002", "mcchoice.003"};

bool Same(const TrueFalseQuestion& a, const TrueFalseQuestion& b) {
  return a.answer == b.answer && a.text == b.text;
}

bool Same(const MultipleChoiceQuestion& a, const MultipleChoiceQuestion& b) {
  return a.choice_count == b.choice_count && a.answer == b.answer &&
         a.text == b.text && a.choices == b.choices;
}

void CheckTrueFalse(IoStatus& io) {
  std::vector<TrueFalseQuestion> in_order;
  TextFile walk(PosixFileHost(), io, kTrueFalseQuestionFile);
  walk.Reset();
  TrueFalseQuestion next;
  bool whole = true;
  try {
    while (ReadNextTrueFalseQuestion(walk, next)) in_order.push_back(next);
  } catch (const RuntimeError&) {
    whole = false;  // the rules refuse a line: what came before still counts
    (void)io.Read();
  }

  TextFile bank(PosixFileHost(), io, kTrueFalseQuestionFile);
  const size_t lookups = std::min(in_order.size(), kMostLookups);
  for (size_t code = 1; code <= lookups; ++code) {
    TrueFalseQuestion found;
    Expect(ReadTrueFalseQuestion(bank, static_cast<int16_t>(code), found),
           "a true/false code within the bank finds nothing");
    Expect(Same(found, in_order[code - 1]),
           "a true/false lookup differs from reading in order");
  }
  TrueFalseQuestion none;
  if (whole && in_order.size() < 32767) {
    Expect(!ReadTrueFalseQuestion(
               bank, static_cast<int16_t>(in_order.size() + 1), none),
           "a true/false code beyond the last finds a question");
  }
  Expect(!ReadTrueFalseQuestion(bank, 0, none), "code 0 finds a question");
}

void CheckMultipleChoice(IoStatus& io) {
  std::vector<MultipleChoiceQuestion> in_order;
  MultipleChoiceFiles walk = MultipleChoiceFiles::Bank(PosixFileHost(), io);
  for (TextFile* file : walk.All()) file->Reset();
  MultipleChoiceQuestion next;
  try {
    while (ReadNextMultipleChoiceQuestion(walk, next)) in_order.push_back(next);
  } catch (const RuntimeError&) {
    (void)io.Read();  // as for true/false: what came before still counts
  }

  MultipleChoiceFiles bank = MultipleChoiceFiles::Bank(PosixFileHost(), io);
  const size_t lookups = std::min(in_order.size(), kMostLookups);
  for (size_t code = 1; code <= lookups; ++code) {
    MultipleChoiceQuestion found;
    Expect(ReadMultipleChoiceQuestion(bank, static_cast<int16_t>(code), found),
           "a multiple-choice code within the bank finds nothing");
    Expect(Same(found, in_order[code - 1]),
           "a multiple-choice lookup differs from reading in order");
  }
  MultipleChoiceQuestion none;
  Expect(!ReadMultipleChoiceQuestion(bank, 0, none), "code 0 finds a question");
}

}  // namespace
}  // namespace talno::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace talno;
  using namespace talno::fuzz;
  EnterWorkFolder();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  for (size_t i = 0; i < std::size(kFiles); ++i) {
    WriteFile(kFiles[i], Piece(input, "|||", i));
  }
  IoStatus true_false_io;
  CheckTrueFalse(true_false_io);
  IoStatus multiple_choice_io;
  CheckMultipleChoice(multiple_choice_io);
  return 0;
}
