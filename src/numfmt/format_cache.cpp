#include <string>
#include <unordered_map>
#include <variant>

#include "numfmt/number_format.h"

namespace orv::numfmt {
namespace {

struct StringHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

}  // namespace

struct FormatCache::Impl {
  // A compiled code, or the message of the FormatError its compilation raised.
  using Entry = std::variant<std::shared_ptr<const NumberFormat>, std::string>;
  std::unordered_map<std::string, Entry, StringHash, std::equal_to<>> entries;
  // The last code asked for: cells of one column mostly share their code.
  const NumberFormat* lastFormat = nullptr;
};

FormatCache::FormatCache() : impl_(std::make_unique<Impl>()) {}
FormatCache::~FormatCache() = default;

const NumberFormat& FormatCache::Get(std::string_view code) {
  if (impl_->lastFormat != nullptr && impl_->lastFormat->Code() == code) return *impl_->lastFormat;
  auto it = impl_->entries.find(code);
  if (it == impl_->entries.end()) {
    Impl::Entry entry;
    try {
      entry = NumberFormat::Compile(code);
    } catch (const FormatError& e) {
      entry = std::string(e.what());
    }
    it = impl_->entries.emplace(std::string(code), std::move(entry)).first;
  }
  if (const auto* message = std::get_if<std::string>(&it->second)) throw FormatError(*message);
  impl_->lastFormat = std::get<0>(it->second).get();
  return *impl_->lastFormat;
}

}  // namespace orv::numfmt
