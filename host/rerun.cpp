/*
 * Replays a recording against a live engine and reports where the two part. The engine's own
 * record carries the state from step to step: startRerun fills it once, then writeRecordedInputs
 * edits it before each step. stepDifferences afterwards compares a copy of the record with the
 * recorded one and uses the layout tables to turn a differing word into a field name and a
 * readable value.
 */
#include "rerun.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "record_view.h"
#include "src/recording/record_words.h"
#include "src/recording/step.h"

namespace pitchhost {

namespace {

using recording::kWords;
using recording::Words;

struct WordName {
  std::string name;
  FieldKind kind;
};

// The field that word w of the record lies in, by the host's table of the layout.
WordName nameOfWord(int w) {
  // Words are 4 bytes, so word 10 starts at byte 40.
  const uint32_t at = static_cast<uint32_t>(w) * 4;
  // Picks the last entry that starts at or before the offset, so a word inside a longer field gets
  // that field's name. This relies on the tables being sorted by rising offset.
  auto last = [](const auto& table, uint32_t offset) {
    const FieldDesc* found = &table[0];
    for (const auto& f : table) {
      if (f.offset <= offset) found = &f;
    }
    return found;
  };
  const uint32_t teams = kTeamsOffset, teamBytes = kTeamRecordSize;
  if (at < teams || at >= teams + 2 * teamBytes) {
    const FieldDesc* f = last(kGameTable, at);
    return {f->name, f->kind};
  }
  // For example, 8 bytes into the second team's record gives t = 1 and inTeam = 8.
  const uint32_t t = (at - teams) / teamBytes, inTeam = (at - teams) % teamBytes;
  const std::string team = "team[" + std::to_string(t) + "].";
  const uint32_t players = teamRec::players.offset;
  if (inTeam < players || inTeam >= players + kPlayerSlots * kPlayerRecordSize) {
    const FieldDesc* f = last(kTeamTable, inTeam);
    return {team + f->name, f->kind};
  }
  const uint32_t p = (inTeam - players) / kPlayerRecordSize;
  const FieldDesc* f = last(kPlayerTable, (inTeam - players) % kPlayerRecordSize);
  return {team + "players[" + std::to_string(p) + "]." + f->name, f->kind};
}

std::string valueText(FieldKind kind, uint32_t bits) {
  switch (kind) {
    case FieldKind::F32: {
      float v;
      std::memcpy(&v, &bits, sizeof v);
      char text[32];
      // Shortest text that reads back as the same float, so two different numbers never print
      // alike.
      auto end = std::to_chars(text, text + sizeof text, v).ptr;
      return std::string(text, end);
    }
    case FieldKind::I32: return std::to_string(static_cast<int32_t>(bits));
    case FieldKind::U8: {  // the word holds the byte and the padding after it
      char text[16];
      std::snprintf(text, sizeof text, "0x%08x", bits);
      return text;
    }
    default: return std::to_string(bits);
  }
}

}  // namespace

void startRerun(const EngineApi& api, const RecordingHeader& header) {
  std::memcpy(api.getGameAdr(api.context), header.record, recording::kRecordBytes);
  api.pitchcraftSeedRandom(api.context, header.matchSeed);
  // Set after the seed, so that the recorded generator state has the last word.
  api.pitchcraftSetRandomState(api.context, static_cast<int32_t>(header.randomState));
}

void writeRecordedInputs(const EngineApi& api, const recording::Step& step, RecordingReader::Source source,
                         const Words& previous, Words& before) {
  void* record = api.getGameAdr(api.context);
  if (source == RecordingReader::Source::Block) {
    std::memcpy(before, record, sizeof before);
    // Only the host's change is carried over: with previous 5, recorded 7 and a live word of 9,
    // the result is 11. An unchanged word keeps the live value, so earlier differences survive
    // into this step.
    for (int w = 0; w < kWords; ++w) before[w] += step.before[w] - previous[w];
  } else {
    std::memcpy(before, step.before, sizeof before);
  }
  std::memcpy(record, before, sizeof before);
  if (step.stateSet) api.pitchcraftSetRandomState(api.context, static_cast<int32_t>(step.randomState));
  // Here the seed follows the state, the reverse of startRerun.
  if (step.seeded) api.pitchcraftSeedRandom(api.context, static_cast<int32_t>(step.seed));
}

std::vector<std::string> stepDifferences(const recording::Step& recorded, const Words& rerun, int32_t code) {
  std::vector<std::string> lines;
  if (code != recorded.code) {
    lines.push_back("the step code: recorded " + std::to_string(recorded.code) + ", re-run " + std::to_string(code));
  }
  for (int w = 0; w < kWords; ++w) {
    // Compares bits, so 0 and -0 count as different. Target words have no recorded value to
    // compare with and are checked by digest below, per team.
    if (recording::isTargetWord(w) || rerun[w] == recorded.after[w]) continue;
    WordName n = nameOfWord(w);
    lines.push_back(n.name + ": recorded " + valueText(n.kind, recorded.after[w]) + ", re-run " +
                    valueText(n.kind, rerun[w]));
  }
  for (int t = 0; t < 2; ++t) {
    if (recording::targetDigest(rerun, t) != recorded.targetDigest[t]) {
      lines.push_back("team[" + std::to_string(t) +
                      "].players[].targetX, targetY: some differ (the recording holds a digest of them only)");
    }
  }
  // A fallback for when every check above agreed; otherwise the digest would only repeat a
  // difference already listed.
  if (lines.empty() && recording::recordDigest(rerun) != recorded.digest) {
    lines.push_back("the record differs from the recording's digest of it");
  }
  return lines;
}

}  // namespace pitchhost
