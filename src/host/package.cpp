#include "host/package.h"

#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "host/file_kind.h"
#include "host/package_error.h"

namespace orv::host {

namespace {

std::string ZipReason(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

}  // namespace

std::string Package::PartNameOf(std::string_view entryName) {
  std::string name(entryName);
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  if (name.empty() || name[0] != '/') name.insert(name.begin(), '/');
  return name;
}

std::string Package::KeyOf(std::string_view partName) {
  std::string key = PartNameOf(partName);
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

Package::Package(std::string path, struct zip* archive) : path_(std::move(path)), zip_(archive) {}

Package::~Package() {
  if (zip_ != nullptr) zip_discard(zip_);
}

std::unique_ptr<Package> Package::Open(const std::string& path) {
  const FileKind kind = FileKind::Examine(path);
  // Noted before the zip reads it: a file changed from here on is never saved over.
  OpenedFile opened(path);
  int code = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
  if (archive == nullptr) {
    if (code == ZIP_ER_NOZIP || code == ZIP_ER_INCONS || code == ZIP_ER_EOF) {
      throw ReadError(path, {},
                      kind.looksLikeZip()
                          ? "the zip package is damaged or truncated (" + ZipReason(code) + ")"
                          : "the file is not a workbook (not a zip package)");
    }
    throw ReadError(path, {}, "the file cannot be read (" + ZipReason(code) + ")");
  }
  std::unique_ptr<Package> package(new Package(path, archive));
  package->opened_ = std::move(opened);
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    if (name == nullptr) continue;
    Entry entry{name, PartNameOf(name), static_cast<std::uint64_t>(i), false};
    auto [it, added] = package->byKey_.emplace(KeyOf(entry.partName), package->entries_.size());
    // A repeated name: readers disagree on which entry counts (the first or the last), so
    // only copies with the same content are accepted; the first is the one read and kept.
    entry.shadowed = !added;
    if (!added) {
      const Entry& first = package->entries_[it->second];
      zip_stat_t a, b;
      zip_stat_init(&a);
      zip_stat_init(&b);
      if (zip_stat_index(archive, first.index, 0, &a) != 0 ||
          zip_stat_index(archive, entry.index, 0, &b) != 0 || a.size != b.size || a.crc != b.crc) {
        throw ReadError(path, entry.partName,
                        "the package holds two different entries of that name, so which one "
                        "counts is ambiguous");
      }
    }
    package->entries_.push_back(std::move(entry));
  }
  package->counted_.assign(package->entries_.size(), false);
  return package;
}

const Package::Entry* Package::Find(std::string_view partName) const {
  const auto it = byKey_.find(KeyOf(partName));
  return it == byKey_.end() ? nullptr : &entries_[it->second];
}

zip_file_t* Package::OpenChecked(std::string_view partName, std::uint64_t& size,
                                 std::uint64_t& packed) {
  const Entry* entry = Find(partName);
  if (entry == nullptr) throw ReadError(path_, partName, "the part is missing from the package");
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(zip_, entry->index, 0, &st) != 0) {
    throw ReadError(path_, partName, zip_strerror(zip_));
  }
  size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
  packed = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
  const std::size_t index = static_cast<std::size_t>(entry - entries_.data());
  const bool counted = counted_[index];
  if (size > kMaxInflated || (!counted && inflatedTotal_ + size > kMaxInflated) ||
      (size > kRatioFloor && size / (packed + 1) > kMaxRatio)) {
    throw ReadError(path_, partName,
                    "the part claims " + std::to_string(size) + " bytes from " +
                        std::to_string(packed) +
                        " compressed, beyond the limits of a real workbook (refused as a "
                        "zip bomb)");
  }
  zip_file_t* in = zip_fopen_index(zip_, entry->index, 0);
  if (in == nullptr) {
    const int code = zip_error_code_zip(zip_get_error(zip_));
    if (code == ZIP_ER_NOPASSWD || code == ZIP_ER_ENCRNOTSUPP) {
      throw ReadError(path_, partName, "the part is encrypted (password-protected zip)");
    }
    throw ReadError(path_, partName, std::string("cannot be read: ") + zip_strerror(zip_));
  }
  if (!counted) inflatedTotal_ += size;
  counted_[index] = true;
  return in;
}

std::string Package::Read(std::string_view partName) {
  const std::unique_ptr<Reader> reader = OpenReader(partName);
  reader->buffer_.reserve(reader->size_);
  reader->Take(std::string_view::npos);
  return std::move(reader->buffer_);
}

std::unique_ptr<Package::Reader> Package::OpenReader(std::string_view partName) {
  std::uint64_t size = 0;
  std::uint64_t packed = 0;
  zip_file_t* file = OpenChecked(partName, size, packed);
  return std::unique_ptr<Reader>(new Reader(*this, std::string(partName), file, size, packed));
}

Package::Reader::Reader(Package& package, std::string partName, zip_file_t* file,
                        std::uint64_t size, std::uint64_t packed)
    : package_(package), partName_(std::move(partName)), file_(file), size_(size), packed_(packed) {}

Package::Reader::~Reader() {
  if (file_ != nullptr) zip_fclose(file_);
}

void Package::Reader::CountBeyond(std::uint64_t inflated) {
  const std::uint64_t beyond = inflated - size_;
  package_.inflatedTotal_ += beyond - beyond_;
  beyond_ = beyond;
  if (inflated > kMaxInflated || package_.inflatedTotal_ > kMaxInflated ||
      (inflated > kRatioFloor && inflated / (packed_ + 1) > kMaxRatio)) {
    throw ReadError(package_.path(), partName_,
                    "the part inflates to more than " + std::to_string(inflated) + " bytes from " +
                        std::to_string(packed_) +
                        " compressed, beyond the limits of a real workbook (refused as a zip "
                        "bomb)");
  }
}

std::string_view Package::Reader::Take(std::size_t end) {
  // The recorded size is only where reading expects to stop: some writers record it wrongly,
  // and readers that inflate to the end of the deflate stream never notice. Inflating goes on
  // to that end (the zip checks the CRC there), and what is inflated stays within the limits.
  const std::uint64_t want = end > position_ ? end - position_ : 0;
  std::uint64_t done = 0;
  buffer_.clear();
  while (done < want && !finished_) {
    const std::uint64_t at = position_ + done;
    const std::uint64_t step = std::min(want - done, at < size_ ? size_ - at : kBeyondStep);
    buffer_.resize(done + step);
    const zip_int64_t n = zip_fread(file_, buffer_.data() + done, step);
    if (n < 0) {
      throw ReadError(package_.path(), partName_,
                      std::string("the compressed data is damaged (") +
                          zip_error_strerror(zip_file_get_error(file_)) + ")");
    }
    if (n == 0) finished_ = true;
    done += static_cast<std::uint64_t>(n);
    if (position_ + done > size_) CountBeyond(position_ + done);
  }
  buffer_.resize(done);
  position_ += done;
  return buffer_;
}

}  // namespace orv::host
