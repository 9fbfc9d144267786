// The readers fed a file in pieces: whatever the pieces, each reader finds
// the same questions and refusals, with the same lines, as when it is given
// the whole file; a byte order mark and line ends cut between pieces
// included.
#include "exchange/exchange_question.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "exchange/aiken_format.h"
#include "exchange/csv_format.h"
#include "exchange/gift_format.h"

namespace talno {
namespace {

std::string Described(const ParsedQuestions& parsed) {
  std::string out;
  for (const ExchangeQuestion& question : parsed.questions) {
    out += std::to_string(question.line) + " " + question.answer + " [" +
           question.text + "]";
    for (const std::string& choice : question.choices)
      out += " [" + choice + "]";
    out += "\n";
  }
  for (const Refusal& refusal : parsed.refusals) {
    out += std::to_string(refusal.line) + ": " + refusal.reason + "\n";
  }
  return out;
}

ParsedQuestions InPieces(ReaderMaker make, const std::string& file,
                         size_t piece) {
  ParsedQuestions parsed;
  const std::unique_ptr<FormatReader> reader = make(parsed);
  for (size_t at = 0; at < file.size(); at += piece) {
    reader->Feed(std::string_view(file).substr(at, piece));
  }
  reader->Finish();
  return parsed;
}

TEST(ReaderPiecesTest, AnyPiecesReadAsTheWholeFile) {
  const struct {
    ReaderMaker make;
    std::string file;
  } cases[] = {
      {MakeGiftReader,
       "\xEF\xBB\xBF::TF 1:: A {T}\r\n\r\n"
       "// note\r\n::Q:: Which?\r\n{\r\n ~1 # no\r\n =2\r\n"
       " ~3\r\n}\r\n\r\nB {=x}\r\n\r\nC {~1 =2 ~3}\nD {F}"},
      {MakeGiftReader, "\xEF\xBB"},  // a mark cut short is text
      {MakeAikenReader,
       "\xEF\xBB\xBFQ\r\nA. 1\r\nB) 2\r\nC. 3\r\nANSWER: B\r\n"
       "\r\nR\nA. 1\nC. 2\nANSWER: A\n\nS\na. x\nb. y\n"
       "c. z\nanswer: c)"},
      {MakeCsvReader,
       "\xEF\xBB\xBF"
       "kind,code,answer,question,choice a,"
       "choice b,choice c\r\n"
       "tf,1,T,\"two\r\nlines\",,,\r\n"
       "mc,2,b,\"a \"\"q\"\", ok\",x,\"\",z\r"
       "tf,3,F,say \"hi\",,,\n\r\n"
       "tf,4,T,\"after\" text,,,\n"
       "mc,5,a,Q,1,2,3\r\n"
       "tf,6,T,\"never closed,,,\r\nmore"},
      {MakeCsvReader, "kind;code;answer\r\ntf;1;T\r\n"},
  };
  for (const auto& c : cases) {
    const std::string whole = Described(ReadWhole(c.make, c.file));
    ASSERT_FALSE(whole.empty()) << c.file;
    for (const size_t piece : {1, 2, 3, 7, 64}) {
      SCOPED_TRACE("pieces of " + std::to_string(piece) + ": " + c.file);
      EXPECT_EQ(Described(InPieces(c.make, c.file, piece)), whole);
    }
  }
}

}  // namespace
}  // namespace talno
