// The model that codes the steps: two streams of residuals, the host's inputs and the step's
// outputs, each with its own probabilities and history. A residual is a word's change minus its
// predicted change; its bit length (0 to 32) is coded with probabilities chosen by the word's
// class and by the bit length of the word's previous residual, then its sign, then its bits
// below the leading one. The writer and the reader run the same codeStep, one with an encoder
// and one with a decoder (range_coder.h), so that they cannot drift.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "heading_predictor.h"
#include "range_coder.h"
#include "record_words.h"
#include "step.h"

namespace recording {

// The model gives each word a class by what it holds, so that the 22 players' x share what
// they teach it.
inline constexpr int kClasses = 74;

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

// Each word's class and player field, looked up: the coder asks for every word of every step.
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

}  // namespace recording
