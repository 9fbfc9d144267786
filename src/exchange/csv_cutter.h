// Where the records of a CSV file end, found without reading their fields,
// so that a file can be cut into parts that readers read apart.
#ifndef TALNO_EXCHANGE_CSV_CUTTER_H_
#define TALNO_EXCHANGE_CSV_CUTTER_H_

#include <memory>

#include "exchange/exchange_question.h"

namespace talno {

// Follows the CSV reader's states byte for byte (a quoted field, a stray
// double quote that passes over the rest of its line, CR LF as one line
// end) and gives the points just past an LF that ends a record. A byte
// order mark is not looked for: the bytes begin past it.
std::unique_ptr<RecordCutter> MakeCsvCutter();

}  // namespace talno

#endif  // TALNO_EXCHANGE_CSV_CUTTER_H_
