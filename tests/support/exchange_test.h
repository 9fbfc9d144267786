// What the exchange-format tests share: the CSV header row, the cases of a
// reader's refusals, and a fresh bank folder that questions read from a
// file are added to through the bank's saves, its files compared byte for
// byte.
#ifndef TALNO_TESTS_SUPPORT_EXCHANGE_TEST_H_
#define TALNO_TESTS_SUPPORT_EXCHANGE_TEST_H_

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/bank_exchange.h"
#include "exchange/exchange_question.h"
#include "platform/files/file_host.h"
#include "platform/io_status.h"
#include "support/temp_folder.h"

namespace talno::testing {

// The header row WriteCsv writes.
inline constexpr char kCsvHeader[] =
    "kind,code,answer,question,choice a,choice b,choice c,choice d,choice "
    "e\r\n";

// A file a reader refuses questions of: the refusals it gives, "line:
// reason", and how many questions it still takes. ReaderRefusalTest reads
// it with `parse` (aiken_format_test.cc); each reader's cases are
// instantiated beside its other tests.
struct RefusalCase {
  const char* name;
  ParsedQuestions (*parse)(std::string_view);
  std::string file;
  std::vector<std::string> refusals;  // "line: reason"
  size_t accepted = 0;
};

inline std::ostream& operator<<(std::ostream& out, const RefusalCase& c) {
  return out << c.name;
}

class ReaderRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

// The five bank files, in the order BankFiles lists their bytes.
inline constexpr std::array<const char*, 5> kBankFileNames = {
    "tfquest.dat", "mcquest.dat", "mcchoice.001", "mcchoice.002",
    "mcchoice.003"};

// A bank of both kinds, every choice count, and the texts that are easy to
// get wrong: blanks at the edges, empty texts and choices, the characters
// the formats treat specially, accented letters, the longest typed line.
inline const std::array<std::string, 5> kMixedBank = {
    "T The sun is a star.\r\n"
    "F  one blank before, one after \r\n"
    "T \r\n"
    "F 1 = 1: {x} ~ #2 \\ \"q\", ok // not a comment\r\n"
    "T Caf\x82 \x9b\xe1 \xff\r\n"
    "F " +
        std::string(126, 'w') + "\r\n",
    "3 b Which is even?\r\n"
    "5 e Where is the \x82t\x82?\r\n"
    "4 a  edge \r\n"
    "3 c Empty choices\r\n"
    "4 d Specials {=~#:\\} -> %50% [html]\r\n",
    "1\r\n2\r\n3\r\n"
    "\r\n \r\nx\r\n",
    " edge\r\nB \r\n\r\nD\r\n"
    "=\r\n~\r\n{}\r\n\\\\\r\n",
    "a\r\nb,c\r\n\"d\"\r\n\x85 c\x93t\x82\r\n\r\n"};

class ExchangeTest : public ::testing::Test {
 protected:
  AddedCodes Add(const std::vector<ExchangeQuestion>& questions,
                 FileHost& host = PosixFileHost()) {
    AddedCodes added;
    AddToBank(host, io_, questions, added);
    return added;
  }
  BankContents Read(ExchangeKinds kinds = {}) {
    return ReadBank(PosixFileHost(), io_, kinds);
  }
  // The bytes of each bank file, "(none)" for one that does not exist.
  std::array<std::string, 5> BankFiles() const {
    std::array<std::string, 5> bytes;
    for (size_t i = 0; i < kBankFileNames.size(); ++i) {
      bytes[i] = folder_.Exists(kBankFileNames[i])
                     ? folder_.Read(kBankFileNames[i])
                     : "(none)";
    }
    return bytes;
  }
  void WriteBank(const std::array<std::string, 5>& bytes) const {
    for (size_t i = 0; i < kBankFileNames.size(); ++i) {
      if (bytes[i] != "(none)") folder_.Write(kBankFileNames[i], bytes[i]);
    }
  }

  TempFolder folder_;
  IoStatus io_;
};

}  // namespace talno::testing

#endif  // TALNO_TESTS_SUPPORT_EXCHANGE_TEST_H_
