/* A small host of Pitchcraft in plain C: it loads the library, sets up a three-minute match of
 * 11 a side, plays it frame by frame (moving the players and the ball as the library asks) and
 * prints the score. It includes no header of Pitchcraft: it reaches the match record only by
 * the byte offsets that docs/host.md documents.
 *
 * Build it (the library must be beside the program, or be named on the command line):
 *
 *   Windows, with mingw-w64:  i686-w64-mingw32-gcc -std=c99 -Wall host.c -o host.exe
 *   Linux:                    cc -std=c99 -Wall host.c -lm -ldl -o host
 *
 * Run it:
 *
 *   host [--worker] [--seed N] [--frames N] [--record FILE] [LIBRARY]
 *
 *   --worker       hand every step to the library's worker thread (the mutex handshake)
 *                  instead of calling pitchcraftUpdate once per frame
 *   --seed N       seed the library's random generator, so the same match plays again
 *   --frames N     stop after N frames even when the match has not ended
 *   --record FILE  record the match into FILE, for a bug report (pitchcraft-sim rerun FILE)
 *   LIBRARY        the library's path (default: Pitchcraft.dll, or ./libpitchcraft.so)
 *
 * The exit status is 0 when the match was played, 1 when something failed (said on stderr).
 */
#if !defined(_WIN32)
#define _POSIX_C_SOURCE 200809L /* nanosleep, with -std=c99 */
#endif

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#if defined(_WIN32)
#include <windows.h>
#define CALL __cdecl
#else
#include <dlfcn.h>
#include <time.h>
#define CALL
#endif

/* ---- The record: byte offsets from getGameAdr() (docs/host.md) ------------------------------ */

enum {
  OFF_state = 28,             /* i32: the match state */
  OFF_ballX = 32,             /* f32, m: the ball (host; the library while a player holds it) */
  OFF_ballY = 36,             /* f32, m */
  OFF_playerIdxWithBall = 40, /* i32: who holds the ball in team teamIdxWithBall; -1 = nobody */
  OFF_timer = 44,             /* i32, ms: the match clock, written by the host */
  OFF_kickBall = 52,          /* i32: 1 = kick the ball with (kickX, kickY, kickZ) */
  OFF_kickX = 56,             /* f32, m/s */
  OFF_kickY = 60,             /* f32, m/s */
  OFF_kickZ = 64,             /* f32, m/s */
  OFF_keyFlags = 68,          /* u32: the keys the person holds; 0 here (nobody plays) */
  OFF_mutex = 80,             /* i32: the worker's handshake word */
  OFF_goalWidth = 88,         /* f32, m */
  OFF_goalHeight = 92,        /* f32, m */
  OFF_goalDepth = 96,         /* f32, m */
  OFF_ballZ = 100,            /* f32, m: the ball's height */
  OFF_teamIdxWithBall = 104,  /* i32: the team in possession; -1 = none */
  OFF_goals0 = 116,           /* i32 */
  OFF_goals1 = 120            /* i32 */
};

/* Player p of team t starts at PLAYERS + TEAM_SIZE * t + PLAYER_SIZE * p. */
enum { PLAYERS = 236, TEAM_SIZE = 416, PLAYER_SIZE = 36 };
enum {
  PLAYER_x = 4,        /* f32, m: where he stands (host) */
  PLAYER_y = 8,        /* f32, m */
  PLAYER_targetX = 12, /* f32, m: where the library sends him */
  PLAYER_targetY = 16, /* f32, m */
  PLAYER_heading = 28  /* f32, degrees: 0 faces +Y, 90 faces -X (host) */
};

enum { STATE_FINISHED = 7, STATE_CANCELLED = 8 };

/* ---- The exports: cdecl, 32-bit integers and single floats ---------------------------------- */

typedef void*(CALL* GetGameAdrFn)(void);
typedef void*(CALL* GetPlayersAdrFn)(int32_t team);
typedef void(CALL* InitFn)(int32_t playersPerTeam, int32_t controlMode, int32_t gameEndMode, float fieldCenterX,
                           float fieldCenterY, float fieldCenterZ, float fieldAngle, float fieldHalfLength,
                           float fieldHalfWidth);
