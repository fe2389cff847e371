// The host's own offset table against the library's: same fields, offsets, widths and types.
// (Its copy of the states, roles and key bits is checked against their list as the host compiles,
// in host/record_view.cpp.)
#include <gtest/gtest.h>

#include <string>

#include "host/record_view.h"
#include "record/layout.h"

namespace {

// The array sizes are deduced from the tables. The size check comes first because the loop indexes
// both by N; when it fails, it leaves only this helper, and the other tables are still compared.
template <size_t N, size_t M>
void expectSameTable(const pitchhost::FieldDesc (&host)[N], const RecordField (&library)[M]) {
  ASSERT_EQ(N, M) << "the host's table and the library's list different numbers of fields";
  for (size_t i = 0; i < N; ++i) {
    SCOPED_TRACE(host[i].name);
    EXPECT_EQ(std::string(host[i].name), library[i].name);
    EXPECT_EQ(host[i].offset, library[i].offset);
    EXPECT_EQ(host[i].size, library[i].size);
    // The two enums are separate types, so they are compared by number and must keep their values
    // in step.
    EXPECT_EQ(static_cast<int>(host[i].kind), static_cast<int>(library[i].type));
  }
}

}  // namespace

TEST(HostRecordTable, MatchesTheLibrarysLayout) {
  expectSameTable(pitchhost::kGameTable, kGameFields);
  expectSameTable(pitchhost::kTeamTable, kTeamFields);
  expectSameTable(pitchhost::kPlayerTable, kPlayerFields);
  EXPECT_EQ(pitchhost::kRecordSize, kGameSize);
  EXPECT_EQ(pitchhost::kTeamRecordSize, kTeamSize);
  EXPECT_EQ(pitchhost::kPlayerRecordSize, kPlayerSize);
  EXPECT_EQ(pitchhost::RecordView::playerOffset(0, 0), kPlayersOffset);
  // Team 1's player 10 brings in both the team and the player stride, which playerOffset(0, 0)
  // cannot test.
  EXPECT_EQ(pitchhost::RecordView::playerOffset(1, 10) + pitchhost::playerRec::rotateToTarget.offset, 1044u);
}
