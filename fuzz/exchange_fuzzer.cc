// The GIFT, Aiken and CSV readers of the import command. Two properties: a
// bank the bank reader accepts (the input cut at "|||" into tfquest.dat,
// mcquest.dat and mcchoice.001 to .003), exported in each format and read
// back, gives the same questions; and whatever a reader accepts from
// arbitrary text (the whole input) is a question the bank can hold, which
// reads back the same once written again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bank/question_bank.h"
#include "exchange/aiken_format.h"
#include "exchange/bank_exchange.h"
#include "exchange/csv_format.h"
#include "exchange/exchange_question.h"
#include "exchange/gift_format.h"
#include "fuzz_support.h"
#include "platform/files/file_host.h"
#include "platform/io_status.h"

namespace talno::fuzz {
namespace {

struct Format {
  const char* name;
  std::string (*write)(const std::vector<ExchangeQuestion>&);
  ParsedQuestions (*parse)(std::string_view);
  bool holds_true_false;
  ReaderMaker make_reader;
};

const Format kFormats[] = {
    {"gift", WriteGift, ParseGift, true, MakeGiftReader},
    {"aiken", WriteAiken, ParseAiken, false, MakeAikenReader},
    {"csv", WriteCsv, ParseCsv, true, MakeCsvReader}};

const char* const kFiles[] = {kTrueFalseQuestionFile,
                              kMultipleChoiceQuestionFile, "mcchoice.001",
                              "mcchoice.002", "mcchoice.003"};

// The questions a format can hold, as an export writes them.
std::vector<ExchangeQuestion> Writable(
    const Format& format, const std::vector<ExchangeQuestion>& questions) {
  std::vector<ExchangeQuestion> writable;
  for (const ExchangeQuestion& question : questions) {
    if (WhyNotWritable(question)) continue;
    if (question.kind == QuestionKind::kTrueFalse && !format.holds_true_false) {
      continue;
    }
    if (!format.holds_true_false && WhyAikenCannotHold(question)) continue;
    writable.push_back(question);
  }
  return writable;
}

bool SameQuestions(const std::vector<ExchangeQuestion>& a,
                   const std::vector<ExchangeQuestion>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].kind != b[i].kind || a[i].answer != b[i].answer ||
        a[i].text != b[i].text || a[i].choices != b[i].choices) {
      return false;
    }
  }
  return true;
}

// Written in `format` and read back: `expected`, none refused.
void ExpectRoundTrip(const Format& format,
                     const std::vector<ExchangeQuestion>& questions,
                     const std::vector<ExchangeQuestion>& expected,
                     const char* what) {
  const std::string text = format.write(questions);
  const ParsedQuestions back = format.parse(text);
  if (!back.refusals.empty() || !SameQuestions(back.questions, expected)) {
    (void)std::fprintf(stderr, "in %s, %zu questions written, %zu read back",
                       format.name, questions.size(), back.questions.size());
    if (!back.refusals.empty()) {
      (void)std::fprintf(stderr, ", refused at line %d: %s",
                         back.refusals[0].line,
                         back.refusals[0].reason.c_str());
    }
    (void)std::fprintf(stderr, "; the text written:\n%s\n", text.c_str());
    Expect(false, what);
  }
}

void CheckExportOfBank(std::string_view input) {
  for (size_t i = 0; i < std::size(kFiles); ++i) {
    WriteFile(kFiles[i], Piece(input, "|||", i));
  }
  IoStatus io;
  BankContents bank;
  try {
    bank = ReadBank(PosixFileHost(), io, ExchangeKinds{});
  } catch (const RuntimeError&) {
    return;  // a bank the reader refuses is not exported
  }
  for (const Format& format : kFormats) {
    const std::vector<ExchangeQuestion> written =
        Writable(format, bank.questions);
    ExpectRoundTrip(format, written, written,
                    "an exported bank reads back otherwise");
  }
}

// The same text fed in pieces of `piece` bytes, as an import feeds a file.
ParsedQuestions InPieces(const Format& format, std::string_view text,
                         size_t piece) {
  ParsedQuestions parsed;
  const std::unique_ptr<FormatReader> reader = format.make_reader(parsed);
  for (size_t at = 0; at < text.size(); at += piece) {
    reader->Feed(text.substr(at, piece));
  }
  reader->Finish();
  return parsed;
}

bool SameRefusals(const std::vector<Refusal>& a,
                  const std::vector<Refusal>& b) {
  return a == b;
}

void CheckReadersOnText(std::string_view text) {
  // Pieces of 1 to 16 bytes, chosen by the input.
  const size_t piece =
      text.empty() ? 1 : 1 + static_cast<uint8_t>(text[0]) % 16;
  for (const Format& format : kFormats) {
    const ParsedQuestions parsed = format.parse(text);
    const ParsedQuestions pieces = InPieces(format, text, piece);
    Expect(SameQuestions(parsed.questions, pieces.questions) &&
               SameRefusals(parsed.refusals, pieces.refusals),
           "a reader fed in pieces read otherwise than fed the whole text");
    for (const ExchangeQuestion& question : parsed.questions) {
      Expect(!WhyNotWritable(question),
             "a reader accepted a question the bank cannot hold");
    }
    ExpectRoundTrip(format, parsed.questions, parsed.questions,
                    "an imported question reads back otherwise");
  }
}

}  // namespace
}  // namespace talno::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace talno::fuzz;
  EnterWorkFolder();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  CheckExportOfBank(input);
  CheckReadersOnText(input);
  return 0;
}