typedef int32_t(CALL* UpdateFn)(void);
typedef int32_t(CALL* ThreadFn)(void);
typedef void(CALL* SeedFn)(int32_t seed);
typedef int32_t(CALL* RecordFn)(const char* path);

/* ---- The match this host plays -------------------------------------------------------------- */

#define PLAYERS_PER_TEAM 11
#define GAME_END_MODE 2 /* three minutes of match time */
#define FRAME_MS 50     /* 20 frames a second */
#define HALF_LENGTH 52.5f
#define HALF_WIDTH 34.0f
#define GOAL_WIDTH 7.32f
#define GOAL_HEIGHT 2.44f
#define GOAL_DEPTH 2.0f
#define RUN_SPEED 7.0f     /* m/s */
#define ACCELERATION 12.0f /* m/s^2 */
#define BALL_DRAG 1.0f     /* 1/s */
#define FRICTION 0.5f      /* m/s^2 on the ground */
#define GRAVITY 9.81f      /* m/s^2 */
#define BOARDS 6.0f        /* m beyond the lines, where boards stop the ball */
#define PI 3.14159265358979

static volatile unsigned char* game; /* the record, in the library's memory */

static int32_t readInt(int offset) { return *(volatile int32_t*)(game + offset); }
static float readFloat(int offset) { return *(volatile float*)(game + offset); }
static void writeInt(int offset, int32_t value) { *(volatile int32_t*)(game + offset) = value; }
static void writeFloat(int offset, float value) { *(volatile float*)(game + offset) = value; }
static int playerOffset(int team, int player, int field) {
  return PLAYERS + TEAM_SIZE * team + PLAYER_SIZE * player + field;
}

/* The worker reads the inputs only after it has seen 1, and writes 0 only after the whole
 * step: the host's writes must reach memory before its 1, and its reads come after the 0. */
static void fence(void) {
#if defined(_MSC_VER)
  MemoryBarrier();
#else
  __sync_synchronize();
#endif
}

static void sleepOneMillisecond(void) {
#if defined(_WIN32)
  Sleep(1);
#else
  struct timespec t = {0, 1000000};
  nanosleep(&t, NULL);
#endif
}

/* ---- The world: players that run to their targets and a ball that rolls --------------------- */

struct Body {
  float x, y, heading, vx, vy;
};
static struct Body players[2][PLAYERS_PER_TEAM];
static float ballX, ballY, ballZ, ballVX, ballVY, ballVZ;

static void lineUp(void) {
  int t, p;
  for (t = 0; t < 2; ++t) {
    float side = t == 0 ? -1.0f : 1.0f; /* team 0 defends the goal at low Y */
    for (p = 0; p < PLAYERS_PER_TEAM; ++p) {
      struct Body* b = &players[t][p];
      b->x = p == 0 ? 0.0f : -HALF_WIDTH + 2.0f * HALF_WIDTH * (float)p / PLAYERS_PER_TEAM;
      b->y = p == 0 ? side * (HALF_LENGTH - 2.0f) : side * HALF_LENGTH * (p % 2 ? 0.3f : 0.6f);
      b->heading = t == 0 ? 0.0f : 180.0f;
      b->vx = b->vy = 0.0f;
    }
  }
  ballX = ballY = ballZ = ballVX = ballVY = ballVZ = 0.0f;
}

/* He accelerates toward his target, brakes to stop on it, and faces where he runs: the way to
 * his target, which is what rotateToTarget asks of the goalkeeper. */
