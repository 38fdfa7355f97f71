#include "host/libreoffice/foreign_format.h"

#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string_view>
#include <vector>

#include "host/libreoffice/little_endian.h"

namespace orv::host {

namespace {

constexpr unsigned char kCompoundMagic[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// A compound document's directory entry is 128 bytes: the UTF-16LE name, its byte length
// (with the terminator) at 64, the object type at 66 (2 = stream), the first sector at 116
// and the size at 120.
struct Stream {
  std::uint32_t firstSector = 0;
  std::uint32_t size = 0;
};

// Entry names compare without regard to case (the format folds them to upper case to order
// the directory's tree): "WORKBOOK" is the Workbook stream.
bool SameName(const std::string& bytes, std::size_t at, std::string_view ascii) {
  for (std::size_t i = 0; i < ascii.size(); ++i) {
    const unsigned char low = static_cast<unsigned char>(bytes[at + 2 * i]);
    if (bytes[at + 2 * i + 1] != '\0' ||
        std::tolower(low) != std::tolower(static_cast<unsigned char>(ascii[i]))) {
      return false;
    }
  }
  return bytes[at + 2 * ascii.size()] == '\0' && bytes[at + 2 * ascii.size() + 1] == '\0';
}

bool FindEntry(const std::string& bytes, std::string_view ascii, char type, Stream& found) {
  const std::size_t nameBytes = 2 * ascii.size() + 2;
  const std::size_t sectorSize = std::size_t{1} << Le16(bytes, 30);
  if (sectorSize < 512 || sectorSize > 4096) return false;
  // Directory entries are 128-byte aligned within sectors that start after the header.
  for (std::size_t at = sectorSize; at + 128 <= bytes.size(); at += 128) {
    if (Le16(bytes, at + 64) != nameBytes || bytes[at + 66] != type) continue;
    if (!SameName(bytes, at, ascii)) continue;
    // A stale copy of an entry in a freed sector has no sectors of its own.
    if (Le32(bytes, at + 116) >= 0xFFFFFFFAu) continue;
    found.firstSector = Le32(bytes, at + 116);
    found.size = Le32(bytes, at + 120);
    return true;
  }
  return false;
}

bool FindStream(const std::string& bytes, std::string_view ascii, Stream& found) {
  return FindEntry(bytes, ascii, 2, found);
}

// The byte offset of a stream's first bytes. Streams under the mini-stream cutoff (4096) lie
// in 64-byte mini sectors inside the root entry's stream, whose sectors the FAT chains.
std::size_t StreamStart(const std::string& bytes, const Stream& stream) {
  const std::size_t sectorSize = std::size_t{1} << Le16(bytes, 30);
  if (stream.size >= Le32(bytes, 56)) {
    return (static_cast<std::size_t>(stream.firstSector) + 1) * sectorSize;
  }
  // The root entry is the directory's first entry; the directory starts at the sector the
  // header names at 48.
  const std::size_t directory = (static_cast<std::size_t>(Le32(bytes, 48)) + 1) * sectorSize;
  if (directory + 128 > bytes.size() || bytes[directory + 66] != 5) return std::string::npos;
  Stream root{Le32(bytes, directory + 116), Le32(bytes, directory + 120)};
  const std::size_t offset = static_cast<std::size_t>(stream.firstSector) * 64;
  std::uint32_t sector = root.firstSector;
  const std::size_t perFatSector = sectorSize / 4;
  for (std::size_t step = offset / sectorSize; step > 0; --step) {
    const std::size_t fatIndex = sector / perFatSector;
    if (fatIndex >= 109) return std::string::npos;
    const std::uint32_t fatSector = Le32(bytes, 76 + 4 * fatIndex);
    sector = Le32(bytes, (static_cast<std::size_t>(fatSector) + 1) * sectorSize +
                             4 * (sector % perFatSector));
    if (sector >= 0xFFFFFFFAu) return std::string::npos;
  }
  return (static_cast<std::size_t>(sector) + 1) * sectorSize + offset % sectorSize;
}

// BIFF8 puts a FILEPASS record (0x002F) straight after the workbook globals' BOF (0x0809) when
// the records are encrypted; both lie in the stream's first (mini) sector.
bool BiffIsEncrypted(const std::string& bytes, const Stream& stream) {
  const std::size_t at = StreamStart(bytes, stream);
  if (at == std::string::npos || Le16(bytes, at) != 0x0809) return false;
  const std::size_t next = at + 4 + Le16(bytes, at + 2);
  return Le16(bytes, next) == 0x002F;
}

std::string ReadEntry(zip_t* archive, const char* name, std::size_t limit) {
  std::string text;
  zip_file_t* file = zip_fopen(archive, name, ZIP_FL_NOCASE);
  if (file == nullptr) return text;
  text.resize(limit);
  const zip_int64_t got = zip_fread(file, text.data(), limit);
  zip_fclose(file);
  text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return text;
}

ForeignFormat ZipFormat(const std::string& path) {
  int code = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
  if (archive == nullptr) return ForeignFormat::None;
  ForeignFormat format = ForeignFormat::None;
  const std::string mimetype = ReadEntry(archive, "mimetype", 256);
  if (mimetype.rfind("application/vnd.oasis.opendocument.spreadsheet", 0) == 0) {
    format = ForeignFormat::OpenDocument;
  } else if (ReadEntry(archive, "[Content_Types].xml", std::size_t{1} << 20)
                 .find("application/vnd.ms-excel.sheet.binary.macroEnabled.main") !=
             std::string::npos) {
    format = ForeignFormat::Xlsb;
  }
  zip_discard(archive);
  return format;
}

// A worksheet of BIFF2, BIFF3 or BIFF4 is a bare record stream opening with its BOF record:
// id 0x0009, 0x0209 or 0x0409, a body of 4 to 16 bytes whose second word is the sheet type
// (0x0010 worksheet, 0x0020 chart, 0x0040 macro sheet, 0x0100 a BIFF4 workbook).
ForeignFormat OldBiffFormat(const std::string& head) {
  if (head.size() < 8) return ForeignFormat::None;
  const std::uint16_t length = Le16(head, 2);
  const std::uint16_t type = Le16(head, 6);
  if (length < 4 || length > 16) return ForeignFormat::None;
  if (type != 0x0010 && type != 0x0020 && type != 0x0040 && type != 0x0100) {
    return ForeignFormat::None;
  }
  switch (Le16(head, 0)) {
    case 0x0009:
      return ForeignFormat::Biff2;
    case 0x0209:
      return ForeignFormat::Biff3;
    case 0x0409:
      return ForeignFormat::Biff4;
    default:
      return ForeignFormat::None;
  }
}

}  // namespace

std::string ForeignFormatName(ForeignFormat format) {
  switch (format) {
    case ForeignFormat::None:
      return {};
    case ForeignFormat::Biff:
    case ForeignFormat::EncryptedBiff:
      return "a legacy binary workbook (.xls)";
    case ForeignFormat::Biff2:
      return "an Excel 2.x worksheet (BIFF2)";
    case ForeignFormat::Biff3:
      return "an Excel 3.0 worksheet (BIFF3)";
    case ForeignFormat::Biff4:
      return "an Excel 4.0 worksheet (BIFF4)";
    case ForeignFormat::Xlsb:
      return "a binary workbook (.xlsb)";
    case ForeignFormat::OpenDocument:
      return "an OpenDocument spreadsheet";
  }
  return {};
}

ForeignFormat DetectForeignFormat(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return ForeignFormat::None;
  std::string head(4096, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(in.gcount()));
  if (head.size() >= 2 && head[0] == 'P' && head[1] == 'K') return ZipFormat(path);
  if (head.size() >= 8 && std::memcmp(head.data(), kCompoundMagic, 8) == 0) {
    // The directory and the first workbook sector lie within the first few MiB in practice;
    // read at most 64 MiB to find them.
    in.clear();
    in.seekg(0, std::ios::end);
    const auto size = static_cast<std::size_t>(in.tellg());
    std::string bytes(std::min<std::size_t>(size, std::size_t{64} << 20), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    Stream stream;
    if (FindStream(bytes, "EncryptionInfo", stream) ||
        FindStream(bytes, "EncryptedPackage", stream)) {
      return ForeignFormat::None;  // an encrypted OOXML package: the built-in host refuses it
    }
    if (FindStream(bytes, "Workbook", stream) || FindStream(bytes, "Book", stream)) {
      return BiffIsEncrypted(bytes, stream) ? ForeignFormat::EncryptedBiff : ForeignFormat::Biff;
    }
    return ForeignFormat::None;
  }
  if (const ForeignFormat old = OldBiffFormat(head); old != ForeignFormat::None) return old;
  // A flat OpenDocument spreadsheet names its type in the root element's attributes.
  if (head.rfind("<?xml", 0) == 0 &&
      head.find("office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet") !=
          std::string::npos) {
    return ForeignFormat::OpenDocument;
  }
  return ForeignFormat::None;
}

}  // namespace orv::host
