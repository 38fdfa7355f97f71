#include "host/package_saver.h"

#include <zip.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>

#include "host/atomic_file.h"
#include "host/content_types.h"
#include "host/ooxml_names.h"
#include "host/package.h"
#include "host/package_error.h"
#include "host/parallel_deflate.h"
#include "host/progress_ticker.h"
#include "host/relationships.h"
#include "host/styles.h"
#include "host/worksheet_part.h"
#include "host/worksheet_rewriter.h"
#include "host/xml_part.h"
#include "host/zip_memory_target.h"

namespace orv::host {

namespace {

// Deflate level of parts written from memory (styles, relationships): the level of the
// rewritten worksheets, zlib's default, which is how workbooks' producers deflate.
constexpr zip_uint32_t kLevel = ParallelDeflate::kLevel;

// A rewritten worksheet handed to libzip already deflated. libzip writes an entry's local header
// before its data and frames the entry then: without its sizes it reserves a ZIP64 field (and
// version 4.5) that the central record does not repeat, and the application offers to repair
// such a package. So the part is produced when libzip first asks for its sizes: written a piece
// at a time from the old one's text kept since reading, else from the part read again as it
// inflates, and deflated on several threads. The deflated bytes are held until libzip has
// copied them; the sizes stay for the stat libzip takes after that.
class SheetStream {
 public:
  SheetStream(Package& package, const WorksheetPart& part, unsigned threads, std::time_t time,
              ProgressTicker* ticker)
      : package_(package), part_(part), threads_(threads), time_(time), ticker_(ticker) {}

  // The callback of a libzip source function.
  static zip_int64_t Callback(void* state, void* data, zip_uint64_t length,
                              zip_source_cmd_t command) {
    auto* self = static_cast<SheetStream*>(state);
    try {
      return self->Handle(data, length, command);
    } catch (...) {
      // No exception crosses libzip; Finish rethrows it.
      self->failure_ = std::current_exception();
      zip_error_set(&self->error_, ZIP_ER_INTERNAL, 0);
      return -1;
    }
  }

  const std::exception_ptr& failure() const { return failure_; }

 private:
  zip_int64_t Handle(void* data, zip_uint64_t length, zip_source_cmd_t command) {
    switch (command) {
      case ZIP_SOURCE_OPEN:
        if (!held_) Produce();
        readAt_ = 0;
        return 0;
      case ZIP_SOURCE_READ: {
        const std::size_t n = std::min<std::size_t>(length, deflated_.size() - readAt_);
        std::memcpy(data, deflated_.data() + readAt_, n);
        readAt_ += n;
        return static_cast<zip_int64_t>(n);
      }
      case ZIP_SOURCE_CLOSE:
        deflated_ = std::string();
        held_ = false;
        return 0;
      case ZIP_SOURCE_STAT: {
        if (!produced_) Produce();
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        st->mtime = time_;
        st->comp_method = ZIP_CM_DEFLATE;
        st->size = size_;
        st->comp_size = compressedSize_;
        st->crc = crc_;
        st->valid |= ZIP_STAT_MTIME | ZIP_STAT_COMP_METHOD | ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE |
                     ZIP_STAT_CRC;
        return sizeof(zip_stat_t);
      }
      case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&error_, data, length);
      case ZIP_SOURCE_FREE:
        return 0;
      case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                              -1);
      default:
        zip_error_set(&error_, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
  }

  // Writes and deflates the new part into deflated_.
  void Produce() {
    // The new part deflates to about the old one's size: room for that and an eighth more
    // spares growing the string on the way.
    deflated_.clear();
    zip_stat_t st;
    zip_stat_init(&st);
    if (const Package::Entry* entry = package_.Find(part_.partName());
        entry != nullptr && zip_stat_index(package_.archive(), entry->index, 0, &st) == 0 &&
        (st.valid & ZIP_STAT_COMP_SIZE)) {
      deflated_.reserve(st.comp_size + st.comp_size / 8 + (64 << 10));
    }
    const std::string* kept = part_.keptText();
    std::size_t keptAt = 0;
    std::unique_ptr<Package::Reader> reader;
    if (kept == nullptr) reader = package_.OpenReader(part_.partName());
    WorksheetRewriter rewriter(part_);
    const auto source = [&](std::size_t end) {
      readTo_ = end;
      if (kept == nullptr) return reader->Take(end);
      end = std::max(keptAt, std::min(end, kept->size()));
      const std::string_view text = std::string_view(*kept).substr(keptAt, end - keptAt);
      keptAt = end;
      return text;
    };
    ParallelDeflate deflate([&](std::string& out) { return rewriter.Next(out, source); }, threads_);
    const auto whole = static_cast<double>(
        std::max<std::uint64_t>(kept != nullptr ? kept->size() : reader->size(), 1));
    for (std::string_view piece; !(piece = deflate.Next()).empty();) {
      deflated_.append(piece);
      if (ticker_ != nullptr) ticker_->Tick(static_cast<double>(readTo_.load()) / whole);
    }
    crc_ = deflate.crc();
    size_ = deflate.size();
    compressedSize_ = deflated_.size();
    produced_ = held_ = true;
  }