static void movePlayer(struct Body* b, float targetX, float targetY, float dt) {
  float dx = targetX - b->x, dy = targetY - b->y;
  float distance = (float)sqrt(dx * dx + dy * dy);
  float speed, wantX = 0.0f, wantY = 0.0f, changeX, changeY, change, most = ACCELERATION * dt;
  if (!(distance == distance)) return; /* a target that is not a number: he stays */
  if (distance > 0.01f) {
    speed = (float)sqrt(2.0f * ACCELERATION * distance); /* as fast as he can still stop */
    if (speed > RUN_SPEED) speed = RUN_SPEED;
    if (speed > distance / dt) speed = distance / dt;
    wantX = dx / distance * speed;
    wantY = dy / distance * speed;
    b->heading = (float)(atan2(-dx, dy) * 180.0 / PI);
  }
  changeX = wantX - b->vx;
  changeY = wantY - b->vy;
  change = (float)sqrt(changeX * changeX + changeY * changeY);
  if (change > most) {
    changeX *= most / change;
    changeY *= most / change;
  }
  b->vx += changeX;
  b->vy += changeY;
  b->x += b->vx * dt;
  b->y += b->vy * dt;
}

static void moveBall(float dt) {
  float slow = (float)exp(-BALL_DRAG * dt), speed;
  ballX += ballVX * dt;
  ballY += ballVY * dt;
  ballVX *= slow;
  ballVY *= slow;
  if (ballZ > 0.0f || ballVZ > 0.0f) {
    ballVZ -= GRAVITY * dt;
    ballZ += ballVZ * dt;
    if (ballZ <= 0.0f) { /* a bounce keeps half the vertical speed */
      ballZ = 0.0f;
      ballVZ = -ballVZ * 0.5f < 0.5f ? 0.0f : -ballVZ * 0.5f;
    }
  } else {
    speed = (float)sqrt(ballVX * ballVX + ballVY * ballVY);
    if (speed <= FRICTION * dt) {
      ballVX = ballVY = 0.0f;
    } else {
      ballVX -= ballVX / speed * FRICTION * dt;
      ballVY -= ballVY / speed * FRICTION * dt;
    }
  }
  /* A goal's net stops the ball; so do the boards around the pitch. */
  if (fabs(ballY) > HALF_LENGTH + GOAL_DEPTH && fabs(ballX) < GOAL_WIDTH / 2 && ballZ < GOAL_HEIGHT) {
    ballY = ballY > 0 ? HALF_LENGTH + GOAL_DEPTH - 0.1f : -(HALF_LENGTH + GOAL_DEPTH - 0.1f);
    ballVX = ballVY = ballVZ = 0.0f;
  }
  if (fabs(ballX) > HALF_WIDTH + BOARDS || fabs(ballY) > HALF_LENGTH + BOARDS) {
    if (ballX > HALF_WIDTH + BOARDS) ballX = HALF_WIDTH + BOARDS;
    if (ballX < -(HALF_WIDTH + BOARDS)) ballX = -(HALF_WIDTH + BOARDS);
    if (ballY > HALF_LENGTH + BOARDS) ballY = HALF_LENGTH + BOARDS;
    if (ballY < -(HALF_LENGTH + BOARDS)) ballY = -(HALF_LENGTH + BOARDS);
    ballVX = ballVY = 0.0f;
  }
}

/* ---- Loading the library -------------------------------------------------------------------- */

#if defined(_WIN32)
static HMODULE library;
static int openLibrary(const char* path) {
  library = LoadLibraryA(path);
  if (!library) fprintf(stderr, "host: cannot load %s (error %lu)\n", path, (unsigned long)GetLastError());
  return library != NULL;
}
static void* symbol(const char* name) {
  FARPROC found = GetProcAddress(library, name);
  void* address;
  memcpy(&address, &found, sizeof address);
  return address;
}
static void closeLibrary(void) { FreeLibrary(library); }
#define DEFAULT_LIBRARY "Pitchcraft.dll"
#else
static void* library;
static int openLibrary(const char* path) {
  library = dlopen(path, RTLD_NOW);
  if (!library) fprintf(stderr, "host: cannot load %s: %s\n", path, dlerror());
  return library != NULL;
}
static void* symbol(const char* name) { return dlsym(library, name); }
static void closeLibrary(void) { dlclose(library); }
#define DEFAULT_LIBRARY "./libpitchcraft.so"
#endif

/* Every export this host calls; a library without one of them is not Pitchcraft. */
static GetGameAdrFn getGameAdr;
static GetPlayersAdrFn getPlayersAdr;
static InitFn pitchcraftInit;
static UpdateFn pitchcraftUpdate;
static ThreadFn pitchcraftStartThread, pitchcraftEndThread;
static SeedFn pitchcraftSeedRandom;
static RecordFn pitchcraftRecordInputs;

