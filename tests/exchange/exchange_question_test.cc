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

// A record longer than kMaxRecordBytes (a GIFT question over many lines
// with no blank line after it, a CSV row whose quote is never closed, an
// Aiken line) is refused at the line it starts on and not kept; the reader
// reads on in step, the lines after it numbered as they are. Just under the
// cap, such a record is read as any other (long feedback, a long note in a
// column the reader passes over).
TEST(ReaderPiecesTest, RecordsPastTheCapAreRefusedAndReadingGoesOn) {
  const std::string filler(kMaxRecordBytes, 'x');
  // A GIFT question of exactly `size` bytes, long feedback making it up.
  const auto gift_question = [](size_t size) {
    const std::string head = "Q {=a ~b ~c #";
    return head + std::string(size - head.size() - 1, 'f') + "}";
  };
  const auto csv_row = [](size_t fields_bytes) {
    // kind,answer,question,a,b,c,note: the fields' bytes plus one a field.
    const std::string row = "tf,T,Q,,,,";
    return row + std::string(fields_bytes - (row.size() - 6) - 7, 'n');
  };
  const std::string csv_header =
      "kind,answer,question,choice a,choice b,choice c,note\r\n";
  const struct {
    const char* name;
    ReaderMaker make;
    std::string file;
    std::string described;
  } cases[] = {
      {"gift question at the cap", MakeGiftReader,
       gift_question(kMaxRecordBytes) + "\n\nR {F}\n",
       "1 a [Q] [a] [b] [c]\n3 F [R]\n"},
      {"gift question past the cap", MakeGiftReader,
       gift_question(kMaxRecordBytes + 1) + "\n\nR {F}\n",
       "3 F [R]\n1: " + OverlongReason("the question with its answers") + "\n"},
      {"gift file without blank lines", MakeGiftReader,
       "S {T}\n\n" +
           [] {
             std::string lines;
             for (int i = 0; i < 20000; ++i)
               lines += "Q" + std::to_string(i) + " {T}\n";
             return lines;
           }() +
           "\nR {F}\n",
       "1 T [S]\n20004 F [R]\n3: " +
           OverlongReason("the question with its answers") + "\n"},
      {"aiken line past the cap", MakeAikenReader,
       "Q" + filler +
           "\nA. 1\nB. 2\nC. 3\nANSWER: A\n\n"
           "R\nA. 1\nB. 2\nC. 3\nANSWER: B\n",
       "7 b [R] [1] [2] [3]\n1: " + OverlongReason("a line") + "\n"},
      {"aiken choice past the cap", MakeAikenReader,
       "Q\nA. 1\nB. " + filler +
           "\nC. 3\nANSWER: A\n"
           "R\nA. 1\nB. 2\nC. 3\nANSWER: C\n",
       "6 c [R] [1] [2] [3]\n1: " + OverlongReason("a line") + "\n"},
      {"csv row at the cap", MakeCsvReader,
       csv_header + csv_row(kMaxRecordBytes) + "\r\ntf,F,R,,,,\r\n",
       "2 T [Q]\n3 F [R]\n"},
      {"csv row past the cap", MakeCsvReader,
       csv_header + csv_row(kMaxRecordBytes + 1) + "\r\ntf,F,R,,,,\r\n",
       "3 F [R]\n2: " + OverlongReason("the row") + "\n"},
      {"csv quote never closed", MakeCsvReader,
       csv_header + "tf,T,\"Q,,,,\r\n" +
           [] {
             std::string rows;
             for (int i = 0; i < 5000; ++i)
               rows += "tf,F,R" + std::to_string(i) + ",,,,\r\n";
             return rows;
           }(),
       "2: " + OverlongReason("the row") + "\n"},
      {"csv quoted line breaks past the cap", MakeCsvReader,
       csv_header + "tf,T,\"" +
           [] {
             std::string lines;
             for (int i = 0; i < 20000; ++i) lines += "line\r\n";
             return lines;
           }() +
           "\",,,,\r\ntf,F,R,,,,\r\n",
       "20003 F [R]\n2: " + OverlongReason("the row") + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Described(ReadWhole(c.make, c.file)), c.described);
    for (const size_t piece : {7, 4096, 65536}) {
      SCOPED_TRACE("pieces of " + std::to_string(piece));
      EXPECT_EQ(Described(InPieces(c.make, c.file, piece)), c.described);
    }
  }
}

// The printable run, read sixteen bytes at a time (a short text eight at a
// time), ends where a byte-by-byte reading ends: every length up to two and
// a half lanes, a byte outside 32 to 126 (each edge value among them) at
// every place.
TEST(PrintableAsciiRunTest, EndsAtTheFirstByteOutsideTheRange) {
  for (size_t length = 0; length <= 40; ++length) {
    const std::string clean(length, 'a');
    EXPECT_EQ(PrintableAsciiRun(clean), length);
    for (size_t at = 0; at < length; ++at) {
      for (const char odd : {'\0', '\x1F', '\x7F', '\x80', '\xFF'}) {
        std::string text = clean;
        text[at] = odd;
        EXPECT_EQ(PrintableAsciiRun(text), at)
            << length << " bytes, " << static_cast<int>(odd) << " at " << at;
      }
      std::string edges = clean;
      edges[at] = at % 2 == 0 ? ' ' : '~';
      EXPECT_EQ(PrintableAsciiRun(edges), length);
    }
  }
}

}  // namespace
}  // namespace talno