  Package& package_;
  const WorksheetPart& part_;
  unsigned threads_;
  std::time_t time_;
  ProgressTicker* ticker_;
  // How far into the old part the rewriter has read (on a deflating thread).
  std::atomic<std::size_t> readTo_{0};
  std::string deflated_;
  std::size_t readAt_ = 0;
  bool produced_ = false;  // the sizes and CRC are known
  bool held_ = false;      // deflated_ holds the part
  std::uint32_t crc_ = 0;
  std::uint64_t size_ = 0;
  std::uint64_t compressedSize_ = 0;
  zip_error_t error_{};
  std::exception_ptr failure_;
};

// The new package, built in memory by libzip; `expected` bytes are reserved for it.
class ZipBuilder {
 public:
  ZipBuilder(const std::string& path, std::time_t time, std::uint64_t expected)
      : path_(path), time_(time), target_(expected) {
    zip_error_t error;
    zip_error_init(&error);
    buffer_ = target_.Source(&error);
    if (buffer_ != nullptr) {
      zip_source_keep(buffer_);
      zip_ = zip_open_from_source(buffer_, ZIP_TRUNCATE, &error);
    }
    if (zip_ == nullptr) {
      const std::string reason = zip_error_strerror(&error);
      zip_error_fini(&error);
      throw SaveError(path_, "The new package cannot be started (" + reason + ").");
    }
    zip_error_fini(&error);
  }
  ~ZipBuilder() {
    if (zip_ != nullptr) zip_discard(zip_);
    if (buffer_ != nullptr) zip_source_free(buffer_);
  }

  // Adds an entry holding `bytes`, deflated; `bytes` must live until Finish.
  void AddBytes(const std::string& name, const std::string& bytes) {
    AddDeflated(name, zip_source_buffer(zip_, bytes.data(), bytes.size(), 0));
  }

  // Adds an entry whose bytes `stream` produces while the package is written.
  void AddStream(const std::string& name, SheetStream& stream) {
    zip_source_t* src = zip_source_function(zip_, &SheetStream::Callback, &stream);
    if (src == nullptr) Fail(name);
    // The default method: libzip takes the stream's own (deflate) and copies its bytes.
    if (zip_file_add(zip_, name.c_str(), src, 0) < 0) {
      zip_source_free(src);
      Fail(name);
    }
    streams_.push_back(&stream);
  }

  // Gives the new package the archive comment of `from`.
  void CopyComment(zip_t* from) {
    int length = 0;
    const char* comment = zip_get_archive_comment(from, &length, ZIP_FL_ENC_RAW);
    if (comment != nullptr && length > 0) {
      zip_set_archive_comment(zip_, comment, static_cast<zip_uint16_t>(length));
    }
  }

  // Adds entry `index` of `from` with its compressed bytes as they are.
  void CopyRaw(zip_t* from, zip_uint64_t index, const std::string& name) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(from, index, 0, &st) != 0) Fail(name);
    zip_source_t* src = zip_source_zip(zip_, from, index, ZIP_FL_COMPRESSED, 0, -1);
    if (src == nullptr) Fail(name);
    const zip_int64_t added = zip_file_add(zip_, name.c_str(), src, 0);
    if (added < 0) {
      zip_source_free(src);
      Fail(name);
    }
    // libzip's default method takes the source's own, with its compressed size, so the headers
    // are framed by the real sizes. A method named here would make libzip frame by a worst
    // case instead (ZIP64 in the local header of an entry of nearly 4 GiB); only a stored
    // entry is named, which libzip would otherwise deflate.
    if ((st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method == ZIP_CM_STORE) {
      zip_set_file_compression(zip_, static_cast<zip_uint64_t>(added), ZIP_CM_STORE, 0);
    }
  }

  // The finished package's bytes.
  std::string Finish() {
    if (zip_close(zip_) != 0) {
      for (SheetStream* stream : streams_) {
        if (stream->failure()) std::rethrow_exception(stream->failure());
      }
      const std::string reason = zip_strerror(zip_);
      throw SaveError(path_, "The new package cannot be written (" + reason + ").");
    }
    zip_ = nullptr;
    return target_.Take();
  }

 private:
  // Adds `src` (owned from here on) as entry `name`, deflated at the package's level.
  void AddDeflated(const std::string& name, zip_source_t* src) {
    if (src == nullptr) Fail(name);
    const zip_int64_t index = zip_file_add(zip_, name.c_str(), src, 0);
    if (index < 0) {
      zip_source_free(src);
      Fail(name);
    }
    zip_set_file_compression(zip_, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, kLevel);
    zip_file_set_mtime(zip_, static_cast<zip_uint64_t>(index), time_, 0);
  }

  [[noreturn]] void Fail(const std::string& name) {
    throw SaveError(path_,
                    "The entry " + name + " cannot be written (" + zip_strerror(zip_) + ").");
  }