static int resolve(void** target, const char* name) {
  *target = symbol(name);
  if (!*target) fprintf(stderr, "host: the library does not export %s\n", name);
  return *target != NULL;
}

static int resolveExports(void) {
  /* Function and object pointers have the same size on every system this runs on. */
  return resolve((void**)&getGameAdr, "getGameAdr") & resolve((void**)&getPlayersAdr, "getPlayersAdr") &
         resolve((void**)&pitchcraftInit, "pitchcraftInit") & resolve((void**)&pitchcraftUpdate, "pitchcraftUpdate") &
         resolve((void**)&pitchcraftStartThread, "pitchcraftStartThread") &
         resolve((void**)&pitchcraftEndThread, "pitchcraftEndThread") &
         resolve((void**)&pitchcraftSeedRandom, "pitchcraftSeedRandom") &
         resolve((void**)&pitchcraftRecordInputs, "pitchcraftRecordInputs");
}

/* ---- One frame ------------------------------------------------------------------------------ */

/* Before a step: the world as it is now. */
static void writeInputs(int32_t timer) {
  int t, p;
  writeFloat(OFF_ballX, ballX);
  writeFloat(OFF_ballY, ballY);
  writeFloat(OFF_ballZ, ballZ);
  for (t = 0; t < 2; ++t) {
    for (p = 0; p < PLAYERS_PER_TEAM; ++p) {
      writeFloat(playerOffset(t, p, PLAYER_x), players[t][p].x);
      writeFloat(playerOffset(t, p, PLAYER_y), players[t][p].y);
      writeFloat(playerOffset(t, p, PLAYER_heading), players[t][p].heading);
    }
  }
  writeInt(OFF_timer, timer);
  writeInt(OFF_keyFlags, 0);
}

/* The library leaves kickBall at 1 until a player holds the ball again: a kick is new when
 * kickBall becomes 1, or when its vector changes while it stays 1. */
static int kickWasOne;
static float lastKick[3];

/* After a step: what the library decided, carried out over one frame of dt seconds. */
static void actOnOutputs(float dt) {
  int t, p;
  int holder = readInt(OFF_playerIdxWithBall);
  int holderTeam = readInt(OFF_teamIdxWithBall);
  int kick = readInt(OFF_kickBall) == 1;
  float kx = readFloat(OFF_kickX), ky = readFloat(OFF_kickY), kz = readFloat(OFF_kickZ);
  int held = holder >= 0 && holder < PLAYERS_PER_TEAM && (holderTeam == 0 || holderTeam == 1);

  if (kick && (!kickWasOne || kx != lastKick[0] || ky != lastKick[1] || kz != lastKick[2]) && !held) {
    ballX = readFloat(OFF_ballX);
    ballY = readFloat(OFF_ballY);
    ballVX = kx;
    ballVY = ky;
    ballVZ = kz;
  }
  kickWasOne = kick;
  lastKick[0] = kx;
  lastKick[1] = ky;
  lastKick[2] = kz;

  for (t = 0; t < 2; ++t) {
    for (p = 0; p < PLAYERS_PER_TEAM; ++p) {
      movePlayer(&players[t][p], readFloat(playerOffset(t, p, PLAYER_targetX)),
                 readFloat(playerOffset(t, p, PLAYER_targetY)), dt);
    }
  }
  if (held) { /* at the holder's feet, where the library put it */
    ballX = readFloat(OFF_ballX);
    ballY = readFloat(OFF_ballY);
    ballZ = 0.0f;
    ballVX = ballVY = ballVZ = 0.0f;
  } else {
    moveBall(dt);
  }
}

/* The worker runs the step: 1 hands the record over, and it is the host's again once the word
 * is no longer 1. Returns 0 when the worker did not answer within five seconds. */
static int handOver(void) {
  int waited;
  fence();
  writeInt(OFF_mutex, 1);
  for (waited = 0; readInt(OFF_mutex) == 1; ++waited) {
    if (waited >= 5000) return 0;
    sleepOneMillisecond();
  }
  fence();
  return 1;
}

