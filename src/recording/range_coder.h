// The range coder: a binary arithmetic coder with adaptive probabilities, as LZMA's but with
// 16-bit probabilities. A probability is the chance of a 0 in units of 1/65536; it starts at
// one half and moves 1/16 of the way toward each bit coded with it. The encoder and the decoder
// offer the same two calls, so that one function (model.h's codeStep) both writes and reads a
// step and the two cannot drift.
#pragma once

#include <cstddef>
#include <cstdint>

namespace recording {

inline constexpr uint16_t kHalf = 32768;

inline void adapt(uint16_t& p, bool bit) {
  if (bit)
    p = static_cast<uint16_t>(p - (p >> 4));
  else
    p = static_cast<uint16_t>(p + ((65536u - p) >> 4));
}

class Encoder {
public:
  static constexpr bool kEncodes = true;

  // Codes into `out`, which must have room for everything (the writer leaves ample room).
  void begin(uint8_t* out, size_t capacity) {
    out_ = out;
    capacity_ = capacity;
    size_ = 0;
    low_ = 0;
    range_ = 0xFFFFFFFFu;
    cache_ = 0;
    pending_ = 1;
  }
  bool bit(uint16_t& p, bool bit) {
    uint32_t bound = (range_ >> 16) * p;
    if (bit) {
      low_ += bound;
      range_ -= bound;
    } else {
      range_ = bound;
    }
    adapt(p, bit);
    normalize();
    return bit;
  }
  // The low `count` bits of `value` (0 to 32), each with the chance one half: in pieces of at
  // most 16 bits, the highest first, each taking 1 / 2^bits of the range.
  uint32_t direct(uint32_t value, int count) {
    for (int left = count; left > 0;) {
      const int bits = left > 16 ? left - 16 : left;
      left -= bits;
      range_ >>= bits;
      low_ += static_cast<uint64_t>((value >> left) & ((1u << bits) - 1)) * range_;
      normalize();
    }
    return count == 32 ? value : value & ((1u << count) - 1);
  }
  // Ends the coded stream; returns its size in bytes.
  size_t finish() {
    for (int i = 0; i < 5; ++i) shiftLow();
    return size_;
  }
  size_t size() const { return size_ + pending_ + 4; }  // at most this much once finished
  bool overflowed() const { return size_ > capacity_; }

private:
  void normalize() {
    while (range_ < (1u << 24)) {
      range_ <<= 8;
      shiftLow();
    }
  }
  void shiftLow() {
    if (static_cast<uint32_t>(low_) < 0xFF000000u || (low_ >> 32) != 0) {
      const uint8_t carry = static_cast<uint8_t>(low_ >> 32);
      uint8_t byte = cache_;
      do {
        put(static_cast<uint8_t>(byte + carry));
        byte = 0xFF;
      } while (--pending_ != 0);
      cache_ = static_cast<uint8_t>(low_ >> 24);
    }
    ++pending_;
    low_ = (low_ & 0x00FFFFFFu) << 8;
  }
  void put(uint8_t byte) {
    if (size_ < capacity_) out_[size_] = byte;
    ++size_;
  }

  uint8_t* out_ = nullptr;
  size_t capacity_ = 0;
  size_t size_ = 0;
  uint64_t low_ = 0;
  uint32_t range_ = 0xFFFFFFFFu;
  uint8_t cache_ = 0;
  uint64_t pending_ = 1;
};

class Decoder {
public:
  static constexpr bool kEncodes = false;

  // Reading past the end yields zero bytes and marks the stream as overrun.
  void begin(const uint8_t* in, size_t size) {
    in_ = in;
    end_ = in + size;
    overrun_ = false;
    range_ = 0xFFFFFFFFu;
    code_ = 0;
    for (int i = 0; i < 5; ++i) code_ = (code_ << 8) | next();
  }
  bool bit(uint16_t& p, bool) {
    uint32_t bound = (range_ >> 16) * p;
    bool bit = code_ >= bound;
    if (bit) {
      code_ -= bound;
      range_ -= bound;
    } else {
      range_ = bound;
    }
    adapt(p, bit);
    normalize();
    return bit;
  }
  uint32_t direct(uint32_t, int count) {
    uint32_t value = 0;
    for (int left = count; left > 0;) {
      const int bits = left > 16 ? left - 16 : left;
      left -= bits;
      range_ >>= bits;
      uint32_t piece = code_ / range_;
      if (piece >> bits) piece = (1u << bits) - 1;  // only a damaged stream points past the pieces
      code_ -= piece * range_;
      value = (value << bits) | piece;
      normalize();
    }
    return value;
  }
  bool overrun() const { return overrun_; }

private:
  uint8_t next() {
    if (in_ == end_) {
      overrun_ = true;
      return 0;
    }
    return *in_++;
  }
  void normalize() {
    while (range_ < (1u << 24)) {
      range_ <<= 8;
      code_ = (code_ << 8) | next();
    }
  }

  const uint8_t* in_ = nullptr;
  const uint8_t* end_ = nullptr;
  bool overrun_ = false;
  uint32_t range_ = 0xFFFFFFFFu;
  uint32_t code_ = 0;
};

}  // namespace recording
