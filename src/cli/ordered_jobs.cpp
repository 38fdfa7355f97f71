#include "cli/ordered_jobs.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace orv::cli {

unsigned ThreadsFor(unsigned threads, std::size_t count) {
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  return static_cast<unsigned>(std::max<std::size_t>(1, std::min<std::size_t>(threads, count)));
}

void RunOrdered(std::size_t count, unsigned threads,
                const std::function<std::string(std::size_t, unsigned)>& work,
                const std::function<void(std::size_t, const std::string&)>& emit) {
  threads = ThreadsFor(threads, count);
  if (threads == 1) {
    for (std::size_t i = 0; i < count; ++i) emit(i, work(i, 0));
    return;
  }
  std::atomic<std::size_t> next{0};
  std::mutex mutex;
  std::vector<std::optional<std::string>> results(count);
  std::size_t emitted = 0;
  const auto run = [&](unsigned worker) {
    for (std::size_t i; (i = next++) < count;) {
      std::string result = work(i, worker);
      std::lock_guard<std::mutex> lock(mutex);
      results[i] = std::move(result);
      // Whoever completes the job the output waits for passes on every result now in order.
      while (emitted < count && results[emitted]) {
        emit(emitted, *results[emitted]);
        results[emitted].reset();
        ++emitted;
      }
    }
  };
  std::vector<std::thread> pool;
  for (unsigned w = 1; w < threads; ++w) pool.emplace_back(run, w);
  run(0);
  for (std::thread& t : pool) t.join();
}

}  // namespace orv::cli
