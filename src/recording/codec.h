// The recording format: what pitchcraftRecordInputs writes and pitchcraft-sim reads. The
// format is documented field by field in docs/recording.md.
//
// Header-only, standard C++ only, and free of the library's state: the library's writer
// (recording/recorder.cpp) and the tools' reader (host/recording.cpp) code every step with the
// same functions below, one with an encoder and one with a decoder, so the two cannot drift.
//
// Sections: the file's layout | words of the record | CRC-32 | the range coder | the heading
// predictor | the model | one step | the tail of raw steps.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace recording {

static_assert(std::endian::native == std::endian::little, "the record's words are stored as the machine holds them");

// ---------------------------------------------------------------------------------------------
// The file's layout. Every number is little-endian.

inline constexpr char kMagic[8] = {'P', 'I', 'T', 'C', 'H', 'R', 'E', 'C'};
inline constexpr uint16_t kFormatVersion = 3;    // what the library writes
inline constexpr uint16_t kSumSlotsVersion = 2;  // the last whose tail's slots carry sums
inline constexpr uint16_t kFirstFormatVersion = 1;
inline constexpr uint32_t kRecordBytes = 1072;

// The header: the byte offset of each field. Version 1 ends after the record with its CRC
// (kHeaderCrcV1); version 2 describes the tail there and has its CRC at the end.
enum HeaderField : uint32_t {
  kHeaderMagic = 0,                         // 8 bytes, kMagic
  kHeaderVersion = 8,                       // u16, the format version
  kHeaderSize = 10,                         // u16, kHeaderBytes (version 1: kHeaderBytesV1)
  kHeaderLibraryMajor = 12,                 // u16
  kHeaderLibraryMinor = 14,                 // u16
  kHeaderPlatform = 16,                     // u8, a Platform value
  kHeaderReserved = 17,                     // 3 bytes, 0
  kHeaderRecordSize = 20,                   // u32, kRecordBytes
  kHeaderRandomState = 24,                  // u32, the generator's state when the recording started
  kHeaderMatchSeed = 28,                    // i32, what pitchcraftSeedRandom set (0: set-ups seed from the clock)
  kHeaderRecord = 32,                       // kRecordBytes, the record when the recording started
  kHeaderCrcV1 = 32 + kRecordBytes,         // version 1: u32, CRC-32 of every byte before it
  kHeaderBytesV1 = kHeaderCrcV1 + 4,        //
  kHeaderTailSlots = 32 + kRecordBytes,     // u32, kTailSlots
  kHeaderSlotBytes = kHeaderTailSlots + 4,  // u32, sizeof(TailSlot)
  kHeaderReserved2 = kHeaderSlotBytes + 4,  // u32, 0
  kHeaderCrc = kHeaderReserved2 + 4,        // u32, CRC-32 of every byte before it
  kHeaderBytes = kHeaderCrc + 4,            // the tail follows
};

enum Platform : uint8_t { kPlatformWindows = 1, kPlatformLinux = 2, kPlatformOther = 3 };

// A block of steps: the byte offset of each field of its head, then the payload. Version 1's
// head ends before its CRC (kBlockHeadBytesV1).
inline constexpr char kBlockMagic[4] = {'S', 'T', 'E', 'P'};
enum BlockField : uint32_t {
  kBlockMagicAt = 0,       // 4 bytes, kBlockMagic
  kBlockFirstStep = 4,     // u32, the number of steps recorded before this block
  kBlockSteps = 8,         // u32, steps in the block; 0 marks the end of the recording
  kBlockPayload = 12,      // u32, bytes of the payload
  kBlockCrc = 16,          // u32, CRC-32 of the payload
  kBlockHeadBytesV1 = 20,  //
  kBlockHeadCrc = 20,      // u32, CRC-32 of the head's bytes before it
  kBlockHeadBytes = 24,
};
// The writer ends a block after this many steps (version 1: after 256, or sooner when the next
// step might not fit its buffer).
inline constexpr uint32_t kStepsPerBlock = 16;

inline void storeU16(uint8_t* at, uint16_t v) {
  at[0] = static_cast<uint8_t>(v);
  at[1] = static_cast<uint8_t>(v >> 8);
}
inline void storeU32(uint8_t* at, uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline uint16_t loadU16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }
inline uint32_t loadU32(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
         static_cast<uint32_t>(at[3]) << 24;
}

// ---------------------------------------------------------------------------------------------
// Words of the record. The record is coded as 268 little-endian 32-bit words; the model gives
// each word a class by what it holds, so that the 22 players' x share what they teach it.

inline constexpr int kWords = static_cast<int>(kRecordBytes / 4);
using Words = uint32_t[kWords];

