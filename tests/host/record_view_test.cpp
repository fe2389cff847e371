// The host's own offset table against the library's: same fields, offsets, widths and types;
// and its copy of the states, roles and key bits against their one list, as it compiles.
#include <gtest/gtest.h>

#include <string>

#include "host/record_view.h"
#include "record/layout.h"
#include "record/names.h"

namespace {

#define PITCHCRAFT_CHECK_HOST_VALUE(kind, identifier, value, name) \
  static_assert(pitchhost::k##kind##identifier == (value), name " differs from record/names.h");
#define PITCHCRAFT_CHECK_STATE(identifier, value, name) PITCHCRAFT_CHECK_HOST_VALUE(State, identifier, value, name)
#define PITCHCRAFT_CHECK_ROLE(identifier, value, name) PITCHCRAFT_CHECK_HOST_VALUE(Role, identifier, value, name)
#define PITCHCRAFT_CHECK_KEY(identifier, value, name) PITCHCRAFT_CHECK_HOST_VALUE(Key, identifier, value, name)
PITCHCRAFT_MATCH_STATES(PITCHCRAFT_CHECK_STATE)
PITCHCRAFT_ROLES(PITCHCRAFT_CHECK_ROLE)
PITCHCRAFT_KEY_BITS(PITCHCRAFT_CHECK_KEY)
#undef PITCHCRAFT_CHECK_STATE
#undef PITCHCRAFT_CHECK_ROLE
#undef PITCHCRAFT_CHECK_KEY
#undef PITCHCRAFT_CHECK_HOST_VALUE

template <size_t N, size_t M>
void expectSameTable(const pitchhost::FieldDesc (&host)[N], const RecordField (&library)[M]) {
  ASSERT_EQ(N, M) << "the host's table and the library's list different numbers of fields";
  for (size_t i = 0; i < N; ++i) {
    SCOPED_TRACE(host[i].name);
    EXPECT_EQ(std::string(host[i].name), library[i].name);
    EXPECT_EQ(host[i].offset, library[i].offset);
    EXPECT_EQ(host[i].size, library[i].size);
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
  EXPECT_EQ(pitchhost::RecordView::playerOffset(1, 10) + pitchhost::playerRec::rotateToTarget.offset, 1044u);
}
