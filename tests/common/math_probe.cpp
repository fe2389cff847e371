// The C library's transcendental functions as the library and the simulated host use them, over
// many inputs, for comparing two builds (compare_traces.sh): the native one (glibc) and the
// WebAssembly one (wasi-libc), whose double-precision results differ in the last bit for some
// arguments. Both builds take them in double precision and round to float; this checks that the
// floats agree.
//
// Writes, per function, one FNV-1a hash of the result bits of every 65536 inputs in a row.
// Scenarios: "sample", a spread of the inputs for the test command (under a second); "full",
// every float sine and cosine argument below 2^24 radians, every float heading within two
// turns, and 2^30 pairs for the heading of a direction, one at a time and in lanes (minutes).
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "common/geometry.h"
#include "host/physics.h"
#include "support/probe_directions.h"

namespace {

class HashWriter {
public:
  explicit HashWriter(std::FILE* out) : out_(out) {}
  void add(float result) {
    hash_ = (hash_ ^ std::bit_cast<uint32_t>(result)) * 1099511628211ull;
    if (++count_ == 65536) flush();
  }
  void flush() {
    if (count_ == 0) return;
    std::fwrite(&hash_, sizeof hash_, 1, out_);
    hash_ = kBasis;
    count_ = 0;
  }

private:
  static constexpr uint64_t kBasis = 1469598103934665603ull;
  std::FILE* out_;
  uint64_t hash_ = kBasis;
  uint32_t count_ = 0;
};

// Every `stride`th float from `from` up to `to`, both signs; `f` maps a float to a result.
template <typename F>
void overFloats(HashWriter& w, float from, float to, uint32_t stride, F f) {
  for (uint32_t sign : {0u, 0x80000000u}) {
    for (uint32_t b = std::bit_cast<uint32_t>(from); b < std::bit_cast<uint32_t>(to); b += stride)
      w.add(f(std::bit_cast<float>(b | sign)));
  }
  w.flush();
}

// Pairs of floats with random signs, exponents from 2^-20 to 2^9 and mantissas: directions
// from tiny steps to across the pitch.
void overDirections(HashWriter& w, uint64_t count) {
  testsupport::ProbeDirections directions;
  auto component = [&] { return directions.component(); };
  // The same directions one at a time (headingOf), then in lanes (headingsOf, in batches of 64).
  float dx[64], dy[64], headings[64];
  for (uint64_t i = 0; i < count; ++i) {
    dx[i % 64] = component();
    dy[i % 64] = component();
    w.add(pitchhost::headingOf(dx[i % 64], dy[i % 64]));
    if (i % 64 == 63 || i + 1 == count) {
      const int n = static_cast<int>(i % 64) + 1;
      pitchhost::headingsOf(dx, dy, headings, n);
      for (int k = 0; k < n; ++k) w.add(headings[k]);
    }
  }
  w.flush();
}

void probe(HashWriter& w, bool full) {
  const float sineLimit = full ? 16777216.0f : 16.0f;
  overFloats(w, 0.0f, sineLimit, full ? 1 : 509, sinOf);
  overFloats(w, 0.0f, sineLimit, full ? 1 : 509, cosOf);
  overFloats(w, 0.0f, 720.0f, full ? 1 : 401, [](float h) {
    float fx, fy;
    pitchhost::forwardOf(h, fx, fy);
    return fx;
  });
  overFloats(w, 0.0f, 720.0f, full ? 1 : 401, [](float h) {
    float fx, fy;
    pitchhost::forwardOf(h, fx, fy);
    return fy;
  });
  overDirections(w, full ? uint64_t{1} << 30 : uint64_t{1} << 21);
  // The ball's drag over one integration step, as physics.cpp takes it, for every frame length
  // of 1 to 1000 ms and 1 to 16 steps per frame.
  for (int ms = 1; ms <= 1000; ++ms) {
    for (int steps = 1; steps <= 16; ++steps) {
      float h = static_cast<float>(ms) / 1000.0f / static_cast<float>(steps);
      w.add(static_cast<float>(std::exp(-static_cast<double>(pitchhost::PhysicsParams{}.ballDrag) * h)));
    }
  }
  w.flush();
}

}  // namespace

int main(int argc, char** argv) {
  const bool full = argc == 3 && std::strcmp(argv[1], "full") == 0;
  if (argc != 3 || (!full && std::strcmp(argv[1], "sample") != 0)) {
    std::fprintf(stderr, "usage: %s sample|full HASH-FILE\n", argv[0]);
    return 2;
  }
  std::FILE* out = std::fopen(argv[2], "wb");
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 2;
  }
  HashWriter w(out);
  probe(w, full);
  return std::fclose(out) == 0 ? 0 : 1;
}
