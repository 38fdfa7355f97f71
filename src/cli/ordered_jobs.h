#pragma once

// Runs the jobs of a list on several threads and hands their results on in list order: the
// result of job i is passed to `emit` once every job before it has been passed on.

#include <cstddef>
#include <functional>
#include <string>

namespace orv::cli {

// `work(i, worker)` runs job i on worker `worker` (0 .. threads-1; one thread runs them all in
// order) and returns its result; `emit(i, result)` is called on one thread at a time, in order
// of i. `threads` 0 takes the machine's cores. work must not throw.
void RunOrdered(std::size_t count, unsigned threads,
                const std::function<std::string(std::size_t job, unsigned worker)>& work,
                const std::function<void(std::size_t job, const std::string& result)>& emit);

// The number of threads `threads` stands for (0: the machine's cores), at most `count`.
unsigned ThreadsFor(unsigned threads, std::size_t count);

}  // namespace orv::cli
