// The exchange formats by name and by file ending, and the kinds of question
// a command names.
#ifndef TALNO_EXCHANGE_FORMAT_TABLE_H_
#define TALNO_EXCHANGE_FORMAT_TABLE_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/bank_exchange.h"
#include "exchange/exchange_question.h"
#include "exchange/export_out.h"

namespace talno {

struct ExchangeFormat {
  std::string_view name;
  HeaderWriter write_header;  // null: none
  QuestionWriter write_question;
  ReaderMaker make_reader;
  bool holds_true_false;
  std::vector<std::string_view> extensions;
  // Why a question that WhyNotWritable passes still cannot be written in
  // this format; null where every such question can be.
  std::optional<std::string> (*why_cannot_hold)(const ExchangeQuestion&);
};

// The names a command line gives the formats, for its complaints.
inline constexpr std::string_view kFormatNames = "gift, aiken or csv";

// The format named so, or null.
const ExchangeFormat* FormatNamed(std::string_view name);

// The format that the ending of `path` tells (.gift or .txt, .aiken, .csv),
// or null.
const ExchangeFormat* FormatOfFile(std::string_view path);

// The kinds that tf, mc or both name, or none for another name.
std::optional<ExchangeKinds> KindsNamed(std::string_view name);

}  // namespace talno

#endif  // TALNO_EXCHANGE_FORMAT_TABLE_H_
