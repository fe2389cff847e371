// The random directions of the math probe: an xorshift generator and the direction components it
// draws (random signs, exponents from 2^-20 to 2^9, any mantissa: from tiny steps to across the
// pitch). The physics test checks the same directions against the library's atan2 that the
// probe hashes on every platform.
#pragma once

#include <bit>
#include <cstdint>

namespace testsupport {

class ProbeDirections {
public:
  uint64_t next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_;
  }
  float component() {
    const uint64_t r = next();
    const uint32_t exponent = 107 + static_cast<uint32_t>((r >> 40) % 30);
    return std::bit_cast<float>((static_cast<uint32_t>(r) & 0x7fffffu) | exponent << 23 |
                                (static_cast<uint32_t>(r >> 32) & 1u) << 31);
  }

private:
  uint64_t state_ = 88172645463325252ull;
};

}  // namespace testsupport
