#include "host/file_kind.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string_view>

#include "host/package_error.h"

namespace orv::host {

namespace {

// Compound documents name their streams in UTF-16LE in directory sectors, without regard to
// case.
bool HasStreamName(const std::string& bytes, std::string_view ascii) {
  std::string wide;
  for (char c : ascii) {
    wide += c;
    wide += '\0';
  }
  return std::search(bytes.begin(), bytes.end(), wide.begin(), wide.end(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) ==
                  std::tolower(static_cast<unsigned char>(b));
         }) != bytes.end();
}

// What a file that is no zip package holds, told by its first bytes, for the refusal; "" when
// it is nothing we can name.
std::string WhatTheFileIs(const std::string& head) {
  const auto starts = [&](std::string_view magic) { return head.rfind(magic, 0) == 0; };
  if (starts("BM") && head.size() >= 26) return "a bitmap picture (BMP)";
  if (starts("\x89PNG\r\n\x1A\n")) return "a PNG picture";
  if (starts("\xFF\xD8\xFF")) return "a JPEG picture";
  if (starts("GIF87a") || starts("GIF89a")) return "a GIF picture";
  if (starts("%PDF-")) return "a PDF document";
  // Text: no control characters but tab, line ends and form feed, and valid UTF-8.
  std::size_t i = starts("\xEF\xBB\xBF") ? 3 : 0;
  while (i < head.size()) {
    const auto c = static_cast<unsigned char>(head[i]);
    if (c < 0x80) {
      if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f') return {};
      ++i;
      continue;
    }
    const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
    if (length == 0) return {};
    // A sequence cut by the end of what was read still counts as text.
    for (std::size_t k = 1; k < length && i + k < head.size(); ++k) {
      if ((static_cast<unsigned char>(head[i + k]) & 0xC0) != 0x80) return {};
    }
    i += length;
  }
  std::string lower;
  for (std::size_t k = 0; k < head.size() && k < 512; ++k) {
    lower += static_cast<char>(std::tolower(static_cast<unsigned char>(head[k])));
  }
  if (lower.find("<html") != std::string::npos || lower.find("<!doctype html") != std::string::npos) {
    return "an HTML page";
  }
  if (lower.find("<?xml") != std::string::npos) return "an XML document";
  return "a text file";
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

FileKind FileKind::Examine(const std::string& path) {
  if (BaseName(path).rfind("~$", 0) == 0) {
    throw ReadError(path, {},
                    "this is the lock file the spreadsheet application keeps beside a workbook "
                    "open elsewhere, not a workbook");
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) throw ReadError(path, {}, "the file does not exist");
    throw ReadError(path, {},
                    std::string("the file cannot be reached (") + std::strerror(errno) + ")");
  }
  if (S_ISDIR(st.st_mode)) throw ReadError(path, {}, "this is a folder, not a workbook file");
  if (!S_ISREG(st.st_mode)) throw ReadError(path, {}, "this is not a regular file");
  if (st.st_size == 0) throw ReadError(path, {}, "the file is empty");

  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw ReadError(path, {},
                    std::string("the file cannot be read (") + std::strerror(errno) + ")");
  }
  char magic[8] = {};
  in.read(magic, sizeof magic);
  FileKind kind;
  kind.zip_ = in.gcount() >= 2 && magic[0] == 'P' && magic[1] == 'K';
  static constexpr unsigned char kCompound[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  if (in.gcount() == 8 && std::memcmp(magic, kCompound, 8) == 0) {
    // Read the directory names from at most the first 64 MiB.
    in.seekg(0);
    std::string bytes(static_cast<std::size_t>(std::min<off_t>(st.st_size, off_t{64} << 20)), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (HasStreamName(bytes, "EncryptionInfo") || HasStreamName(bytes, "EncryptedPackage")) {
      throw ReadError(path, {},
                      "the workbook is password-protected (encrypted); open it in the "
                      "spreadsheet application and remove the password first");
    }
    if (HasStreamName(bytes, "Workbook") || HasStreamName(bytes, "Book")) {
      throw ReadError(path, {},
                      "this is a legacy binary workbook (.xls), not an Office Open XML "
                      "workbook; save it as .xlsx first");
    }
    throw ReadError(path, {}, "this is a compound document, not an Office Open XML workbook");
  }
  if (!kind.zip_) {
    in.clear();
    in.seekg(0);
    std::string head(4096, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    const std::string what = WhatTheFileIs(head);
    if (!what.empty()) {
      throw ReadError(path, {}, "the file is " + what + ", not a workbook (not a zip package)");
    }
  }
  return kind;
}

}  // namespace orv::host