  std::string path_;
  std::time_t time_;
  ZipMemoryTarget target_;
  zip_source_t* buffer_ = nullptr;
  zip_t* zip_ = nullptr;
  std::vector<SheetStream*> streams_;
};

// A part name for a new part in `folder` ("/xl/") not yet in the package: stem.xml, stem1.xml...
std::string FreePartName(const Package& package, const std::string& folder,
                         const std::string& stem) {
  std::string name = folder + stem + ".xml";
  for (int n = 1; package.Find(name) != nullptr; ++n)
    name = folder + stem + std::to_string(n) + ".xml";
  return name;
}

}  // namespace

PackageSaver::PackageSaver(Package& package, const HostOptions& options, ProgressTicker* ticker)
    : package_(package), options_(options), ticker_(ticker) {}

void PackageSaver::Save(const std::vector<WorksheetPart*>& sheets, Styles& styles,
                        ContentTypes& types, Relationships& workbookRels,
                        const std::string& workbookPart, bool strict) {
  const std::string& path = package_.path();
  std::map<std::string, std::string> replaced;                   // by part key
  std::map<std::string, std::unique_ptr<SheetStream>> streamed;  // by part key
  std::vector<std::pair<std::string, std::string>> added;
  const std::time_t now = options_.saveTime != 0 ? options_.saveTime : std::time(nullptr);
  try {
    for (WorksheetPart* sheet : sheets) {
      if (!sheet->cells().changed()) continue;
      const std::string key = Package::KeyOf(sheet->partName());
      if (sheet->storedAsUtf8()) {
        streamed[key] = std::make_unique<SheetStream>(package_, *sheet, options_.saveThreads, now,
                                                      ticker_);
      } else {
        const std::string xml =
            XmlPart::ToUtf8(package_.Read(sheet->partName()), path, sheet->partName());
        replaced[key] = WorksheetRewriter::Rewrite(*sheet, xml);
      }
    }
  } catch (const HostError& e) {
    throw SaveError(path, std::string("Reading it again failed: ") + e.what());
  }
  if (styles.changed()) {
    if (styles.created()) {
      const std::string folder = workbookPart.substr(0, workbookPart.rfind('/') + 1);
      const std::string part = FreePartName(package_, folder, "styles");
      const std::string base(strict ? ooxml::kDocRels.strict : ooxml::kDocRels.transitional);
      // A styles relationship may be left from a part the package lost: it names the new one.
      if (const Relationships::Item* rel = workbookRels.FindType("styles"); rel == nullptr) {
        workbookRels.Add(base + "/styles", part.substr(folder.size()), part);
      } else if (rel->partName != part) {
        workbookRels.Retarget(rel->id, part.substr(folder.size()), part);
      }
      types.AddOverride(part, ooxml::kStylesType);
      added.emplace_back(part.substr(1), styles.Serialize());
      replaced[Package::KeyOf(workbookRels.partName())] = workbookRels.Serialize();
      replaced[Package::KeyOf(ContentTypes::kPartName)] = types.Serialize();
    } else {
      replaced[Package::KeyOf(styles.partName())] = styles.Serialize();
    }
  }
  // Like the application's Save of a workbook without changes, nothing is written.
  if (replaced.empty() && streamed.empty() && added.empty()) return;

  std::error_code sizeError;
  const std::uintmax_t original = std::filesystem::file_size(path, sizeError);
  ZipBuilder builder(path, now, sizeError ? 0 : original + original / 8 + (64 << 10));
  builder.CopyComment(package_.archive());
  for (const Package::Entry& entry : package_.entries()) {
    if (entry.shadowed) continue;  // a repeated name: the entry read is the one kept
    const std::string key = Package::KeyOf(entry.partName);
    const auto it = replaced.find(key);
    if (const auto stream = streamed.find(key); stream != streamed.end()) {
      builder.AddStream(entry.name, *stream->second);
    } else if (it != replaced.end()) {
      builder.AddBytes(entry.name, it->second);
    } else {
      builder.CopyRaw(package_.archive(), entry.index, entry.name);
    }
  }
  for (const auto& [name, bytes] : added) {
    if (package_.Find(name) == nullptr && replaced.find(Package::KeyOf(name)) == replaced.end()) {
      builder.AddBytes(name, bytes);
    }
  }
  std::string bytes;
  try {
    bytes = builder.Finish();
  } catch (const HostError& e) {
    // A worksheet read again while it was written.
    if (std::string_view(e.what()).rfind("Cannot save", 0) == 0) throw;
    throw SaveError(path, std::string("Reading it again failed: ") + e.what());
  }
  // Checked before the journal keeps anything, and again by Replace right before the rename.
  AtomicFile::CheckReplaceable(path, &package_.opened());
  // Both take long for a large file (digests, writing, syncing) and report nothing themselves.
  ProgressTicker silent;
  ProgressTicker& ticker = ticker_ != nullptr ? *ticker_ : silent;
  std::function<void()> journaled;
  if (options_.journal != nullptr) {
    ticker.While(bytes.size(), [&] { journaled = options_.journal->BeforeReplace(path, bytes); });
  }
  ticker.While(bytes.size(), [&] {
    AtomicFile::Replace(path, bytes, options_.failSaveAfterBytes, &package_.opened(), journaled);
  });
}

}  // namespace orv::host
