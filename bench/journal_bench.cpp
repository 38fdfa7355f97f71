// The undo journal's own work on one file: the two digests and the description of the original
// against the written file, apart from the conversion around them.
// Usage: journal_bench ORIGINAL WRITTEN

#include <time.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "journal/delta.h"
#include "journal/sha256.h"

namespace {

std::string Bytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Milliseconds of this thread's processor time: on a shared machine the clock on the wall
// says more about the others.
double CpuMillis() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

template <class F>
double Millis(F f) {
  const double start = CpuMillis();
  f();
  return CpuMillis() - start;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: journal_bench ORIGINAL WRITTEN\n");
    return 2;
  }
  const std::string original = Bytes(argv[1]), written = Bytes(argv[2]);
  std::string digest;
  orv::journal::Delta delta;
  const double sha =
      Millis([&] { digest = orv::journal::Sha256(original) + orv::journal::Sha256(written); });
  const double describe = Millis([&] { delta = orv::journal::Describe(original, written); });
  std::string back;
  const double rebuild =
      Millis([&] { orv::journal::Rebuild(delta.segments, delta.kept, written, back); });
  std::printf(
      "processor time: original %zu bytes, written %zu: both digests %.1f ms, describe %.1f ms "
      "(%zu segments, %zu bytes kept), rebuild %.1f ms, %s\n",
      original.size(), written.size(), sha, describe, delta.segments.size(), delta.kept.size(),
      rebuild, back == original ? "same" : "DIFFERENT");
  return back == original ? 0 : 1;
}
