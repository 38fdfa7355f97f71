#include "journal/record.h"

#include <charconv>

namespace orv::journal {
namespace {

constexpr std::string_view kStart = "file\n";
constexpr std::string_view kEnd = "end\n";

template <class T>
bool ParseNumber(std::string_view text, T& value) {
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// Splits "key value" at the first space.
bool Split(std::string_view line, std::string_view& key, std::string_view& value) {
  const std::size_t space = line.find(' ');
  if (space == std::string_view::npos) return false;
  key = line.substr(0, space);
  value = line.substr(space + 1);
  return true;
}

}  // namespace

std::string EscapeLine(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string UnescapeLine(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    switch (text[++i]) {
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      default:
        out += text[i];
    }
  }
  return out;
}

std::string RecordText(const FileRecord& r) {
  std::string t(kStart);
  t += "path " + EscapeLine(r.path) + "\n";
  t += "size " + std::to_string(r.size) + "\n";
  t += "mtime " + std::to_string(r.mtimeSeconds) + "." + std::to_string(r.mtimeNanoseconds) + "\n";
  t += "original " + r.originalSha256 + "\n";
  t += "written-size " + std::to_string(r.writtenSize) + "\n";
  t += "written " + r.writtenSha256 + "\n";
  for (const Segment& s : r.segments) {
    t += s.kept ? "kept " : "same ";
    t += std::to_string(s.offset) + " " + std::to_string(s.length) + "\n";
  }
  t += "kept-bytes " + std::to_string(r.keptBytes) + "\n";
  t += kEnd;
  return t;
}

std::optional<FileRecord> ReadRecord(std::string_view bytes, std::size_t& offset,
                                     std::size_t& keptAt) {
  std::size_t at = offset;
  if (bytes.substr(at, kStart.size()) != kStart) return std::nullopt;
  at += kStart.size();
  FileRecord r;
  bool ended = false;
  while (!ended) {
    const std::size_t eol = bytes.find('\n', at);
    if (eol == std::string_view::npos) return std::nullopt;
    const std::string_view line = bytes.substr(at, eol - at);
    at = eol + 1;
    if (line == kEnd.substr(0, 3)) {
      ended = true;
      continue;
    }
    std::string_view key, value;
    if (!Split(line, key, value)) return std::nullopt;
    bool ok = true;
    if (key == "path") {
      r.path = UnescapeLine(value);
    } else if (key == "size") {
      ok = ParseNumber(value, r.size);
    } else if (key == "mtime") {
      const std::size_t dot = value.find('.');
      ok = dot != std::string_view::npos && ParseNumber(value.substr(0, dot), r.mtimeSeconds) &&
           ParseNumber(value.substr(dot + 1), r.mtimeNanoseconds);
    } else if (key == "original") {
      r.originalSha256 = value;
    } else if (key == "written-size") {
      ok = ParseNumber(value, r.writtenSize);
    } else if (key == "written") {
      r.writtenSha256 = value;
    } else if (key == "kept" || key == "same") {
      Segment s;
      s.kept = key == "kept";
      std::string_view offsetText, lengthText;
      ok = Split(value, offsetText, lengthText) && ParseNumber(offsetText, s.offset) &&
           ParseNumber(lengthText, s.length);
      r.segments.push_back(s);
    } else if (key == "kept-bytes") {
      ok = ParseNumber(value, r.keptBytes);
    }
    // Keys of later versions are passed over.
    if (!ok) return std::nullopt;
  }
  if (r.path.empty() || r.originalSha256.empty() || r.writtenSha256.empty()) return std::nullopt;
  if (bytes.size() - at < r.keptBytes) return std::nullopt;
  keptAt = at;
  offset = at + r.keptBytes;
  return r;
}

}  // namespace orv::journal