/* ---- The match ------------------------------------------------------------------------------ */

int main(int argc, char** argv) {
  const char *path = DEFAULT_LIBRARY, *recording = NULL;
  int worker = 0, seed = 0, i;
  long maxFrames = -1, frame, played = 0;
  int32_t state = 0, code;
  long failedSteps = 0;

  for (i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--worker") == 0) {
      worker = 1;
    } else if (strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
      seed = atoi(argv[++i]);
    } else if (strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
      maxFrames = atol(argv[++i]);
    } else if (strcmp(argv[i], "--record") == 0 && i + 1 < argc) {
      recording = argv[++i];
    } else if (argv[i][0] != '-') {
      path = argv[i];
    } else {
      fprintf(stderr, "usage: host [--worker] [--seed N] [--frames N] [--record FILE] [LIBRARY]\n");
      return 1;
    }
  }

  if (!openLibrary(path)) return 1;
  if (!resolveExports()) return 1;
  game = (volatile unsigned char*)getGameAdr();
  if ((volatile unsigned char*)getPlayersAdr(1) != game + PLAYERS + TEAM_SIZE) {
    fprintf(stderr, "host: %s has another record layout than this host\n", path);
    return 1;
  }

  /* A recording starts before the set-up, so that the set-up is recorded too. */
  if (recording && (code = pitchcraftRecordInputs(recording)) != 0) {
    fprintf(stderr, "host: cannot record into %s (%d; see Pitchcraft.log)\n", recording, (int)code);
    return 1;
  }
  if (seed != 0) pitchcraftSeedRandom(seed);
  pitchcraftInit(PLAYERS_PER_TEAM, 0, GAME_END_MODE, 0.0f, 0.0f, 0.0f, 0.0f, HALF_LENGTH, HALF_WIDTH);
  writeFloat(OFF_goalWidth, GOAL_WIDTH);
  writeFloat(OFF_goalHeight, GOAL_HEIGHT);
  writeFloat(OFF_goalDepth, GOAL_DEPTH);
  lineUp();

  if (worker) {
    if (readInt(OFF_mutex) == -1) writeInt(OFF_mutex, 0); /* a start after an earlier end by -1 */
    code = pitchcraftStartThread();
    if (code != 0) {
      fprintf(stderr, "host: pitchcraftStartThread returned %d (see Pitchcraft.log)\n", (int)code);
      return 1;
    }
  }

  for (frame = 0; maxFrames < 0 || frame < maxFrames; ++frame) {
    writeInputs((int32_t)(frame * FRAME_MS));
    ++played;
    if (!worker) {
      if (pitchcraftUpdate() != 0) ++failedSteps; /* logged as "pitchcraftUpdate() err:" */
    } else if (!handOver()) {
      fprintf(stderr, "host: the worker did not finish a step (mutex stayed 1)\n");
      return 1;
    }
    state = readInt(OFF_state);
    if (state == STATE_FINISHED || state == STATE_CANCELLED) break;
    actOnOutputs(FRAME_MS / 1000.0f);
  }

  if (worker && pitchcraftEndThread() != 0) { /* mutex is 0 here: no step is due */
    fprintf(stderr, "host: pitchcraftEndThread refused (see Pitchcraft.log)\n");
    return 1;
  }
  if (recording && pitchcraftRecordInputs(NULL) != 0) { /* a write failed: the file is incomplete */
    fprintf(stderr, "host: the recording %s is incomplete (see Pitchcraft.log)\n", recording);
    return 1;
  }

  printf("%s after %ld frames (%ld:%02ld of match time)\n", state == STATE_FINISHED ? "Full time" : "Stopped", played,
         (played * FRAME_MS / 1000) / 60, (played * FRAME_MS / 1000) % 60);
  printf("Team 0 %d - %d Team 1\n", (int)readInt(OFF_goals0), (int)readInt(OFF_goals1));
  if (failedSteps > 0) printf("%ld steps returned a non-zero step code (see Pitchcraft.log)\n", failedSteps);
  closeLibrary();
  return 0;
}