inline constexpr int kGameWords = 56;  // the fields before the teams (bytes 0 to 223)
inline constexpr int kTeamWords = 104;
inline constexpr int kPlayerWords = 9;
inline constexpr int kTailWord = kGameWords + 2 * kTeamWords;  // stepCounter, at byte 1056
inline constexpr int kClasses = 74;
// Player fields, by their word within the player record.
enum PlayerWord : int { kPlayerX = 1, kPlayerY = 2, kPlayerTargetX = 3, kPlayerTargetY = 4, kPlayerHeading = 7 };

// The player field of word w (0 to 8), or -1 for a word outside the player records.
constexpr int playerWordOf(int w) {
  if (w < kGameWords || w >= kTailWord) return -1;
  int inTeam = (w - kGameWords) % kTeamWords;
  if (inTeam < 3 || inTeam >= 3 + 11 * kPlayerWords) return -1;
  return (inTeam - 3) % kPlayerWords;
}

// The model's class of word w: the game's fields and the four of the tail one each, the team
// fields by name, the player fields by name.
constexpr int classOf(int w) {
  if (w < kGameWords) return w;
  if (w >= kTailWord) return 70 + (w - kTailWord);
  int inTeam = (w - kGameWords) % kTeamWords;
  if (inTeam < 3) return 56 + inTeam;                               // goalX, goalY, angle
  if (inTeam >= 3 + 11 * kPlayerWords) return 59 + (inTeam - 102);  // opponent, teamIdx
  return 61 + (inTeam - 3) % kPlayerWords;                          // a player field
}
static_assert(classOf(kWords - 1) == kClasses - 1);

// Targets are chosen by a random search in every step: too costly to record one by one, they
// are covered by a digest per team instead.
constexpr bool isTargetWord(int w) {
  int f = playerWordOf(w);
  return f == kPlayerTargetX || f == kPlayerTargetY;
}

// The same, looked up: the coder asks for every word of every step.
struct WordTable {
  uint8_t cls[kWords];
  int playerWord[kWords];
  constexpr WordTable() : cls(), playerWord() {
    for (int w = 0; w < kWords; ++w) {
      cls[w] = static_cast<uint8_t>(classOf(w));
      playerWord[w] = playerWordOf(w);
    }
  }
};
inline constexpr WordTable kWordTable;

// ---------------------------------------------------------------------------------------------
// CRC-32 (the one of zlib and PNG: reflected, polynomial 0xEDB88320), eight bytes at a time.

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

// The digest of a record: CRC-32 of its 1072 bytes.
inline uint32_t recordDigest(const Words& words) { return crc32(words, kRecordBytes); }

// The digest of one team's targets: the low 16 bits of CRC-32 of targetX and targetY of its
// eleven players in order.
inline uint16_t targetDigest(const Words& words, int team) {
  uint32_t crc = 0;
  for (int p = 0; p < 11; ++p) {
    crc = crc32(&words[kGameWords + team * kTeamWords + 3 + p * kPlayerWords + kPlayerTargetX], 8, crc);
  }
  return static_cast<uint16_t>(crc);
}

// ---------------------------------------------------------------------------------------------
// The range coder: a binary arithmetic coder with adaptive probabilities, as LZMA's but with
// 16-bit probabilities. A probability is the chance of a 0 in units of 1/65536; it starts at
// one half and moves 1/16 of the way toward each bit coded with it.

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

// ---------------------------------------------------------------------------------------------
// The heading predictor. A host turns a player the way he walks, so a heading is predicted from
// the step's movement of the player: atan2(-dx, dy) in degrees, 0 to 360, as the record's
// headings are. Integer arithmetic only, so that every platform predicts the same bits whatever
// its floating-point settings.

// A float's value in units of 2^-24, truncated toward zero; false when it is not finite or its
// magnitude is 2^38 or more.
inline bool fixedOf(uint32_t bits, int64_t& value) {
  const int exponent = static_cast<int>((bits >> 23) & 0xFF);
  if (exponent == 0xFF) return false;
  const int shift = exponent - 126;  // in units of 2^-24 the value is mantissa * 2^shift
  if (shift > 38) return false;      // below 2^62 units: a difference of two fits 64 bits
  int64_t mantissa = exponent == 0 ? 0 : (bits & 0x7FFFFF) | 0x800000;  // subnormals are 0 here
  int64_t v = shift >= 0 ? mantissa << shift : shift > -24 ? mantissa >> -shift : 0;
  value = bits >> 31 ? -v : v;
  return true;
}

