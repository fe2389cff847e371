// A stand-in for the library with the same exports and record layout, for testing the host on
// its own: a referee so simple that its matches are fully predictable. Player 1 of the team in
// possession runs to the free ball, holds it for a while and then kicks: at the goal it
// attacks, or (every third kick) out over the touch line. Goals and outs restart with player 1
// of the other team holding the ball. The end rules are the library's.
//
// Like the library it writes Pitchcraft.log into the current directory: at load, and for
// every step code other than 0. Seed 13 makes the step abort after 100 steps, and seed 17 hang,
// for the tests of a match process that dies or has to be stopped. Seed 23 hangs there too,
// having started (on Linux) a process of its own, which a stop must end with it; with seed 27
// (on Linux) the match ends as usual but its process then hangs on its way out, its folder
// complete. Built with PITCHCRAFT_STUB_PARTIAL it exports getGameAdr only.
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#if !defined(_WIN32)
#include <dlfcn.h>
#include <unistd.h>
#endif

#include "host/record_view.h"

using namespace pitchhost;

namespace {

alignas(8) unsigned char record[kRecordSize];
RecordView view(record);
int32_t seed = 0;
int32_t steps = 0;
int32_t heldSteps = 0;
int32_t kicks = 0;
std::thread worker;
std::atomic<bool> stopWorker{false};

int logCount = 0;
void logLine(const std::string& text) {
  std::ofstream("Pitchcraft.log", std::ios::app | std::ios::binary) << ++logCount << ": " << text << "\r\n\r\n";
}
__attribute__((constructor)) void onLoad() {
  std::ofstream("Pitchcraft.log", std::ios::trunc | std::ios::binary);
  logLine("stand-in library loaded");
}

#if !defined(_WIN32)
// Seed 27: kept loaded when the host lets go of it, so that this runs only as the process exits,
// after the host has finished its run.
bool hangOnExit = false;
__attribute__((destructor)) void onExit() {
  if (hangOnExit) std::this_thread::sleep_for(std::chrono::minutes(10));
}
[[maybe_unused]] void keepLoadedUntilExit() {
  Dl_info self{};
  if (dladdr(reinterpret_cast<void*>(&onExit), &self) != 0 && self.dli_fname) {
    dlopen(self.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    hangOnExit = true;
  }
}
#endif

// Seed 23: a process of this one's, in its process group, that ends by itself only after a minute.
void startOwnProcess() {
#if !defined(_WIN32)
  static bool started = false;
  if (started) return;
  started = true;
  if (fork() == 0) {
    sleep(60);
    _exit(0);
  }
#endif
}

int players() {
  int n = view.get(rec::playersPerTeam);
  return n < 1 ? 1 : n > 11 ? 11 : n;
}

float px(int t, int i) { return view.player(t, i, playerRec::x); }
float py(int t, int i) { return view.player(t, i, playerRec::y); }
void target(int t, int i, float x, float y) {
  view.setPlayer(t, i, playerRec::targetX, x);
  view.setPlayer(t, i, playerRec::targetY, y);
}

bool over() {
  int32_t timer = view.get(rec::timer), g0 = view.get(rec::goals0), g1 = view.get(rec::goals1);
  switch (view.get(rec::gameEndMode)) {
    case 0: return timer > 480000;
    case 1: return timer > 300000;
    case 2: return timer > 180000;
    case 3: return g0 >= 8 || g1 >= 8;
    case 4: return g0 >= 5 || g1 >= 5;
    case 5: return g0 >= 3 || g1 >= 3;
    default: return false;
  }
}

int carrier() { return players() > 1 ? 1 : 0; }

void restartWith(int team) {
  view.set(rec::teamIdxWithBall, team);
  view.set(rec::playerIdxWithBall, carrier());
  view.set(rec::state, int32_t{kStateHasBall});
  heldSteps = 0;
}

[[maybe_unused]] int32_t step() {
  ++steps;
  if (seed == 13 && steps > 100) std::abort();
  if (seed == 23 && steps > 100) startOwnProcess();
  if ((seed == 17 || seed == 23) && steps > 100) std::this_thread::sleep_for(std::chrono::minutes(10));
  int32_t state = view.get(rec::state);
  int team = view.get(rec::teamIdxWithBall);
  int holder = view.get(rec::playerIdxWithBall);
  const float cx = view.get(rec::fieldCenterX), cy = view.get(rec::fieldCenterY);
  const float hl = view.get(rec::fieldHalfLength), hw = view.get(rec::fieldHalfWidth);
  if (holder >= 0 && (team == 0 || team == 1)) {
    float h = view.player(team, holder, playerRec::heading) * 0.01745329f;
    view.set(rec::ballX, px(team, holder) - std::sin(h));
    view.set(rec::ballY, py(team, holder) + std::cos(h));
    view.set(rec::kickBall, int32_t{0});
  }
  if (state != kStateInitGame && over()) {
    view.set(rec::state, int32_t{kStateFinished});
    return 0;
  }
  switch (state) {
    case kStateInitGame:
      view.set(rec::timer, int32_t{0});
      view.set(rec::goals0, int32_t{0});
      view.set(rec::goals1, int32_t{0});
      view.set(rec::teamIdxWithBall, int32_t{-1});
      view.set(rec::playerIdxWithBall, int32_t{-1});
      view.set(rec::kickBall, int32_t{0});
      view.set(rec::ballHoldDistance, 1.0f);
      view.set(rec::state, int32_t{kStateInitPositions});
      return 0;
    case kStateInitPositions:
      view.set(rec::teamIdxWithBall, int32_t{0});
      view.set(rec::state, int32_t{kStateHasBall});
      return 0;
    case kStateMadeGoal:
      restartWith(1 - team);  // the conceding team
      return 0;
    case kStateOutside: restartWith(1 - team); return 0;
    case kStateHasBall: break;
    default: return 0;
  }

  const float bx = view.get(rec::ballX), by = view.get(rec::ballY), bz = view.get(rec::ballZ);
  const float goalY = team == 0 ? cy + hl : cy - hl;
  // A goal: the ball inside the net of the goal the team attacks.
  float behind = team == 0 ? by - (cy + hl) : (cy - hl) - by;
  if (behind > 0.0f && behind < view.get(rec::goalDepth) && std::fabs(bx - cx) < view.get(rec::goalWidth) * 0.5f &&
      bz >= 0.0f) {
    view.set(team == 0 ? rec::goals0 : rec::goals1, view.get(team == 0 ? rec::goals0 : rec::goals1) + 1);
    view.set(rec::state, over() ? int32_t{kStateFinished} : int32_t{kStateMadeGoal});
    view.set(rec::playerIdxWithBall, int32_t{-1});
    return 0;
  }
  if (bx < cx - hw || bx > cx + hw || by < cy - hl || by > cy + hl) {
    view.set(rec::state, int32_t{kStateOutside});
    view.set(rec::servePosX, bx < cx ? cx - hw + 0.5f : cx + hw - 0.5f);
    view.set(rec::servePosY, by);
    return 0;
  }
  const int c = carrier();
  for (int t = 0; t < 2; ++t) {
    for (int i = 0; i < players(); ++i) {
      if (t == team && i == c) continue;
      target(t, i, px(t, i), py(t, i));
    }
  }
  if (holder < 0) {
    target(team, c, bx, by);
    float dx = px(team, c) - bx, dy = py(team, c) - by;
    if (dx * dx + dy * dy < 0.5625f) {
      view.set(rec::playerIdxWithBall, c);
      heldSteps = 0;
    }
    return 0;
  }
  // The carrier walks toward the goal he attacks, then kicks.
  target(team, holder, px(team, holder), py(team, holder) + (team == 0 ? 3.0f : -3.0f));
  if (++heldSteps < 8 + seed % 5) return 0;
  ++kicks;
  float aimX = kicks % 3 == 0 ? cx + hw + 10.0f : cx;
  float aimY = kicks % 3 == 0 ? by : goalY;
  view.setPlayer(team, holder, playerRec::role, int32_t{kRolePassedBall});
  view.set(rec::kickX, (aimX - bx) * 2.0f);
  view.set(rec::kickY, (aimY - by) * 2.0f);
  view.set(rec::kickZ, 2.0f);
  view.set(rec::playerIdxWithBall, int32_t{-1});
  view.set(rec::kickBall, int32_t{1});
  if (kicks % 4 != 0) return 0;
  logLine("ERROR pitchcraftUpdate() err:12");  // a step code now and then, as the library reports them
  return 12;
}

}  // namespace

#if defined(_WIN32)
#define STUB_EXPORT extern "C" __declspec(dllexport)
#else
#define STUB_EXPORT extern "C" __attribute__((visibility("default")))
#endif

STUB_EXPORT void* getGameAdr() { return record; }

#ifndef PITCHCRAFT_STUB_PARTIAL
STUB_EXPORT void* getPlayersAdr(int32_t team) { return record + RecordView::playerOffset(team, 0); }

STUB_EXPORT void pitchcraftSeedRandom(int32_t s) {
  seed = s;
#if !defined(_WIN32)
  if (seed == 27) keepLoadedUntilExit();
#endif
}

STUB_EXPORT void pitchcraftInit(int32_t n, int32_t controlMode, int32_t endMode, float cx, float cy, float cz,
                                float angle, float halfLength, float halfWidth) {
  view.set(rec::playersPerTeam, n);
  view.set(rec::controlMode, controlMode);
  view.set(rec::gameEndMode, endMode);
  view.set(rec::fieldCenterX, cx);
  view.set(rec::fieldCenterY, cy);
  view.set(rec::fieldCenterZ, cz);
  view.set(rec::fieldAngle, angle);
  view.set(rec::fieldHalfLength, halfLength);
  view.set(rec::fieldHalfWidth, halfWidth);
  view.set(rec::state, int32_t{kStateInitGame});
  steps = heldSteps = kicks = 0;
}

STUB_EXPORT int32_t pitchcraftUpdate() { return step(); }

STUB_EXPORT int32_t pitchcraftStartThread() {
  if (worker.joinable()) return -1;
  view.mutexWord().store(0);
  stopWorker = false;
  worker = std::thread([] {
    auto mutex = view.mutexWord();
    while (!stopWorker) {
      if (mutex.load(std::memory_order_acquire) == 1) {
        step();
        mutex.store(0, std::memory_order_release);
        continue;
      }
      if (mutex.load(std::memory_order_acquire) == -1) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  return 0;
}

STUB_EXPORT int32_t pitchcraftEndThread() {
  if (!worker.joinable() || view.mutexWord().load() == 1) return -1;
  stopWorker = true;
  worker.join();
  return 0;
}
#endif
