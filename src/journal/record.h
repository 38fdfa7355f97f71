#pragma once

// One journaled file: what the file was before a run replaced it, and what the run wrote. In
// the run's records file each record is a few lines of text followed by the bytes it keeps.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "journal/delta.h"

namespace orv::journal {

struct FileRecord {
  std::string path;
  std::uint64_t size = 0;         // of the original
  std::int64_t mtimeSeconds = 0;  // of the original
  std::int64_t mtimeNanoseconds = 0;
  std::string originalSha256;
  std::uint64_t writtenSize = 0;
  std::string writtenSha256;
  std::vector<Segment> segments;  // the original against the written file
  std::uint64_t keptBytes = 0;    // that follow the record's text
};

// The record's text, to be followed by its kept bytes.
std::string RecordText(const FileRecord& record);

// Reads the record at `offset` of a records file's `bytes`: the record, with `keptAt` set to
// where its kept bytes start and `offset` moved past them; nothing when no whole record starts
// there (the end, or a record whose writing was cut short).
std::optional<FileRecord> ReadRecord(std::string_view bytes, std::size_t& offset,
                                     std::size_t& keptAt);

// A path or other text on one line: backslashes, line ends and tabs escaped.
std::string EscapeLine(std::string_view text);
std::string UnescapeLine(std::string_view text);

}  // namespace orv::journal
