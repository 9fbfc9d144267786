// A file cut into parts at record boundaries and read by forked readers
// (on this thread and on workers) gives exactly what the format's own
// reader gives: the same bank lines, refusals with the same lines, the
// same counts, whatever the part and piece sizes.
#include "exchange/chunked_reading.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "exchange/aiken_format.h"
#include "exchange/csv_format.h"
#include "exchange/gift_format.h"
#include "support/exchange_test.h"
#include "support/parts_read.h"

namespace talno::testing {
namespace {

// Every part size from 1 byte to past the whole text, pieces of 1 byte and
// of the whole text; with threads for a few.
void ExpectSameInParts(ReaderMaker make, const std::string& text) {
  const ReadOut own = ReadByOwnReader(make, text);
  // An empty text still gets a size of 1, because whole is also passed as a piece size and a piece
  // of no bytes makes no headway.
  const size_t whole = text.empty() ? 1 : text.size();
  std::vector<size_t> parts;
  // Part sizes go up by one to 16 and then double, so small parts are tried closely without a run
  // for each byte of a long text. A text of 100 bytes gets 1 to 16, 32 and 64; the next, 128, is
  // past the limit of 101.
  for (size_t part = 1; part <= whole + 1;
       part = part < 16 ? part + 1 : part * 2) {
    parts.push_back(part);
  }
  for (const size_t part : parts) {
    for (const size_t piece : {size_t{1}, size_t{7}, whole}) {
      // The assertion leaves this function at the first mismatch and names the pair of sizes to
      // run again. Only this function is left, so a caller's loop goes on with its next text.
      ASSERT_EQ(ReadInParts(make, text, part, 0, piece), own)
          << "part " << part << ", piece " << piece;
    }
  }
  for (const size_t part : {size_t{1}, size_t{5}, size_t{64}}) {
    ASSERT_EQ(ReadInParts(make, text, part, 2, 3), own) << "part " << part;
  }
}

// The name becomes part of the gtest name, so it has to be letters, digits or underscores and
// unique within its suite; two suites can both use Questions.
struct PartsCase {
  const char* name;
  ReaderMaker make;
  std::string text;
};

std::ostream& operator<<(std::ostream& out, const PartsCase& c) {
  return out << c.name;
}

std::string CaseName(const ::testing::TestParamInfo<PartsCase>& info) {
  return info.param.name;
}

class ChunkedReadingTest : public ::testing::TestWithParam<PartsCase> {};

TEST_P(ChunkedReadingTest, ReadsAsTheFormatsOwnReader) {
  const PartsCase& c = GetParam();
  const ReadOut own = ReadByOwnReader(c.make, c.text);
  // Each case holds something to compare: a question or a refusal.
  ASSERT_GT(own.questions + own.refusals.size(), 0u);
  ExpectSameInParts(c.make, c.text);
}

const std::string kLong(70000, 'x');
const std::string kBlanks(70000, ' ');
// Three bytes, so pieces of a single byte cut through the mark itself.
const std::string kBom = "\xEF\xBB\xBF";

std::string Repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

// A blank line is what separates GIFT questions, so these texts vary it: empty lines, lines of
// blanks and tabs, CRLF, or none at all. The block across many parts is long by its lines
// together, nine of 9,001 bytes making 81,009, where kBlanks makes one line long. Two cases lie
// close together, 65,537 blanks against 65,536 and an x, so that a cutter and a reader that count
// the limit differently would give different results.
INSTANTIATE_TEST_SUITE_P(
    Gift, ChunkedReadingTest,
    ::testing::Values(
        PartsCase{"Questions", MakeGiftReader,
                  "::TF 1:: Sky is blue {T}\n\n// a comment\n::MC 2:: Pick "
                  "{=one ~two ~three}\r\n\r\n  \t\nWhat? {\n=a\n~b\n~c\n}\n"},
        PartsCase{"RefusalsBesideBlankLines", MakeGiftReader,
                  "Q1 {=a ~b}\n\nQ2 {T}\n\n\nQ3 {=a ~b ~c ~d ~e ~f}\nmore\n\n"
                  "Q4 {#3}\n\nQ5 {F}"},
        PartsCase{"ByteOrderMarkAndCrLf", MakeGiftReader,
                  kBom + "Q {T}\r\n\r\nR {F}\r\n"},
        PartsCase{"MarkThenBlankLine", MakeGiftReader,
                  kBom + "  \n::A:: B {T}\n"},
        PartsCase{"OverlongBlockAcrossManyParts", MakeGiftReader,
                  "Q {T}\n\n" + Repeated(kLong.substr(0, 9000) + "\n", 9) +
                      "{T}\n\nR {F}\n"},
        PartsCase{"OverlongLineOfBlanksThenText", MakeGiftReader,
                  "Q {T}\n" + kBlanks + "x\nR {F}\n\nS {T}\n"},
        PartsCase{"LineOfBlanksAtTheCap", MakeGiftReader,
                  "Q {T}\n" + std::string(65537, ' ') + "\r\nR {F}\n"},
        PartsCase{"TextJustInsideTheCap", MakeGiftReader,
                  "A {T}\n\nB {F}\n\nQ {T}\n" + std::string(65536, ' ') +
                      "x\nR {F}\n\nS {T}\n"},
        PartsCase{"NoBlankLineAtAll", MakeGiftReader,
                  Repeated("Q {T}\n// c\n", 40)},
        PartsCase{"CategoryAndHtml", MakeGiftReader,
                  "$CATEGORY: a\n\n[html]<b>Q</b> &amp; {T}\n\n::N::[html] "
                  "caf&#233; {=\xE2\x80\x99yes ~no ~maybe}\n"}),
    CaseName);

// An Aiken question ends at its answer line, not at a blank line, so these texts make that line
// hard to rely on: missing, repeated, reached only after a malformed question, or itself 70,008
// bytes long. The overlong text also stops right after its last answer letter, without a line
// break.
INSTANTIATE_TEST_SUITE_P(
    Aiken, ChunkedReadingTest,
    ::testing::Values(
        PartsCase{"Questions", MakeAikenReader,
                  "Q\nA. 1\nB. 2\nC. 3\nANSWER: B\n\nR\r\na) x\r\nb) y\r\n"
                  "c) z\r\nanswer:c\r\n"},
        PartsCase{"NoAnswerLineBeforeTheNext", MakeAikenReader,
                  "Q\nA. 1\nB. 2\nC. 3\nR\nA. 1\nB. 2\nC. 3\nANSWER: A\n"
                  "S\nA. 1\nB. 2\nC. 3\n"},
        PartsCase{"BlankLinesInsideAQuestion", MakeAikenReader,
                  "Q\n\nA. 1\n\nB. 2\nC. 3\n\nANSWER: A\nANSWER: B\n"},
        PartsCase{"SkippedToItsAnswerLine", MakeAikenReader,
                  "Q\nmore\nA. 1\nANSWER: A\nR\nA. 1\nC. 2\nANSWER: A\n"
                  "S\nA. \xE2\x80\xA6\nB. 2\nC. 3\nANSWER: A\n"},
        PartsCase{"OverlongLines", MakeAikenReader,
                  "Q\nA. " + kLong + "\nB. 2\nANSWER: A\nANSWER: " + kLong +
                      "\nR\nA. 1\nB. 2\nC. 3\nANSWER: C\n" + kLong +
                      "\nA. 1\nANSWER: A\nT\nA. 1\nB. 2\nC. 3\nANSWER: A"},
        PartsCase{"ByteOrderMark", MakeAikenReader,
                  kBom + "ANSWER: A\nQ\nA. 1\nB. 2\nC. 3\nANSWER: A\n"}),
    CaseName);

// A line break ends a CSV row only outside quotes, so the bytes near a cut do not tell whether a
// row starts there. Counting quotes is not enough: in a"b one quote precedes the break, yet the
// field did not begin with a quote and so is not a quoted one. At the block edge, 7 bytes of row
// and 57 of filler put the stray quote 64 bytes from the row's start. The last text opens a quote
// that 100,000 further bytes never close.
INSTANTIATE_TEST_SUITE_P(
    Csv, ChunkedReadingTest,
    ::testing::Values(
        PartsCase{"QuotedFieldsAcrossEdges", MakeCsvReader,
                  std::string(kCsvHeader) +
                      "tf,1,T,\"one, two\",,,,,\r\n"
                      "mc,2,b,\"say \"\"hi\"\"\",\"a\",\"b\r\nc\",d,,\r\n"
                      "mc,3,a,\"x\ny\",1,2,3,,\r\n"
                      "tf,4,F,\" edge \",,,,,\r\n"},
        PartsCase{"StrayQuotesPassOverTheirLine", MakeCsvReader,
                  std::string(kCsvHeader) +
                      "tf,1,T,ab\"c,\"x\ny\"\n"
                      "tf,2,T,\"ab\"c,\"\ntf,3,F,fine,,,,,\n"
                      "tf,4,T,a\"b\ntf,5,T,\"x\ny\",,,,,\ntf,6,F,z,,,,,\n"
                      "tf,7,T,\"q\"\" \"\" \",,,,,\r\n"},
        PartsCase{"TextAfterAClosingQuoteThenAQuotedLineBreak", MakeCsvReader,
                  std::string(kCsvHeader) + "tf,1,T,\"ab\"c,\"d\n\"x\ny,\"" +
                      std::string(90, 'z') + "\",,,,\ntf,2,F,fine,,,,,\n"},
        PartsCase{"StrayQuoteThenAQuotedLineBreak", MakeCsvReader,
                  std::string(kCsvHeader) + "tf,1,T,a\"b\n\",x\ny,\"" +
                      std::string(90, 'z') + "\",,\ntf,2,F,fine,,,,,\n"},
        PartsCase{"StrayQuoteAtABlockEdge", MakeCsvReader,
                  std::string(kCsvHeader) + "tf,1,T," + std::string(57, 'p') +
                      "\"q\n\",x\ny,\"" + std::string(90, 'z') +
                      "\",,\ntf,2,F,fine,,,,,\n"},
        PartsCase{"LoneCarriageReturns", MakeCsvReader,
                  "kind,answer,question\rtf,T,one\rtf,F,\"two\"\r\r\n"
                  "\"tf\",T,three\n\rtf,F,four"},
        PartsCase{"ByteOrderMarkBeforeAQuote", MakeCsvReader,
                  kBom + "\"kind\",answer,question\r\n\"tf\",T,\"a\nb\"\r\n"
                         "tf,F,c\r\n"},
        PartsCase{"HeaderAlone", MakeCsvReader,
                  "kind,code,answer,question\r\n,,,\r\nkind,x\r\n"},
        PartsCase{"BlankRowsBeforeTheHeader", MakeCsvReader,
                  "\r\n,,\r\n\nanswer,question,kind\r\nT,Q,tf\r\nF,R,tf\r\n"},
        PartsCase{"NoHeaderRow", MakeCsvReader,
                  "tf,1,T,Q,,,,,\r\nmc,2,c,R,a,b,c,,\r\n"},
        PartsCase{"HeaderWithoutAColumn", MakeCsvReader,
                  "kind,question\r\ntf,Q\r\n"},
        PartsCase{"Semicolons", MakeCsvReader, "kind;answer\r\ntf;T\r\n"},
        PartsCase{"OverlongRows", MakeCsvReader,
                  std::string(kCsvHeader) + "tf,1,T," + kLong +
                      ",,,,,\r\ntf,2,T,\"" + kLong +
                      "\n\"\r\ntf,3,F,ok,,,,,\r\n"},
        PartsCase{"OverlongFirstRow", MakeCsvReader,
                  kLong + "\r\ntf,1,T,Q,,,,,\r\n"},
        PartsCase{"QuoteNeverClosed", MakeCsvReader,
                  std::string(kCsvHeader) + "tf,1,T,Q,,,,,\r\ntf,2,T,\"" +
                      Repeated("a,\r\nb", 20000)}),
    CaseName);

// A larger export in each format, of questions whose texts need quoting,
// escaping and their nearest forms, read in parts.
TEST(ChunkedReadingExportTest, ReadsALargerExportAsTheOwnReader) {
  std::vector<ExchangeQuestion> questions;
  for (int i = 0; i < 150; ++i) {
    ExchangeQuestion question;
    question.text = "Question " + std::to_string(i) +
                    (i % 3 == 0 ? ", with a comma and \"quotes\"" : "") +
                    (i % 5 == 0 ? " {braces} = ~ #" : "");
    if (i % 2 == 0) {
      question.kind = QuestionKind::kTrueFalse;
      question.answer = i % 4 == 0 ? 'T' : 'F';
    } else {
      question.kind = QuestionKind::kMultipleChoice;
      // The count runs from 3 to 5 and the remainder keeps the answer letter within it. For i = 7
      // the count is 4 and 7 % 4 = 3, so the answer is d, the last choice.
      const size_t count = 3 + static_cast<size_t>(i % 3);
      for (size_t c = 0; c < count; ++c) {
        question.choices.push_back("choice " + std::to_string(c) +
                                   (i % 7 == 0 ? ", sure" : ""));
      }
      question.answer = static_cast<char>('a' + i % count);
    }
    questions.push_back(question);
  }
  // Aiken carries multiple-choice questions only, so its writer gets the odd i alone, 75 of the
  // 150.
  std::vector<ExchangeQuestion> multiple_choice;
  for (const ExchangeQuestion& question : questions) {
    if (question.kind == QuestionKind::kMultipleChoice) {
      multiple_choice.push_back(question);
    }
  }
  for (const auto& [make, text] :
       std::vector<std::pair<ReaderMaker, std::string>>{
           {MakeGiftReader, WriteGift(questions)},
           {MakeAikenReader, WriteAiken(multiple_choice)},
           {MakeCsvReader, WriteCsv(questions)}}) {
    // The floor of 70 sits just under the 75 questions of the Aiken file, the smallest of the
    // three. Without it, an export that the own reader mostly refused would still pass by reading
    // the same in parts.
    ASSERT_GT(ReadByOwnReader(make, text).questions, 70u);
    ExpectSameInParts(make, text);
  }
}

// A refusal case holds a function that parses a whole file, while reading in parts needs a maker,
// so one is matched to the other by address. Whatever is neither ParseGift nor ParseAiken counts
// as CSV; a further format needs its own line here.
ReaderMaker MakerOf(ParsedQuestions (*parse)(std::string_view)) {
  if (parse == ParseGift) return MakeGiftReader;
  if (parse == ParseAiken) return MakeAikenReader;
  return MakeCsvReader;
}

// Every reader's refusal cases, read in parts.
TEST_P(ReaderRefusalTest, ReadInPartsAsByTheOwnReader) {
  // gtest runs this body for every instantiation of ReaderRefusalTest linked into the program. The
  // refusals a case expects are not looked at here, only that both ways of reading agree.
  const RefusalCase& c = GetParam();
  ExpectSameInParts(MakerOf(c.parse), c.file);
}

}  // namespace
}  // namespace talno::testing
