#include "exchange/chunked_export.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ordered_work.h"

namespace talno {
namespace {

// A chunk is also full when its texts reach this many bytes.
constexpr size_t kChunkBytes = size_t{256} * 1024;
// Room for the last question that fills a chunk (six texts of at most 255
// bytes), so that a chunk's bytes are allocated once.
constexpr size_t kChunkRoom = kChunkBytes + size_t{8} * 1024;

// A question of a chunk: its texts lie one after the other in the chunk's
// bytes.
struct ChunkQuestion {
  QuestionKind kind = QuestionKind::kTrueFalse;
  char answer = 0;
  uint8_t choice_count = 0;
  int code = 0;
  size_t at = 0;  // where its text begins
  // The ends of its text and of each choice, counted from `at`.
  std::array<uint32_t, 6> ends{};
};

struct ExportChunk {
  // Filled by the reading thread, each keeping its room: the questions'
  // texts, and the first `count` of `questions`.
  std::unique_ptr<char[]> bytes;
  size_t size = 0;
  size_t room = 0;
  std::vector<ChunkQuestion> questions;
  size_t count = 0;

  // Made by a worker. The first question the chunk writes is written twice,
  // as the first of the export ([0, opening_end)) and after another one
  // ([opening_end, rest_begin)): which form goes out is known only when the
  // chunks before it have been written. The rest follows.
  std::unique_ptr<ExportOut> out;  // kept in memory
  bool any_written = false;
  size_t opening_end = 0;
  size_t rest_begin = 0;
  std::vector<std::string> left_out;  // lines, in order
  RecordFiller filler;
  ExchangeQuestion record;
  std::array<std::string_view, 5> choices;

  void Empty(size_t most) {
    if (!bytes) Grow(0);
    if (questions.size() < most) questions.resize(most);
    count = 0;
    size = 0;
  }
  // Copies the question in; false when the chunk is then full.
  bool Add(const BankQuestionView& view, size_t most) {
    size_t need = view.text.size();
    for (const std::string_view choice : view.choices) need += choice.size();
    if (room - size < need) Grow(need);
    ChunkQuestion& question = questions[count++];
    question.kind = view.kind;
    question.answer = view.answer;
    question.code = view.code;
    question.choice_count = static_cast<uint8_t>(view.choices.size());
    question.at = size;
    char* const start = bytes.get() + size;
    char* end = start;
    std::memcpy(end, view.text.data(), view.text.size());
    end += view.text.size();
    question.ends[0] = static_cast<uint32_t>(end - start);
    for (size_t i = 0; i < view.choices.size(); ++i) {
      std::memcpy(end, view.choices[i].data(), view.choices[i].size());
      end += view.choices[i].size();
      question.ends[i + 1] = static_cast<uint32_t>(end - start);
    }
    size += need;
    return count < most && size < kChunkBytes;
  }
  void Grow(size_t need) {
    const size_t wanted = std::max(size + need, kChunkRoom);
    // Left uninitialised: pages a smaller chunk never reaches stay untouched.
    std::unique_ptr<char[]> larger(new char[std::max(wanted, 2 * room)]);
    if (size > 0) std::memcpy(larger.get(), bytes.get(), size);
    bytes = std::move(larger);
    room = std::max(wanted, 2 * room);
  }
  // The record of the chunk's question `question`, in `record`.
  const ExchangeQuestion& Record(const ChunkQuestion& question) {
    const std::string_view all(bytes.get() + question.at,
                               question.ends[question.choice_count]);
    BankQuestionView view;
    view.kind = question.kind;
    view.answer = question.answer;
    view.code = question.code;
    view.text = all.substr(0, question.ends[0]);
    for (size_t i = 0; i < question.choice_count; ++i) {
      choices[i] =
          all.substr(question.ends[i], question.ends[i + 1] - question.ends[i]);
    }
    view.choices =
        std::span<const std::string_view>(choices).first(question.choice_count);
    filler.Fill(view, record);
    return record;
  }
};

// A worker's part: checks and writes the chunk's questions.
void WriteChunk(const ExchangeFormat& format, ExportChunk& chunk) {
  if (!chunk.out) chunk.out = std::make_unique<ExportOut>();
  ExportOut& out = *chunk.out;
  out.Clear();
  chunk.left_out.clear();
  chunk.any_written = false;
  const LeftOutTeller tell = [&chunk](const std::string& line) {
    chunk.left_out.push_back(line);
  };
  QuestionExporter exporter(format, out, tell);
  for (size_t i = 0; i < chunk.count; ++i) {
    const ExchangeQuestion& record = chunk.Record(chunk.questions[i]);
    if (chunk.any_written) {
      exporter.Take(record, false);
    } else if (exporter.Take(record, true)) {
      chunk.any_written = true;
      chunk.opening_end = out.held().size();
      exporter.WriteAgain(record, false);
      chunk.rest_begin = out.held().size();
    }
  }
}

// A chunk's bytes on their way out: the buffer a worker wrote, taken from
// its chunk (which gets this slot's former buffer in exchange, so that the
// buffers' room circulates), and the pieces of it that go out.
struct OutgoingChunk {
  std::unique_ptr<ExportOut> held;
  std::array<std::string_view, 2> pieces;
};

// The writer: passes the pieces on to `out`, in the order given.
void WriteOut(ExportOut& out, const OutgoingChunk& chunk) {
  for (const std::string_view piece : chunk.pieces) {
    if (!piece.empty()) out.PutWritten(piece);
  }
}

// Chunks on their way out held at once when a writer thread writes them.
constexpr size_t kOutgoingSlots = 4;

// Takes the chunks back in order: tells their left-out lines and writes
// their questions to `out`, or hands them to a writer thread that does.
// With a writer, `out` is its own from the first chunk handed to it until
// Finish; the reading thread then only reads and fills chunks.
class ChunkSender {
 public:
  ChunkSender(ExportOut& out, const LeftOutTeller& left_out)
      : out_(out), left_out_(left_out) {}

