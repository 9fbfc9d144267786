// An export whose questions are checked and written on worker threads,
// chunk by chunk, while the calling thread reads the bank and a writer
// thread writes the chunks out in order: the same bytes and the same
// left-out lines, in the same order, as when one thread does it all.
#ifndef TALNO_EXCHANGE_CHUNKED_EXPORT_H_
#define TALNO_EXCHANGE_CHUNKED_EXPORT_H_

#include <cstddef>

#include "exchange/bank_exchange.h"
#include "exchange/export_out.h"
#include "exchange/format_table.h"
#include "exchange/question_exporter.h"
#include "platform/files/file_host.h"
#include "platform/io_status.h"

namespace talno {

struct ExportPlan {
  // Questions a chunk holds at most; 0: no chunks, each question written
  // as it is read.
  size_t chunk_questions = 0;
  int workers = 0;   // threads besides the caller's; 0: chunks on it
  size_t slots = 1;  // chunks in memory at once
  // Whether a thread of its own writes the chunks out (with workers only);
  // else the caller's thread writes them between its reads.
  bool writer = false;
};

// The plan for the processors this process may use: serial on one.
ExportPlan MachineExportPlan();

// Writes the chosen kinds of the bank after what `out` holds (the header),
// by `plan`, which names chunks: the first chunk's worth of questions one
// by one on the caller's thread, so that a bank no larger starts no
// thread, and the rest in chunks. False when there is no bank; a failed
// read is checked (RuntimeError), a failed write stays in `out`'s error.
bool ExportInChunks(FileHost& host, IoStatus& io, ExchangeKinds kinds,
                    const ExchangeFormat& format, ExportOut& out,
                    const LeftOutTeller& left_out, const ExportPlan& plan);

}  // namespace talno

#endif  // TALNO_EXCHANGE_CHUNKED_EXPORT_H_
