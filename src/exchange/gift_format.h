// GIFT, the plain-text question format that learning platforms import:
// writing the bank's questions in it, and reading the true/false and
// multiple-choice questions of a GIFT file. The rules followed are set out in
// gift_format.cc.
#ifndef TALNO_EXCHANGE_GIFT_FORMAT_H_
#define TALNO_EXCHANGE_GIFT_FORMAT_H_

#include <string>
#include <string_view>
#include <vector>

#include "exchange/exchange_question.h"

namespace talno {

// The questions in GIFT, each named by its kind and code ("TF 12", "MC 7"),
// a blank line between them. Every question must pass WhyNotWritable.
std::string WriteGift(const std::vector<ExchangeQuestion>& questions);

// Reads a GIFT file (UTF-8, a byte order mark and CR LF line ends allowed).
ParsedQuestions ParseGift(std::string_view utf8);

}  // namespace talno

#endif  // TALNO_EXCHANGE_GIFT_FORMAT_H_
