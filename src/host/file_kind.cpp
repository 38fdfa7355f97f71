#include "host/file_kind.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string_view>

#include "host/package_error.h"

namespace orv::host {

namespace {

// Compound documents name their streams in UTF-16LE in directory sectors.
bool HasStreamName(const std::string& bytes, std::string_view ascii) {
  std::string wide;
  for (char c : ascii) {
    wide += c;
    wide += '\0';
  }
  return std::search(bytes.begin(), bytes.end(), wide.begin(), wide.end()) != bytes.end();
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
  return kind;
}

}  // namespace orv::host
