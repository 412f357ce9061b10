// The backend's fan-out with the access rules evaluated in memory: one write
// through the request handler, its group commit (an in-memory store, so the
// disk is not what is measured) and the listened values worked out and sent to
// every open listener. Deliveries per second on one core at a time. The figures
// of the whole server over real sockets come from tools/backend-load.
#include <benchmark/benchmark.h>

#include <atomic>

#include "server/backend/Service.h"

namespace {

class CountingSink : public backend::EventSink {
 public:
  explicit CountingSink(std::atomic<int64_t>& count) : count_(count) {}
  void Send(std::string) override { ++count_; }
  void Close() override {}
  void End(std::string) override {}
  bool IsOpen() const override { return true; }
  void SetExpiry(int64_t) override {}

 private:
  std::atomic<int64_t>& count_;
};

void BM_WriteFanOut(benchmark::State& state) {
  backend::BackendSettings s;
  s.hashOpsLimit = 1;
  s.hashMemLimit = 8192;
  std::string error;
  backend::Service service(s, backend::OpenSqliteStore(""),
                           std::move(*backend::Rules::Parse(backend::Rules::DefaultText(), error)));
  std::atomic<int64_t> delivered{0};
  std::vector<std::shared_ptr<backend::EventSink>> sinks;
  backend::Request listen;
  listen.method = "GET";
  listen.path = "/v1/db/UserAnonymousCount";
  listen.query["listen"] = "1";
  for (int i = 0; i < state.range(0); ++i) {
    backend::Response r = service.Handle(listen);
    sinks.push_back(std::make_shared<CountingSink>(delivered));
    r.stream(sinks.back());
  }
  backend::Request write;
  write.method = "PUT";
  write.path = "/v1/db/UserAnonymousCount";
  int64_t n = 0;
  delivered = 0;
  for (auto _ : state) {
    write.body = std::to_string(++n);
    backend::Response r = service.Handle(write);
    if (r.status != 200) state.SkipWithError("the write was refused");
  }
  state.SetItemsProcessed(delivered.load());
  state.counters["deliveries"] = double(delivered.load());
}
// Wall time: the committer thread does the work while this one waits for it.
BENCHMARK(BM_WriteFanOut)->Arg(1)->Arg(100)->Arg(10000)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_RuleCheck(benchmark::State& state) {
  std::string error;
  auto rules = backend::Rules::Parse(backend::Rules::DefaultText(), error);
  backend::TreePath path = *backend::ParseTreePath("someUser/ChallengeAccept", error);
  backend::Caller caller{true, "friend"};
  backend::Json value = "1";
  auto pending = [](const std::string&, const std::string&) { return true; };
  for (auto _ : state) benchmark::DoNotOptimize(rules->CheckWrite(path, value, caller, pending));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RuleCheck);

}  // namespace

BENCHMARK_MAIN();
