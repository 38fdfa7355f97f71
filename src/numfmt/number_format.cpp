#include "numfmt/number_format.h"

#include <charconv>

namespace orv::numfmt {
namespace {

class SkeletonFormat final : public NumberFormat {
 public:
  explicit SkeletonFormat(std::string_view code) : code_(code) {}
  const std::string& Code() const override { return code_; }
  bool IsDateFormat() const override { return false; }
  void RenderTo(const CellValue& value, const RenderContext&, std::string& out) const override {
    switch (value.kind) {
      case CellValue::Kind::Empty: return;
      case CellValue::Kind::Text:
      case CellValue::Kind::Error: out.append(value.text); return;
      case CellValue::Kind::Boolean: out.append(value.number != 0 ? "TRUE" : "FALSE"); return;
      case CellValue::Kind::Number: {
        char buf[32];
        auto r = std::to_chars(buf, buf + sizeof buf, value.number);
        out.append(buf, r.ptr);
      }
    }
  }

 private:
  std::string code_;
};

}  // namespace

std::shared_ptr<const NumberFormat> NumberFormat::Compile(std::string_view code) {
  return std::make_shared<SkeletonFormat>(code);
}

}  // namespace orv::numfmt
