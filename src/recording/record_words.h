// The record as a recording sees it: 268 little-endian 32-bit words, and which of them are the
// teams' and the players' fields. The model, the tail, the digests and the re-run all index the
// record by these words, so its size and the players' places are written down once, here.
#pragma once

#include <bit>
#include <cstdint>

namespace recording {

static_assert(std::endian::native == std::endian::little, "the record's words are stored as the machine holds them");

inline constexpr uint32_t kRecordBytes = 1072;
inline constexpr int kWords = static_cast<int>(kRecordBytes / 4);
using Words = uint32_t[kWords];

inline constexpr int kGameWords = 56;  // the fields before the teams (bytes 0 to 223)
inline constexpr int kTeamWords = 104;
inline constexpr int kPlayerWords = 9;
inline constexpr int kTailWord = kGameWords + 2 * kTeamWords;  // stepCounter, at byte 1056
// Player fields, by their word within the player record.
enum PlayerWord : int { kPlayerX = 1, kPlayerY = 2, kPlayerTargetX = 3, kPlayerTargetY = 4, kPlayerHeading = 7 };

// The player field of word w (0 to 8), or -1 for a word outside the player records.
constexpr int playerWordOf(int w) {
  if (w < kGameWords || w >= kTailWord) return -1;
  int inTeam = (w - kGameWords) % kTeamWords;
  if (inTeam < 3 || inTeam >= 3 + 11 * kPlayerWords) return -1;
  return (inTeam - 3) % kPlayerWords;
}

// Targets are chosen by a random search in every step: too costly to record one by one, they
// are covered by a digest per team instead.
constexpr bool isTargetWord(int w) {
  int f = playerWordOf(w);
  return f == kPlayerTargetX || f == kPlayerTargetY;
}

}  // namespace recording
