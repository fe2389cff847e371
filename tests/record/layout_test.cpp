/*
 * Checks that the field tables describe the game, team and player records without overlaps or
 * unexplained gaps, and that chosen fields of the global game lie at fixed byte offsets.
 */
#include <gtest/gtest.h>

#include "bridge/shared.h"
#include "record/layout.h"

namespace {

uint32_t offsetInGame(const void* field) {
  return static_cast<uint32_t>(static_cast<const unsigned char*>(field) -
                               reinterpret_cast<const unsigned char*>(&game));
}

// The tables must tile their record: ascending, no overlap, gaps only where padding is.
template <size_t N>
void expectTiling(const RecordField (&fields)[N], uint32_t recordSize) {
  // One past the last byte of the field before: a one-byte field at 8 gives 9, and the next may
  // start at 12, a gap of 3.
  uint32_t end = 0;
  for (const RecordField& f : fields) {
    SCOPED_TRACE(f.name);
    EXPECT_GE(f.offset, end);
    EXPECT_EQ(f.offset % 4, 0u) << "every field starts on a 32-bit word";
    EXPECT_LT(f.offset - end, 4u) << "a gap wider than the padding of a byte field";
    end = f.offset + f.size;
  }
  EXPECT_EQ(end, recordSize);
}

}  // namespace

TEST(RecordLayout, TablesTileTheirRecords) {
  expectTiling(kGameFields, kGameSize);
  expectTiling(kTeamFields, kTeamSize);
  expectTiling(kPlayerFields, kPlayerSize);
}

TEST(RecordLayout, FieldsAtTheDocumentedOffsets) {
  struct Case {
    const void* field;
    uint32_t offset;
  };
  // The opponents lie one team apart, 1048 - 632 = 416 bytes; from 652 to 1048 are 396 bytes, 11
  // players of 36.
  const Case cases[] = {
      {&game.team[1].players[0], 652}, {&game.team[1].players[10].rotateToTarget, 1044}, {&game.team[0].opponent, 632},
      {&game.team[1].opponent, 1048},  {&game.team[0].players[10].heading, 624},         {&game.team[1].teamIdx, 1052},
      {&game.hThread, 1068},
  };
  for (const Case& c : cases) EXPECT_EQ(offsetInGame(c.field), c.offset);
  EXPECT_EQ(sizeof(Game), 1072u);
  EXPECT_EQ(offsetInGame(&game.hThread) + sizeof game.hThread, sizeof(Game)) << "hThread is the last field";
}

TEST(RecordLayout, LinksAndHandlesAreFourBytesOnEveryPlatform) {
  // A native pointer takes 8 bytes in a 64-bit build and would shift the fields after it.
  EXPECT_EQ(sizeof game.team[0].opponent, 4u);
  EXPECT_EQ(sizeof game.hThread, 4u);
}