  void StartWriter() {
    writer_.emplace(1, kOutgoingSlots, [this](OutgoingChunk& chunk) {
      WriteOut(out_, chunk);
      write_error_.store(out_.error(), std::memory_order_relaxed);
    });
  }
  // Whether a question has gone out: the next goes in its later form.
  bool written() const { return written_; }
  void NoteWritten() { written_ = true; }

  void Send(ExportChunk& chunk) {
    EndByAClosedPipe();
    for (const std::string& line : chunk.left_out) left_out_(line);
    if (!chunk.any_written) return;
    const std::string_view held = chunk.out->held();
    std::array<std::string_view, 2> pieces;
    if (written_) {
      pieces = {held.substr(chunk.opening_end), {}};
    } else {
      pieces = {held.substr(0, chunk.opening_end),
                held.substr(chunk.rest_begin)};
      written_ = true;
    }
    if (!writer_) return WriteOut(out_, {nullptr, pieces});
    OutgoingChunk& outgoing = writer_->Next(sent_);
    std::swap(outgoing.held, chunk.out);
    outgoing.pieces = pieces;
    writer_->Submit();
  }
  // Waits until the writer has written every chunk handed to it.
  void Finish() {
    if (!writer_) return;
    writer_->Finish(sent_);
    EndByAClosedPipe();
  }

 private:
  // A closed pipe ends the export here as it would have ended a write of
  // this thread, by its signal (which the writer's thread blocks), where
  // the signal is not ignored.
  void EndByAClosedPipe() const {
    if (write_error_.load(std::memory_order_relaxed) == EPIPE) raise(SIGPIPE);
  }

  ExportOut& out_;
  const LeftOutTeller& left_out_;
  std::optional<OrderedWork<OutgoingChunk>> writer_;
  const OrderedWork<OutgoingChunk>::Done sent_ = [](OutgoingChunk&) {};
  std::atomic<int> write_error_ = 0;  // the writer's, for this thread to see
  bool written_ = false;
};

}  // namespace

// Two workers, a writer and chunks of 1,024 questions: on the development
// machine neither three workers nor chunks of 4,096 made the export
// faster, while each slot in memory costs about half a MiB.
ExportPlan MachineExportPlan() {
  ExportPlan plan;
  plan.workers = SpareProcessors(2);
  if (plan.workers == 0) return plan;
  plan.chunk_questions = 1024;
  plan.slots = static_cast<size_t>(plan.workers) + 2;
  plan.writer = true;
  return plan;
}

bool ExportInChunks(FileHost& host, IoStatus& io, ExchangeKinds kinds,
                    const ExchangeFormat& format, ExportOut& out,
                    const LeftOutTeller& left_out, const ExportPlan& plan) {
  ChunkSender sender(out, left_out);
  const OrderedWork<ExportChunk>::Done done = [&sender](ExportChunk& chunk) {
    sender.Send(chunk);
  };
  // The first chunk's worth of questions is written as it is read, on this
  // thread: a bank no larger starts no thread and costs no copy.
  const size_t most = plan.chunk_questions > 0 ? plan.chunk_questions : 1;
  QuestionExporter first(format, out, left_out);
  RecordFiller filler;
  ExchangeQuestion record;
  size_t read = 0;
  std::optional<OrderedWork<ExportChunk>> work;
  ExportChunk* filling = nullptr;
  const bool found =
      ReadBank(host, io, kinds, [&](const BankQuestionView& question) {
        if (!work) {
          if (read++ < most) {
            filler.Fill(question, record);
            if (first.Take(record, !sender.written())) sender.NoteWritten();
            return;
          }
          if (plan.writer && plan.workers > 0) sender.StartWriter();
          work.emplace(plan.workers, plan.slots, [&format](ExportChunk& chunk) {
            WriteChunk(format, chunk);
          });
          filling = &work->Next(done);
          filling->Empty(most);
        }
        if (filling->Add(question, most)) return;
        work->Submit();
        filling = &work->Next(done);
        filling->Empty(most);
      });
  if (work) {
    if (filling->count > 0) work->Submit();
    work->Finish(done);
  }
  sender.Finish();
  return found;
}

}  // namespace talno