// The float bits nearest a / 2^22 (ties to even), for 0 < a < 2^31.
inline uint32_t floatBitsOf(uint32_t a) {
  const int width = static_cast<int>(std::bit_width(a));
  uint32_t mantissa;
  int exponent = width - 1 - 22 + 127;
  if (width > 24) {
    const int drop = width - 24;
    mantissa = a >> drop;
    const uint32_t rest = a & ((1u << drop) - 1), half = 1u << (drop - 1);
    if (rest > half || (rest == half && (mantissa & 1))) ++mantissa;
    if (mantissa == 1u << 24) {
      mantissa >>= 1;
      ++exponent;
    }
  } else {
    mantissa = a << (24 - width);
  }
  return static_cast<uint32_t>(exponent) << 23 | (mantissa & 0x7FFFFF);
}

// atan(2^-i) in degrees, in units of 2^-22 degree, rounded.
inline constexpr int64_t kAtanTable[28] = {188743680, 111421900, 58872272, 29884485, 15000234, 7507429, 3754631,
                                           1877430,   938729,    469366,   234683,   117342,   58671,   29335,
                                           14668,     7334,      3667,     1833,     917,      458,     229,
                                           115,       57,        29,       14,       7,        4,       2};
inline constexpr int64_t kFullTurn = int64_t{360} << 22;
inline constexpr uint32_t k360Bits = 0x43B40000u;  // 360.0f

// The heading of a movement (dx, dy) in units of 2^-24, as float bits; false when there is none.
inline bool headingBitsOf(int64_t dx, int64_t dy, uint32_t& bits) {
  // The heading h faces (-sin h, cos h): it is the angle of the vector (dy, -dx).
  int64_t x = dy, y = -dx;
  if (x == 0 && y == 0) return false;
  if (x == 0 || y == 0) {  // along an axis: exactly, as the rotations below would only come near
    bits = y == 0 ? (x > 0 ? 0 : 0x43340000u) : (y > 0 ? 0x42B40000u : 0x43870000u);  // 0, 180, 90, 270
    return true;
  }
  // Bring the larger part to 2^29 or more and below 2^30: room for CORDIC's growth, and bits
  // enough for its precision.
  while ((x < 0 ? -x : x) >= (int64_t{1} << 30) || (y < 0 ? -y : y) >= (int64_t{1} << 30)) {
    x /= 2;
    y /= 2;
  }
  while ((x < 0 ? -x : x) < (int64_t{1} << 29) && (y < 0 ? -y : y) < (int64_t{1} << 29)) {
    x *= 2;
    y *= 2;
  }
  int64_t angle = 0;
  if (x < 0) {  // the rotations below converge in the right half-plane
    x = -x;
    y = -y;
    angle = kFullTurn / 2;
  }
  for (int i = 0; i < 28; ++i) {
    const int64_t xs = x >> i, ys = y >> i;
    if (y > 0) {
      x += ys;
      y -= xs;
      angle += kAtanTable[i];
    } else {
      x -= ys;
      y += xs;
      angle -= kAtanTable[i];
    }
  }
  if (angle < 0) angle += kFullTurn;
  if (angle >= kFullTurn) angle -= kFullTurn;
  bits = angle == 0 ? 0 : floatBitsOf(static_cast<uint32_t>(angle));
  if (bits >= k360Bits) bits = 0;  // rounded up to 360: the host says 0
  return true;
}

// ---------------------------------------------------------------------------------------------
// The model. Two streams of residuals, the host's inputs and the step's outputs, each with its
// own probabilities and history. A residual is a word's change minus its predicted change; its
// bit length (0 to 32) is coded with probabilities chosen by the word's class and by the bit
// length of the word's previous residual, then its sign, then its bits below the leading one.

inline constexpr int kLengths = 33;

struct ResidualModel {
  uint16_t length[kClasses][kLengths][32];  // [0]: non-zero; [1..31]: the tree of length - 1
  uint16_t sign[kClasses];
  uint32_t lastChange[kWords];  // the word's change in the previous step of this stream
  uint8_t lastLength[kWords];   // the bit length of its previous residual
};

struct Model {
  ResidualModel inputs;
  ResidualModel outputs;
  uint16_t onWorker;
  uint16_t stateSet;
  uint16_t seeded;
  uint16_t code;
};

inline void resetResiduals(ResidualModel& m) {
  for (auto& perClass : m.length)
    for (auto& perLength : perClass)
      for (uint16_t& p : perLength) p = kHalf;
  for (uint16_t& p : m.sign) p = kHalf;
  std::memset(m.lastChange, 0, sizeof m.lastChange);
  std::memset(m.lastLength, 0, sizeof m.lastLength);
}

