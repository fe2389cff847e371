// The recording of a host's inputs (recorder.h; the format: codec.h and docs/recording.md).
//
// Steps are coded into a buffer of the recording's own and written a block at a time, so that
// most steps make no file call and none allocates. A write that fails ends the recording with
// one log entry; the match goes on.
#include "recording/recorder.h"

#include <cstdio>
#include <new>

#include "common/random.h"
#include "common/version.h"
#include "log/log.h"
#include "platform/platform.h"
#include "recording/codec.h"

namespace recording {

namespace {

// A lock of the recording's own: the host's thread may start or end a recording while the
// worker steps. It is held for a whole recorded step, a few microseconds.
class SpinLock {
public:
  void lock() {
    while (held_.test_and_set(std::memory_order_acquire)) platform::yieldProcessor();
  }
  bool tryLock() { return !held_.test_and_set(std::memory_order_acquire); }
  void unlock() { held_.clear(std::memory_order_release); }

private:
  std::atomic_flag held_;
};

// A block ends after kStepsPerBlock steps, or sooner when the next step might not fit: no
// step, however unlikely its bits, codes into more than 8 KiB.
constexpr size_t kBufferBytes = size_t{64} * 1024;
constexpr size_t kRoomForStep = size_t{8} * 1024;

#if defined(_WIN32)
constexpr Platform kPlatform = kPlatformWindows;
#elif defined(__linux__)
constexpr Platform kPlatform = kPlatformLinux;
#else
constexpr Platform kPlatform = kPlatformOther;
#endif

struct Recording {
  std::FILE* file = nullptr;
  char path[400];  // for the log's messages; a longer path is cut
  Model model;
  Words previous;        // the record as the last step left it
  uint32_t randomAfter;  // the generator's state when the last step ended
  Step step;
  Encoder encoder;
  uint32_t blockFirstStep = 0;
  uint32_t blockSteps = 0;
  uint32_t steps = 0;
  uint8_t buffer[kBufferBytes];
};

SpinLock lock;
Recording* current = nullptr;  // guarded by `lock`

// The record's words. The log counts its entries in the record from any thread (the worker
// starting, the loader's thread calls), under its own lock: the copy is taken under it too.
void copyRecord(void* into) {
  platform::lockLog();
  std::memcpy(into, &game, kRecordBytes);
  platform::unlockLog();
}

bool writeBlockHead(std::FILE* file, uint32_t firstStep, uint32_t steps, const uint8_t* payload, size_t size) {
  uint8_t head[kBlockHeadBytes];
  std::memcpy(head + kBlockMagicAt, kBlockMagic, sizeof kBlockMagic);
  storeU32(head + kBlockFirstStep, firstStep);
  storeU32(head + kBlockSteps, steps);
  storeU32(head + kBlockPayload, static_cast<uint32_t>(size));
  storeU32(head + kBlockCrc, crc32(payload, size));
  return std::fwrite(head, 1, sizeof head, file) == sizeof head &&
         (size == 0 || std::fwrite(payload, 1, size, file) == size);
}

// Writes the block of steps coded so far and begins the next.
bool writeBlock(Recording& r) {
  const size_t size = r.encoder.finish();
  const bool written = !r.encoder.overflowed() &&
                       writeBlockHead(r.file, r.blockFirstStep, r.blockSteps, r.buffer, size) &&
                       std::fflush(r.file) == 0;
  r.blockFirstStep = r.steps;
  r.blockSteps = 0;
  r.encoder.begin(r.buffer, sizeof r.buffer);
  return written;
}

// Closes the file and frees the recording; the caller holds the lock.
void release(Recording* r) {
  if (r->file) std::fclose(r->file);
  delete r;
  current = nullptr;
  active.store(false, std::memory_order_relaxed);
}

void failWriting(Recording* r) {
  logError(1, "pitchcraftRecordInputs cannot write ", r->path, "; the recording ends after ", r->steps, " steps");
  release(r);
}

// The last steps, the mark of the end, and the file closed.
void finish(Recording* r) {
  bool written = (r->blockSteps == 0 || writeBlock(*r)) && writeBlockHead(r->file, r->steps, 0, nullptr, 0);
  written = std::fclose(r->file) == 0 && written;
  r->file = nullptr;
  if (!written) return failWriting(r);
  logInfo(1, "pitchcraftRecordInputs: the recording ended after ", r->steps, " steps");
  release(r);
}

int32_t start(const char* path) {
  Recording* r = new (std::nothrow) Recording;
  if (!r) {
    logError(1, "pitchcraftRecordInputs has no memory for a recording");
    return kRecordOutOfMemory;
  }
  std::snprintf(r->path, sizeof r->path, "%s", path);
  r->file = std::fopen(path, "wb");
  if (!r->file) {
    logError(1, "pitchcraftRecordInputs cannot open ", path);
    delete r;
    return kRecordCannotOpen;
  }

  uint8_t header[kHeaderBytes] = {};
  std::memcpy(header + kHeaderMagic, kMagic, sizeof kMagic);
  storeU16(header + kHeaderVersion, kFormatVersion);
  storeU16(header + kHeaderSize, kHeaderBytes);
  storeU16(header + kHeaderLibraryMajor, kVersionMajor);
  storeU16(header + kHeaderLibraryMinor, kVersionMinor);
  header[kHeaderPlatform] = kPlatform;
  storeU32(header + kHeaderRecordSize, kRecordBytes);
  storeU32(header + kHeaderRandomState, randomState());
  storeU32(header + kHeaderMatchSeed, static_cast<uint32_t>(matchSeedSetting()));
  copyRecord(header + kHeaderRecord);
  storeU32(header + kHeaderCrc, crc32(header, kHeaderCrc));
  if (std::fwrite(header, 1, sizeof header, r->file) != sizeof header || std::fflush(r->file) != 0) {
    logError(1, "pitchcraftRecordInputs cannot write ", path);
    std::fclose(r->file);
    delete r;
    return kRecordCannotWrite;
  }

  resetModel(r->model);
  std::memcpy(r->previous, header + kHeaderRecord, kRecordBytes);
  r->randomAfter = randomState();
  r->encoder.begin(r->buffer, sizeof r->buffer);
  current = r;
  active.store(true, std::memory_order_relaxed);
  logInfo(1, "pitchcraftRecordInputs: recording into ", path);
  return kRecordDone;
}

}  // namespace

int32_t recordedStep(bool onWorker) noexcept {
  lock.lock();
  Recording* r = current;
  if (!r) {  // ended between the look at `active` and the lock
    lock.unlock();
    return game.gameUpdate();
  }
  Step& s = r->step;
  copyRecord(s.before);
  s.onWorker = onWorker;
  s.randomState = randomState();
  s.stateSet = s.randomState != r->randomAfter;
  const uint32_t seedings = matchSeedings().count;

  s.code = game.gameUpdate();

  const MatchSeeding seeding = matchSeedings();
  s.seeded = seeding.count != seedings;
  s.seed = seeding.seed;
  copyRecord(s.after);
  s.digest = recordDigest(s.after);
  s.targetDigest[0] = targetDigest(s.after, 0);
  s.targetDigest[1] = targetDigest(s.after, 1);
  codeStep(r->encoder, r->model, r->previous, s);
  std::memcpy(r->previous, s.after, kRecordBytes);
  r->randomAfter = randomState();
  ++r->steps;
  ++r->blockSteps;
  const int32_t code = s.code;
  if ((r->blockSteps == kStepsPerBlock || r->encoder.size() > kBufferBytes - kRoomForStep) && !writeBlock(*r)) {
    failWriting(r);
  }
  lock.unlock();
  return code;
}

int32_t record(const char* path) noexcept {
  lock.lock();
  if (current) finish(current);
  int32_t result = path && *path ? start(path) : kRecordDone;
  lock.unlock();
  return result;
}

void endForUnload() noexcept {
  if (!lock.tryLock()) return;
  if (current) finish(current);
  lock.unlock();
}

}  // namespace recording
