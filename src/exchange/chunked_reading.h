// A file of an exchange format read by several threads: cut into parts at
// record boundaries, each part read by a worker with a reader forked from
// the file's own, and what each read taken back in file order on the
// feeding thread. Where no boundary comes (a record far longer than any
// question, a CSV quote never closed), and for a small file, the file's own
// reader reads on, on the feeding thread: memory stays flat however long
// the record, and what comes out is the same as that reader alone gives.
#ifndef TALNO_EXCHANGE_CHUNKED_READING_H_
#define TALNO_EXCHANGE_CHUNKED_READING_H_

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bank/question_batch.h"
#include "exchange/exchange_question.h"
#include "platform/ordered_work.h"

namespace talno {

// Where a chunked reading sends what it reads: the questions and refusals
// read on the feeding thread one by one, as a reader sends them; a part
// read by a worker as the bank lines of its questions (after its refusals,
// sent one by one). All of it on the feeding thread, in file order.
class PartSink : public QuestionSink {
 public:
  // `questions` questions, `replaced` of whose characters were given their
  // nearest form.
  virtual void TakeMade(const MadeBatch& made, size_t questions,
                        size_t replaced) = 0;

 protected:
  ~PartSink() = default;
};

struct ChunkedOptions {
  int workers = 0;  // none: every byte is read on the feeding thread
  size_t part = size_t{128} * 1024;  // the bytes a part holds, about
  size_t slots = 12;                 // parts in memory at once
  // The bytes that must be waiting before the first part is given out: a
  // smaller file is read on the feeding thread and starts no thread.
  size_t start_at = size_t{512} * 1024;
  // With no workers, whether the file is cut all the same (its parts read
  // on the feeding thread, as a worker would), or read by its own reader.
  bool cut_without_workers = false;
};

// The options for this machine's processors.
ChunkedOptions ChunkedOptionsForThisMachine();

class ChunkedReader {
 public:
  ChunkedReader(ReaderMaker make, PartSink& into,
                const ChunkedOptions& options);
  ~ChunkedReader();
  ChunkedReader(const ChunkedReader&) = delete;
  ChunkedReader& operator=(const ChunkedReader&) = delete;

  // As FormatReader's: the file in pieces of any size, then Finish.
  void Feed(std::string_view bytes);
  void Finish();

 private:
  // What a worker reads of one part.
  struct Slot final : QuestionSink {
    void Take(const ExchangeQuestion& question) override;
    void Refuse(Refusal&& refusal) override {
      refusals.push_back(std::move(refusal));
    }

    std::string bytes;  // the part in its first `length` bytes
    size_t length = 0;
    std::unique_ptr<FormatReader> reader;
    MadeBatch made;
    size_t questions = 0;
    size_t replaced = 0;
    std::vector<Refusal> refusals;  // lines counted from the part's start
    int lines = 0;
  };

  bool Direct() const;
  void Drive(bool last);
  // Reads pending_ in own_ up to the last record boundary in it; true when
  // that leaves own_ settled, so that the rest can be given out.
  bool ReadInOwnReader();
  // Reads `waiting`, of which cutter_ has read the first `scanned` bytes,
  // in own_ up to the last record boundary in it (all of it when there is
  // none), and ends own_'s reading when that leaves it settled: how many
  // bytes it read.
  size_t OwnReads(std::string_view waiting, size_t scanned);
  // Takes every part back and moves own_ on past them.
  void CatchUp();
  void GiveOut(size_t length);
  void TakeBack(Slot& slot);
  void TakeAllBack();

  PartSink& into_;
  ChunkedOptions options_;
  std::unique_ptr<FormatReader> own_;  // the file's reader, on this thread
  std::unique_ptr<RecordCutter> cutter_;
  std::string pending_;      // bytes not yet read or given out
  bool front_seen_ = false;  // a byte order mark looked for
  // Whether own_ is inside a record (or not settled), so that the bytes go
  // to it; else pending_ begins between records.
  bool own_reads_ = true;
  size_t scanned_ = 0;       // of pending_, the bytes cutter_ has read
  size_t next_try_ = 0;      // the size of pending_ at which to look for a cut
  bool own_behind_ = false;  // parts were given out since own_ last read
  int lines_ = 0;            // the lines of what was taken back or read by own_
  std::optional<OrderedWork<Slot>> work_;
};

}  // namespace talno

#endif  // TALNO_EXCHANGE_CHUNKED_READING_H_