// Every probability at one half and no history: the state at the start of a recording.
inline void resetModel(Model& m) {
  resetResiduals(m.inputs);
  resetResiduals(m.outputs);
  m.onWorker = m.stateSet = m.seeded = m.code = kHalf;
}

// Codes residual r of word w (the encoder's value; the decoder's is ignored) and returns it.
template <class Coder>
uint32_t codeResidual(Coder& c, ResidualModel& m, int w, uint32_t r) {
  const int cls = kWordTable.cls[w];
  uint8_t& last = m.lastLength[w];
  const uint32_t magnitude = r >> 31 ? 0u - r : r;
  int length = static_cast<int>(std::bit_width(magnitude));
  uint16_t* p = m.length[cls][last];
  if (!c.bit(p[0], length != 0)) {
    last = 0;
    return 0;
  }
  int node = 1;
  for (int k = 4; k >= 0; --k) node = node * 2 + (c.bit(p[node], ((length - 1) >> k) & 1) ? 1 : 0);
  length = node - 32 + 1;
  const bool negative = c.bit(m.sign[cls], r >> 31);
  const uint32_t top = 1u << (length - 1);
  const uint32_t value = top | c.direct(magnitude & (top - 1), length - 1);
  last = static_cast<uint8_t>(length);
  return negative ? 0u - value : value;
}

// ---------------------------------------------------------------------------------------------
// One step.

struct Step {
  Words before = {};      // the record before the step: what the host handed over
  Words after = {};       // the record after the step (the decoder leaves the targets as before)
  bool onWorker = false;  // run by the worker thread, not by pitchcraftUpdate
  bool stateSet = false;  // the generator's state was changed between steps, to randomState
  uint32_t randomState = 0;
  bool seeded = false;  // a match set-up in this step seeded the generator with seed
  uint32_t seed = 0;
  int32_t code = 0;  // the step code
  uint32_t digest = 0;
  uint16_t targetDigest[2] = {0, 0};
};

// The change of heading word w that the movement of its player in this step predicts, or
// `fallback` when he did not move or his position is no number.
inline uint32_t predictedHeadingChange(const Words& previous, const Words& before, int w, uint32_t fallback) {
  const int xw = w - (kPlayerHeading - kPlayerX), yw = w - (kPlayerHeading - kPlayerY);
  if (before[xw] == previous[xw] && before[yw] == previous[yw]) return fallback;
  int64_t x0, x1, y0, y1;
  uint32_t heading;
  if (!fixedOf(previous[xw], x0) || !fixedOf(before[xw], x1) || !fixedOf(previous[yw], y0) ||
      !fixedOf(before[yw], y1) || !headingBitsOf(x1 - x0, y1 - y0, heading)) {
    return fallback;
  }
  return heading - previous[w];
}

// Codes one step: `previous` is the record as the last step left it (the header's record
// before the first step). The encoder codes `s`; the decoder fills it.
template <class Coder>
void codeStep(Coder& c, Model& m, const Words& previous, Step& s) {
  s.onWorker = c.bit(m.onWorker, s.onWorker);
  s.stateSet = c.bit(m.stateSet, s.stateSet);
  if (s.stateSet) s.randomState = c.direct(s.randomState, 32);
  s.seeded = c.bit(m.seeded, s.seeded);
  if (s.seeded) s.seed = c.direct(s.seed, 32);

  // The host's inputs: each word's change since the last step, predicted to be the change of
  // the step before (a heading: the way its player walked).
  for (int w = 0; w < kWords; ++w) {
    uint32_t predicted = m.inputs.lastChange[w];
    if (kWordTable.playerWord[w] == kPlayerHeading)
      predicted = predictedHeadingChange(previous, s.before, w, predicted);
    const uint32_t change = codeResidual(c, m.inputs, w, s.before[w] - previous[w] - predicted) + predicted;
    m.inputs.lastChange[w] = change;
    s.before[w] = previous[w] + change;
  }

  const bool failed = c.bit(m.code, s.code != 0);
  s.code = failed ? static_cast<int32_t>(c.direct(static_cast<uint32_t>(s.code), 32)) : 0;

  // The step's outputs: each word's change by the step, but the targets.
  for (int w = 0; w < kWords; ++w) {
    const int field = kWordTable.playerWord[w];
    if (field == kPlayerTargetX || field == kPlayerTargetY) {
      if constexpr (!Coder::kEncodes) s.after[w] = s.before[w];
      continue;
    }
    const uint32_t predicted = m.outputs.lastChange[w];
    const uint32_t change = codeResidual(c, m.outputs, w, s.after[w] - s.before[w] - predicted) + predicted;
    m.outputs.lastChange[w] = change;
    s.after[w] = s.before[w] + change;
  }

  s.digest = c.direct(s.digest, 32);
  for (uint16_t& d : s.targetDigest) d = static_cast<uint16_t>(c.direct(d, 16));
}

