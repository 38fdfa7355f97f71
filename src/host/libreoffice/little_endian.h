#pragma once

// Little-endian numbers in the bytes of a compound document (a legacy workbook), read where
// they may be cut short: past the end a read gives all bits set, which no valid field holds.

#include <cstddef>
#include <cstdint>
#include <string>

namespace orv::host {

inline std::uint32_t Le32(const std::string& b, std::size_t at) {
  if (at + 4 > b.size()) return 0xFFFFFFFFu;
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

inline std::uint16_t Le16(const std::string& b, std::size_t at) {
  if (at + 2 > b.size()) return 0xFFFFu;
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                    static_cast<unsigned char>(b[at + 1]) << 8);
}

}  // namespace orv::host
