#pragma once

// An original file described against the file written over it: stretches of the written file
// that hold the original's bytes (a save copies the entries it did not change with their
// compressed bytes as they were), and the rest kept as they were. Only the bytes a save changed
// (rewritten parts, entry headers, the central directory) need keeping.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orv::journal {

struct Segment {
  bool kept = true;          // true: bytes of `Delta::kept`; false: bytes of the written file
  std::uint64_t offset = 0;  // where the bytes start in the kept bytes or the written file
  std::uint64_t length = 0;
};

struct Delta {
  std::vector<Segment> segments;  // in the original's order, together the whole original
  std::string kept;
};

// The shortest stretch of the written file worth referring to.
inline constexpr std::size_t kMatchBlock = 64;

// Describes `original` against `written`.
Delta Describe(std::string_view original, std::string_view written);

// The original again; false when a segment reaches outside `kept` or `written`.
bool Rebuild(const std::vector<Segment>& segments, std::string_view kept, std::string_view written,
             std::string& original);

}  // namespace orv::journal
