#pragma once

// SHA-256 digests, in lower-case hexadecimal, through OpenSSL's libcrypto (which libzip loads
// already).

#include <memory>
#include <string>
#include <string_view>

namespace orv::journal {

// The digest of `bytes`.
std::string Sha256(std::string_view bytes);

// A digest taken a stretch at a time.
class Sha256Stream {
 public:
  Sha256Stream();
  ~Sha256Stream();
  Sha256Stream(const Sha256Stream&) = delete;
  Sha256Stream& operator=(const Sha256Stream&) = delete;
  void Add(std::string_view bytes);
  // The digest of everything added; the stream is spent.
  std::string Finish();

 private:
  struct Context;
  std::unique_ptr<Context> context_;
};

}  // namespace orv::journal