// ---------------------------------------------------------------------------------------------
// The tail of raw steps (versions 2 and 3): kTailSlots slots right after the header, mapped into
// the recording process's memory. The step's thread copies each step's records into the slot of
// its number modulo kTailSlots, and the recorder codes them into blocks from there, so the
// slots hold every step that is not yet in a written block, the one that is running included:
// what a process that dies leaves in the file. A slot is reused only once its step is in a
// written block. A recording that was ended has its tail zeroed.

inline constexpr uint32_t kTailSlots = 2 * kStepsPerBlock;

// A slot's phase, and its flags. Version 3: the phase is the slot's last store, and its values
// lie 16 bits and more apart, so that no flipped bit turns one into another: kSlotWritten (0)
// while the slot is being written (or empty), then kSlotBegun, then kSlotEnded. Version 2: 1 and 2.
inline constexpr uint32_t kSlotWritten = 0, kSlotBegun = 0x5A5A5A5Au, kSlotEnded = 0xA5A5A5A5u;
inline constexpr uint32_t kSlotBegunV2 = 1, kSlotEndedV2 = 2;
inline constexpr uint32_t kSlotOnWorker = 1, kSlotStateSet = 2;

struct TailSlot {
  uint32_t step;         // the step's number + 1 (the first step is 1)
  uint32_t phase;        // kSlotWritten, kSlotBegun (before, flags, randomState), kSlotEnded (the rest too)
  uint32_t flags;        // kSlotOnWorker, kSlotStateSet
  uint32_t randomState;  // the generator's state as the step began
  uint32_t beginCheck;   // beginCheckOf: step, flags, randomState, reserved and before
  uint32_t seeded;       // 1: a match set-up in the step seeded the generator with seed
  uint32_t seed;
  uint32_t code;         // the step code
  uint32_t endCheck;     // endCheckOf: step, seeded, seed, code and after
  uint32_t reserved[3];  // 0
  Words before;          // the record as the step began
  Words after;           // the record as the step left it
};
static_assert(sizeof(TailSlot) == 48 + 2 * kRecordBytes && alignof(TailSlot) == 4, "the slot is its bytes");
inline constexpr uint32_t kTailBytes = kTailSlots * sizeof(TailSlot);

// Version 3's checks: CRC-32 of the fields that say what the slot holds, as the block heads
// have, so that a flipped bit anywhere in them and words in the wrong order are seen.
inline uint32_t beginCheckOf(const TailSlot& s) {
  uint32_t crc = crc32(&s.step, 4);
  crc = crc32(&s.flags, 8, crc);
  crc = crc32(s.reserved, sizeof s.reserved, crc);
  return crc32(s.before, kRecordBytes, crc);
}
inline uint32_t endCheckOf(const TailSlot& s) {
  uint32_t crc = crc32(&s.step, 4);
  crc = crc32(&s.seeded, 12, crc);
  return crc32(s.after, kRecordBytes, crc);
}

// Version 2's checks: 32-bit sums of the fields and the records' words.
inline uint32_t wordSum(const Words& words) {
  uint32_t sum = 0;
  for (uint32_t w : words) sum += w;
  return sum;
}
inline uint32_t beginSumOf(const TailSlot& s) { return s.step + s.flags + s.randomState + wordSum(s.before); }
inline uint32_t endSumOf(const TailSlot& s) { return s.step + s.seeded + s.seed + s.code + wordSum(s.after); }

// The step that a slot holds, digests and all. A step that began but did not end has no
// outcome: its record after is the one before, its code 0.
inline void stepOfSlot(const TailSlot& slot, Step& s) {
  const bool ended = slot.phase == kSlotEnded || slot.phase == kSlotEndedV2;
  s = Step{};
  std::memcpy(s.before, slot.before, kRecordBytes);
  std::memcpy(s.after, ended ? slot.after : slot.before, kRecordBytes);
  s.onWorker = (slot.flags & kSlotOnWorker) != 0;
  s.stateSet = (slot.flags & kSlotStateSet) != 0;
  s.randomState = slot.randomState;
  if (!ended) return;
  s.seeded = slot.seeded != 0;
  s.seed = slot.seed;
  s.code = static_cast<int32_t>(slot.code);
  s.digest = recordDigest(s.after);
  s.targetDigest[0] = targetDigest(s.after, 0);
  s.targetDigest[1] = targetDigest(s.after, 1);
}

}  // namespace recording
