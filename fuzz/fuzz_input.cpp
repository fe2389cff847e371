// One fuzz input played through the library as a host would play it: any bytes in the match
// record, then a short script of host actions and update steps.
//
// Input: one mode byte, the 1072 bytes of the record (missing bytes are zero), then actions.
// Mode bit 0 set: the host keeps its contract (playersPerTeam 1 to 11, finite positions, a
// clock that never goes back, a pitch set up by pitchcraftInit); then the invariants below are
// checked after every step. Otherwise anything goes, and only crashes, out-of-bounds accesses
// and undefined behaviour (the sanitizers) count.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz/fuzz_input.h"

#include "bridge/exports.h"
#include "bridge/shared.h"
#include "record/game.h"

namespace {

class Reader {
public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool empty() const { return pos_ >= size_; }
  uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  void bytes(void* out, size_t count) {
    auto* dst = static_cast<uint8_t*>(out);
    for (size_t i = 0; i < count; ++i) dst[i] = byte();
  }
  template <typename T>
  T value() {
    T v;
    bytes(&v, sizeof v);
    return v;
  }
  // A finite float in [-limit, limit].
  float finite(float limit) { return (static_cast<float>(value<uint16_t>()) / 65535.0f * 2.0f - 1.0f) * limit; }

private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

constexpr int kMaxSteps = 300;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

void checkInvariants() {
  if (game.playerIdxWithBall >= 0) {
    if (game.teamIdxWithBall != 0 && game.teamIdxWithBall != 1) fail("a holder without a team");
    if (game.playerIdxWithBall >= game.playersPerTeam) fail("a holder who names no player");
  }
  for (int t = 0; t < kTeams; ++t) {
    for (int i = 0; i < game.playersPerTeam; ++i) {
      const Player& p = game.team[t].players[i];
      if (!std::isfinite(p.targetX) || !std::isfinite(p.targetY)) fail("a target that is not finite");
    }
  }
}

// A host that keeps the contract: it sets the match up through pitchcraftInit.
void setUpWithinContract(Reader& in) {
  std::memset(&game, 0, sizeof game);
  game.infoLevel = game.warningLevel = game.errorLevel = in.byte() % 4;
  int players = 1 + in.byte() % 11;
  float halfLength = 10.0f + std::fabs(in.finite(60.0f));
  float halfWidth = 8.0f + std::fabs(in.finite(40.0f));
  pitchcraftInit(players, in.byte() % 6 - 1, in.byte() % 8, in.finite(100.0f), in.finite(100.0f), in.finite(5.0f), 0.0f,
                 halfLength, halfWidth);
  game.goalWidth = 1.0f + std::fabs(in.finite(10.0f));
  game.goalHeight = 0.5f + std::fabs(in.finite(3.0f));
  game.goalDepth = 0.5f + std::fabs(in.finite(3.0f));
  game.formationOnly = in.byte() & 1;
  for (Team& team : game.team) {
    for (Player& p : team.players) {
      p.x = game.fieldCenterX + in.finite(halfWidth * 1.2f);
      p.y = game.fieldCenterY + in.finite(halfLength * 1.2f);
      p.heading = in.finite(360.0f);
    }
  }
}

}  // namespace

void runFuzzInput(const uint8_t* data, size_t size) {
  Reader in(data, size);
  const bool contract = in.byte() & 1;
  if (contract) {
    setUpWithinContract(in);
  } else {
    in.bytes(&game, sizeof game);
  }
  game.hThread = 0;  // no worker in this process
  pitchcraftSeedRandom(in.value<int32_t>() | 1);

  int steps = 0;
  while (!in.empty() && steps < kMaxSteps) {
    switch (in.byte() % 8) {
      case 0: {  // steps, with the clock advancing
        int count = 1 + in.byte() % 16;
        int32_t frame = in.byte();
        for (int i = 0; i < count && steps < kMaxSteps; ++i, ++steps) {
          game.timer = static_cast<int32_t>(static_cast<uint32_t>(game.timer) + static_cast<uint32_t>(frame));
          pitchcraftUpdate();
          if (contract) checkInvariants();
        }
        break;
      }
      case 1: game.keyFlags = in.value<uint32_t>(); break;
      case 2: {  // move a player
        Player& p = game.team[in.byte() & 1].players[in.byte() % kPlayerSlots];
        if (contract) {
          p.x += in.finite(3.0f);
          p.y += in.finite(3.0f);
          p.heading = in.finite(360.0f);
        } else {
          p.x = in.value<float>();
          p.y = in.value<float>();
          p.heading = in.value<float>();
        }
        break;
      }
      case 3:  // move the ball
        if (contract) {
          game.ballX += in.finite(5.0f);
          game.ballY += in.finite(5.0f);
          game.ballZ = std::fabs(in.finite(3.0f));
        } else {
          game.ballX = in.value<float>();
          game.ballY = in.value<float>();
          game.ballZ = in.value<float>();
        }
        break;
      case 4:  // the host settings it may change at any time
        game.controlMode = contract ? in.byte() % 6 - 1 : in.value<int32_t>();
        game.controlledActor = contract ? in.byte() % game.playersPerTeam : in.value<int32_t>();
        break;
      case 5:
        if (!contract) {
          int32_t args[3];
          in.bytes(args, sizeof args);
          float floats[6];
          in.bytes(floats, sizeof floats);
          pitchcraftInit(args[0], args[1], args[2], floats[0], floats[1], floats[2], floats[3], floats[4], floats[5]);
        }
        break;
      case 6: {
        int32_t team = in.value<int32_t>(), player = in.value<int32_t>(), offset = in.value<int32_t>();
        (void)getAdrOf(team, player, offset);  // only computes an address
        (void)getPlayersAdr(team);
        break;
      }
      case 7:
        if (!contract) {  // any write of the host into the record
          uint16_t offset = in.value<uint16_t>() % (sizeof game - 3);
          uint32_t word = in.value<uint32_t>();
          std::memcpy(reinterpret_cast<uint8_t*>(&game) + offset, &word, sizeof word);
        } else {
          game.state = (in.byte() % 3 == 0) ? StateFinished : game.state;
        }
        break;
    }
  }
}
