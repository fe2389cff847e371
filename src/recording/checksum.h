// CRC-32, the checksum of the file's header, block heads, payloads and tail slots, and the
// digest of the records: the one of zlib and PNG (reflected, polynomial 0xEDB88320), taken eight
// bytes at a time, as every step's slots and digests go through it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "little_endian.h"

namespace recording {

inline constexpr struct CrcTables {
  uint32_t entry[8][256];
  constexpr CrcTables() : entry() {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      entry[0][i] = c;
    }
    for (uint32_t i = 0; i < 256; ++i) {
      for (int t = 1; t < 8; ++t) entry[t][i] = (entry[t - 1][i] >> 8) ^ entry[0][entry[t - 1][i] & 0xFF];
    }
  }
} kCrcTables;

// Continues `crc` (0 to begin) over `size` bytes.
inline uint32_t crc32(const void* data, size_t size, uint32_t crc = 0) {
  const auto* p = static_cast<const uint8_t*>(data);
  const auto& t = kCrcTables.entry;
  crc = ~crc;
  for (; size >= 8; size -= 8, p += 8) {
    const uint32_t a = loadU32(p) ^ crc, b = loadU32(p + 4);
    crc = t[7][a & 0xFF] ^ t[6][(a >> 8) & 0xFF] ^ t[5][(a >> 16) & 0xFF] ^ t[4][a >> 24] ^ t[3][b & 0xFF] ^
          t[2][(b >> 8) & 0xFF] ^ t[1][(b >> 16) & 0xFF] ^ t[0][b >> 24];
  }
  for (; size > 0; --size, ++p) crc = t[0][(crc ^ *p) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

}  // namespace recording
