#include "journal/delta.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace orv::journal {
namespace {

// A gear hash: each byte adds a random 64-bit word and every byte shifts the sum left once, so
// the hash holds exactly the last 64 bytes (kMatchBlock) and rolls with a shift and an add.
static_assert(kMatchBlock == 64, "the gear hash's window is the width of its word");

struct GearTable {
  std::uint64_t words[256];
  constexpr GearTable() : words() {
    std::uint64_t x = 0x9E3779B97F4A7C15ULL;
    for (auto& w : words) {  // splitmix64
      x += 0x9E3779B97F4A7C15ULL;
      std::uint64_t z = x;
      z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
      z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
      w = z ^ (z >> 31);
    }
  }
};
constexpr GearTable kGear;

inline std::uint64_t Roll(std::uint64_t h, unsigned char in) { return (h << 1) + kGear.words[in]; }

std::uint64_t HashOf(const unsigned char* p) {
  std::uint64_t h = 0;
  for (std::size_t i = 0; i < kMatchBlock; ++i) h = Roll(h, p[i]);
  return h;
}

// The low bits of a gear hash hold only the last few bytes: spread the hash before it picks a
// slot.
std::uint64_t Mix(std::uint64_t h) { return (h ^ (h >> 29)) * 0x9E3779B97F4A7C15ULL; }

// Only windows whose hash has its top bits clear are looked up, on both sides: the same bytes
// give the same anchors in either file, so a shared stretch is found at its first anchor and
// then followed both ways, while a lookup (a likely cache miss) costs about one byte in
// kAnchorEvery instead of every byte. The top bits of a gear hash hold all 64 bytes. A shared
// stretch too short to hold an anchor is kept instead: the journal is a little larger, never
// wrong.
constexpr int kAnchorBits = 8;
constexpr std::size_t kAnchorEvery = std::size_t{1} << kAnchorBits;
inline bool IsAnchor(std::uint64_t h) { return (h >> (64 - kAnchorBits)) == 0; }

// The anchored windows of the written file, by hash: an open-addressed table.
class BlockIndex {
 public:
  explicit BlockIndex(std::string_view written)
      : data_(reinterpret_cast<const unsigned char*>(written.data())) {
    const std::size_t size = written.size();
    const std::size_t slots = std::bit_ceil(std::max<std::size_t>(size / kAnchorEvery * 2, 16));
    slotShift_ = 64 - std::countr_zero(slots);
    slots_.assign(slots, Slot{});
    std::size_t used = 0;
    std::uint64_t h = HashOf(data_);
    for (std::size_t at = 0;; ++at) {
      if (IsAnchor(h)) {
        // More anchors than expected (the same bytes over and over) make the table grow.
        if (used * 4 >= slots_.size() * 3) Grow();
        used += Insert(h, at);
      }
      if (at + kMatchBlock >= size) break;
      h = Roll(h, data_[at + kMatchBlock]);
    }
  }

  // The offset in the written file of a window equal to the kMatchBlock bytes at `p`, whose
  // hash is `h`; npos when there is none.
  std::size_t Find(std::uint64_t h, const unsigned char* p) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t s = Mix(h) >> slotShift_; slots_[s].offset != 0; s = (s + 1) & mask) {
      if (slots_[s].hash != h) continue;
      const std::size_t at = slots_[s].offset - 1;
      if (std::memcmp(data_ + at, p, kMatchBlock) == 0) return at;
      return std::string::npos;
    }
    return std::string::npos;
  }

 private:
  struct Slot {
    std::uint64_t hash = 0;
    std::uint64_t offset = 0;  // +1, so that 0 marks a free slot
  };

  // 1 when a slot was taken; 0 when the hash was there already (the first is enough).
  std::size_t Insert(std::uint64_t h, std::size_t at) {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t s = Mix(h) >> slotShift_;; s = (s + 1) & mask) {
      if (slots_[s].offset == 0) {
        slots_[s] = Slot{h, at + 1};
        return 1;
      }
      if (slots_[s].hash == h) return 0;
    }
  }

  void Grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    --slotShift_;
    for (const Slot& slot : old)
      if (slot.offset != 0) Insert(slot.hash, slot.offset - 1);
  }

  const unsigned char* data_;
  std::vector<Slot> slots_;
  int slotShift_ = 0;
};

// How far the bytes at `a` and `b` agree, up to `limit`.
std::size_t Agreement(const unsigned char* a, const unsigned char* b, std::size_t limit) {
  constexpr std::size_t kStep = 4096;
  std::size_t n = 0;
  while (n + kStep <= limit && std::memcmp(a + n, b + n, kStep) == 0) n += kStep;
  while (n < limit && a[n] == b[n]) ++n;
  return n;
}

}  // namespace

Delta Describe(std::string_view original, std::string_view written) {
  Delta delta;
  const auto* o = reinterpret_cast<const unsigned char*>(original.data());
  const auto* w = reinterpret_cast<const unsigned char*>(written.data());
  const std::size_t n = original.size();
  const std::size_t m = written.size();
  std::size_t keptFrom = 0;
  auto keep = [&](std::size_t end) {
    if (end == keptFrom) return;
    delta.segments.push_back({true, delta.kept.size(), end - keptFrom});
    delta.kept.append(original.substr(keptFrom, end - keptFrom));
  };
  if (m >= kMatchBlock && n >= kMatchBlock) {
    const BlockIndex index(written);
    std::size_t i = 0;
    std::uint64_t h = HashOf(o);
    while (true) {
      const std::size_t at = IsAnchor(h) ? index.Find(h, o + i) : std::string::npos;
      if (at != std::string::npos) {
        // Back over bytes not yet described, then on as far as both agree.
        std::size_t from = i, in = at;
        while (from > keptFrom && in > 0 && o[from - 1] == w[in - 1]) --from, --in;
        const std::size_t length = (i - from) + kMatchBlock +
                                   Agreement(o + i + kMatchBlock, w + at + kMatchBlock,
                                             std::min(n - i - kMatchBlock, m - at - kMatchBlock));
        keep(from);
        delta.segments.push_back({false, in, length});
        i = from + length;
        keptFrom = i;
        if (i + kMatchBlock > n) break;
        h = HashOf(o + i);
        continue;
      }
      if (i + kMatchBlock >= n) break;
      h = Roll(h, o[i + kMatchBlock]);
      ++i;
    }
  }
  keep(n);
  return delta;
}

bool Rebuild(const std::vector<Segment>& segments, std::string_view kept, std::string_view written,
             std::string& original) {
  std::uint64_t total = 0;
  for (const Segment& s : segments) {
    const std::uint64_t limit = s.kept ? kept.size() : written.size();
    if (s.offset > limit || s.length > limit - s.offset) return false;
    total += s.length;
  }
  original.clear();
  original.reserve(total);
  for (const Segment& s : segments) {
    original.append((s.kept ? kept : written).substr(s.offset, s.length));
  }
  return true;
}

}  // namespace orv::journal
