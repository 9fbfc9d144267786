// What a durable save costs: one multiple-choice and one true/false question
// saved per iteration into a bank in a temporary folder, with the real file
// calls (the choice group and the question line each synced with
// fdatasync), against the same saves on a host whose syncs do nothing.
// TMPDIR picks the file system measured.
#include <benchmark/benchmark.h>

#include <string>

#include "bank/question_bank.h"
#include "platform/files/file_host.h"
#include "platform/files/text_file.h"
#include "platform/io_status.h"
#include "support/faulty_file_host.h"
#include "support/temp_folder.h"

namespace {

using namespace talno;

// The real calls, but syncs return at once.
class NoSyncHost : public testing::FaultyFileHost {
 public:
  int Sync(int /*fd*/) override { return 0; }
};

void SaveQuestions(benchmark::State& state, FileHost& host) {
  testing::TempFolder folder;
  IoStatus io;
  MultipleChoiceFiles bank = MultipleChoiceFiles::Bank(host, io);
  TextFile true_false(host, io, kTrueFalseQuestionFile);
  CreateBank(bank.All());
  CreateBank({&true_false});
  MultipleChoiceQuestion question{
      4, 'c', " Which planet is red?", {"Venus", "Earth", "Mars", "Jupiter"}};
  TrueFalseQuestion statement{'T', " The earth is round."};
  for (auto _ : state) {
    SaveMultipleChoiceQuestion(question, bank);
    SaveTrueFalseQuestion(statement, true_false);
  }
  // Two saves an iteration: the time per save is half the time shown.
  state.SetItemsProcessed(state.iterations() * 2);
}

void BM_DurableSaves(benchmark::State& state) {
  SaveQuestions(state, PosixFileHost());
}
BENCHMARK(BM_DurableSaves)->Unit(benchmark::kMicrosecond);

void BM_SavesWithoutSync(benchmark::State& state) {
  NoSyncHost host;
  SaveQuestions(state, host);
}
BENCHMARK(BM_SavesWithoutSync)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
