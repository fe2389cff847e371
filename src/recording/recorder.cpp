// The recording of a host's inputs (recorder.h; the format: file_layout.h, tail.h, model.h and
// docs/recording.md).
//
// The step's thread only copies the record before and after each step into a slot of the
// file's tail, which is mapped into memory, so that a process that dies in a step leaves that
// step in the file. A thread of the recorder's own codes the slots into blocks, checksums and
// writes them: the step takes no lock that the coder holds and never allocates. Where no such
// thread can run (WebAssembly), the step's thread codes a block whenever one is full. Either
// way a block holds the same steps, so the same match gives the same file.
//
// When the coder falls behind by a whole tail, the step waits for it: nothing is dropped. A
// write that fails ends the recording with one log entry; the match goes on, and the call
// that ends the recording reports the failure.
#include "recording/recorder.h"

#include <cstddef>
#include <cstdio>
#include <new>

#include "common/random.h"
#include "common/version.h"
#include "log/log.h"
#include "platform/platform.h"
#include "recording/checksum.h"
#include "recording/file_layout.h"
#include "recording/little_endian.h"
#include "recording/model.h"
#include "recording/range_coder.h"
#include "recording/record_words.h"
#include "recording/step.h"
#include "recording/tail.h"

namespace recording {

namespace {

// The match's lock between the steps and the calls that start and end a recording, which a
// host makes between steps: the step finds it free.
void lock(Match& match) {
  while (match.recording.lock.test_and_set(std::memory_order_acquire)) platform::yieldProcessor();
}
bool tryLock(Match& match) { return !match.recording.lock.test_and_set(std::memory_order_acquire); }
void unlock(Match& match) { match.recording.lock.clear(std::memory_order_release); }

// A block of kStepsPerBlock steps fits its buffer whatever the steps hold: no step, however
// unlikely its bits, codes into more than 8 KiB (some 500 residuals of at most 7 decisions of
// 12 bits and 31 raw bits), and the end of the stream adds 5 bytes. The block's head goes
// before its payload in the same buffer, so that a block is one file call.
constexpr size_t kRoomForStep = size_t{8} * 1024;
constexpr size_t kPayloadBytes = kStepsPerBlock * kRoomForStep + 8;
constexpr size_t kBufferBytes = kBlockHeadBytes + kPayloadBytes;
// The coder is woken when this many steps wait to be written: once a block.
constexpr uint32_t kWakeCoderAt = kStepsPerBlock;
constexpr size_t kMappedBytes = kHeaderBytes + kTailBytes;
constexpr int kSpinsForRoom = 2000;

Platform platformOfHeader() {
  switch (platform::thisSystem()) {
    case platform::System::Windows: return kPlatformWindows;
    case platform::System::Linux: return kPlatformLinux;
    case platform::System::WebAssembly: break;
  }
  return kPlatformOther;
}

}  // namespace

struct Recording {
  Match* match = nullptr;  // whose steps it records
  platform::File* file = nullptr;
  char path[400];             // for the log's messages; a longer path is cut
  uint8_t* mapped = nullptr;  // the file's header and tail
  TailSlot* slots = nullptr;
  uint32_t coder = 0;  // the coder's thread; 0: the step's thread codes
  platform::Wakeup* coderWakeup = nullptr;
  platform::Wakeup* roomWakeup = nullptr;

  // The step's side, under `lock`.
  uint32_t randomAfter = 0;  // the generator's state when the last step ended

  std::atomic<uint32_t> published{0};  // steps whose slots are complete
  std::atomic<uint32_t> written{0};    // steps in written blocks
  std::atomic<bool> waitingForRoom{false};
  std::atomic<bool> stopCoder{false};
  std::atomic<bool> coderBusy{false};
  std::atomic<bool> failed{false};  // a write failed: no more steps are recorded
  bool failureLogged = false;       // the host's side: the failure's entry is in the log

  // The coder's side: its thread's, or the step's where there is none, and the ender's once
  // the coder has stopped.
  Model model;
  Words previous;  // the record as the last coded step left it
  Step step;
  Encoder encoder;
  uint32_t coded = 0;  // steps coded: written, or in the block being coded
  uint32_t blockFirstStep = 0;
  uint32_t blockSteps = 0;
  uint64_t fileEnd = kMappedBytes;  // where the next block goes
  uint8_t buffer[kBufferBytes];
};

namespace {

// The record's words. The shared match's log counts its entries in the record from any thread
// (the worker starting, the loader's thread calls), under its own lock: the copy is taken under
// it too.
void copyRecord(Match& match, Words& into) {
  const bool shared = match.log.shared;
  if (shared) platform::lockLog();
  std::memcpy(into, &match.game, kRecordBytes);
  if (shared) platform::unlockLog();
}

// A step's copies of the record. Entries that other threads log while the step runs are none
// of the step's: its copy after leaves them out of the log's count, and the next step's copy
// before shows them, as a change between the steps, which a re-run writes as the host's.
void copyBeforeStep(Match& match, Words& into) {
  if (!match.log.shared) return copyRecord(match, into);
  platform::lockLog();
  std::memcpy(into, &match.game, kRecordBytes);
  match.log.steppingThread = logThread();
  match.log.entriesBesideStep = 0;
  platform::unlockLog();
}

void copyAfterStep(Match& match, Words& into) {
  if (!match.log.shared) return copyRecord(match, into);
  platform::lockLog();
  std::memcpy(into, &match.game, kRecordBytes);
  constexpr size_t kCounterWord = offsetof(Game, logCounter) / sizeof(uint32_t);
  into[kCounterWord] -= match.log.entriesBesideStep;
  match.log.steppingThread = nullptr;
  platform::unlockLog();
}

std::atomic<EndPointHook> endPointHook{nullptr};  // read on the coder's thread too

void endPoint(EndPoint point) {
  if (const EndPointHook hook = endPointHook.load(std::memory_order_relaxed)) hook(point);
}

// A store into the tail that a dying process must not see before the stores ahead of it.
void markSlot(uint32_t& word, uint32_t value) {
  endPoint(kSlotPhaseStoring);
  std::atomic_ref<uint32_t>(word).store(value, std::memory_order_release);
}

void keep(Recording& r, const void* from, size_t size) {
  platform::keepInFile(r.file, static_cast<size_t>(static_cast<const uint8_t*>(from) - r.mapped), size);
}

void beginBlock(Recording& r) {
  r.blockFirstStep = r.coded;
  r.blockSteps = 0;
  r.encoder.begin(r.buffer + kBlockHeadBytes, kPayloadBytes);
}

void storeBlockHead(uint8_t* head, uint32_t firstStep, uint32_t steps, const uint8_t* payload, size_t size) {
  std::memcpy(head + kBlockMagicAt, kBlockMagic, sizeof kBlockMagic);
  storeU32(head + kBlockFirstStep, firstStep);
  storeU32(head + kBlockSteps, steps);
  storeU32(head + kBlockPayload, static_cast<uint32_t>(size));
  storeU32(head + kBlockCrc, crc32(payload, size));
  storeU32(head + kBlockHeadCrc, crc32(head, kBlockHeadCrc));
}

// A write failed: no more steps are recorded. The coder's thread only marks it, so that its entry
// never lands in the middle of a recorded step (the log counts its entries in the record): the
// step's thread writes the entry before the next step, or the call that ends the recording does.
void markFailed(Recording& r) {
  r.failed.store(true, std::memory_order_release);
  endPoint(kWriteFailed);
  platform::wake(r.roomWakeup);
}

// The failure's one log entry, written on the host's side, between steps.
void logFailure(Recording& r) {
  r.match->recording.active.store(false, std::memory_order_relaxed);
  if (r.failureLogged) return;
  r.failureLogged = true;
  logError(r.match->game, 1, "pitchcraftRecordInputs cannot write ", r.path, " after step ",
           r.written.load(std::memory_order_acquire), "; the recording ends");
}

// Writes the block coded so far and begins the next.
bool writeBlock(Recording& r) {
  const size_t size = r.encoder.finish();
  if (r.encoder.overflowed()) return false;
  storeBlockHead(r.buffer, r.blockFirstStep, r.blockSteps, r.buffer + kBlockHeadBytes, size);
  if (!platform::writeFile(r.file, r.fileEnd, r.buffer, kBlockHeadBytes + size)) return false;
  r.fileEnd += kBlockHeadBytes + size;
  r.written.store(r.coded, std::memory_order_release);
  if (r.waitingForRoom.exchange(false)) platform::wake(r.roomWakeup);
  endPoint(kBlockWritten);
  beginBlock(r);
  return true;
}

void codeSlot(Recording& r, const TailSlot& slot) {
  stepOfSlot(slot, r.step);
  codeStep(r.encoder, r.model, r.previous, r.step);
  std::memcpy(r.previous, r.step.after, kRecordBytes);
}

// Codes the published steps that are not coded yet, writing every block that fills. False
// when a write failed.
bool codePublished(Recording& r) {
  const uint32_t upTo = r.published.load(std::memory_order_acquire);
  while (r.coded != upTo) {
    codeSlot(r, r.slots[r.coded % kTailSlots]);
    ++r.coded;
    ++r.blockSteps;
    if (r.blockSteps == kStepsPerBlock && !writeBlock(r)) {
      markFailed(r);
      return false;
    }
  }
  return true;
}

int32_t runCoder(void* context) {
  Recording& r = *static_cast<Recording*>(context);
  for (;;) {
    endPoint(kCoderSleeping);
    platform::waitForWake(r.coderWakeup, -1);
    if (r.stopCoder.load(std::memory_order_acquire)) return 0;  // the ender codes the rest
    if (r.failed.load(std::memory_order_acquire)) continue;
    r.coderBusy.store(true, std::memory_order_relaxed);
    codePublished(r);
    r.coderBusy.store(false, std::memory_order_release);
  }
}

// The step that reuses the slot of the step kTailSlots before it waits until that one is in a
// written block. False when the recording failed meanwhile.
bool waitForRoom(Recording& r, uint32_t step) {
  auto full = [&] { return step - r.written.load(std::memory_order_acquire) >= kTailSlots; };
  if (!full()) return true;
  platform::wake(r.coderWakeup);
  // A block takes the coder a fraction of a millisecond: a host that steps as fast as it can
  // waits for it here, where a sleep and a wake-up would take about as long again.
  for (int spin = 0; spin < kSpinsForRoom && full(); ++spin) platform::yieldProcessor();
  while (full()) {
    if (r.failed.load(std::memory_order_acquire)) return false;
    endPoint(kRoomFlagStoring);
    r.waitingForRoom.store(true);
    if (!full()) break;  // written meanwhile: the coder may not have seen the flag
    platform::wake(r.coderWakeup);
    endPoint(kRoomSleeping);
    if (!platform::waitForWake(r.roomWakeup, 10)) endPoint(kRoomTimedOut);
  }
  return true;
}

bool writeEndMark(Recording& r) {
  uint8_t head[kBlockHeadBytes];
  storeBlockHead(head, r.coded, 0, nullptr, 0);
  if (!platform::writeFile(r.file, r.fileEnd, head, sizeof head)) return false;
  r.fileEnd += sizeof head;
  return true;
}

// Empties the tail, each slot's phase first: a slot half emptied holds no step for a reader.
void clearTail(Recording& r) {
  for (uint32_t i = 0; i < kTailSlots; ++i) {
    TailSlot& slot = r.slots[i];
    markSlot(slot.phase, kSlotWritten);
    // The file's reader is another process after this one died: its stores all reach the page
    // cache, so only the compiler's order of them matters.
    std::atomic_signal_fence(std::memory_order_release);
    std::memset(&slot, 0, sizeof slot);
    if (i == kTailSlots / 2) endPoint(kEndTailHalfCleared);
  }
  platform::keepInFile(r.file, kHeaderBytes, kTailBytes);
}

void release(Recording* r) {
  if (r->file) platform::closeFile(r->file);
  if (r->coderWakeup) platform::destroyWakeup(r->coderWakeup);
  if (r->roomWakeup) platform::destroyWakeup(r->roomWakeup);
  delete r;
}

// Ends the recording: the coder stopped, the steps it left coded and written, the end mark,
// the tail emptied, the file closed. The caller holds the lock.
int32_t finish(Recording* r, bool insideLoader) {
  Match& match = *r->match;
  match.recording.current = nullptr;
  match.recording.active.store(false, std::memory_order_relaxed);
  bool coderLeftSteps = false;
  if (r->coder) {
    if (platform::processEnding()) {
      // The system has ended the coder wherever it was: in a block, its state is lost.
      coderLeftSteps = r->coderBusy.load(std::memory_order_acquire);
    } else {
      r->stopCoder.store(true, std::memory_order_release);
      platform::wake(r->coderWakeup);
      platform::closeThread(r->coder, insideLoader);
    }
  }
  if (coderLeftSteps) {
    logError(match.game, 1, "pitchcraftRecordInputs: the process ended while the recording of ", r->path,
             " was written; its steps after step ", r->written.load(), " are only in its tail");
    platform::closeFile(r->file);
    r->file = nullptr;
    release(r);
    return kRecordCannotWrite;
  }
  // In an order that leaves a whole file at every instant, for a process that dies meanwhile:
  // the last block (the tail still holds its steps), the tail emptied (every step is in the
  // blocks), then the end mark. The file reads as one that stops early, with every step, until
  // the end mark is in it.
  bool written =
      !r->failed.load(std::memory_order_acquire) && codePublished(*r) && (r->blockSteps == 0 || writeBlock(*r));
  if (written) {
    endPoint(kEndBlocksWritten);
    clearTail(*r);
    endPoint(kEndTailCleared);
    written = writeEndMark(*r);
  }
  if (!written) logFailure(*r);
  if (written) endPoint(kEndMarked);
  written = platform::closeFile(r->file) && written;
  r->file = nullptr;
  if (written) {
    logInfo(match.game, 1, "pitchcraftRecordInputs: the recording ended after ", r->coded, " steps");
  } else {
    const uint32_t inBlocks = r->written.load();
    logError(match.game, 1, "pitchcraftRecordInputs: the recording into ", r->path, " is incomplete: its blocks hold ",
             inBlocks, " steps and its tail the ", r->published.load() - inBlocks,
             " after them; later steps were not recorded");
  }
  release(r);
  return written ? kRecordDone : kRecordCannotWrite;
}

// The header and the empty tail, written before the tail is mapped.
bool writeStart(Recording& r) {
  uint8_t* header = r.buffer;
  std::memset(header, 0, kBufferBytes);
  std::memcpy(header + kHeaderMagic, kMagic, sizeof kMagic);
  storeU16(header + kHeaderVersion, kFormatVersion);
  storeU16(header + kHeaderSize, kHeaderBytes);
  storeU16(header + kHeaderLibraryMajor, kVersionMajor);
  storeU16(header + kHeaderLibraryMinor, kVersionMinor);
  header[kHeaderPlatform] = platformOfHeader();
  storeU32(header + kHeaderRecordSize, kRecordBytes);
  const Game& game = r.match->game;
  storeU32(header + kHeaderRandomState, randomState(game));
  storeU32(header + kHeaderMatchSeed, static_cast<uint32_t>(matchSeedSetting(game)));
  copyRecord(*r.match, r.previous);
  std::memcpy(header + kHeaderRecord, r.previous, kRecordBytes);
  storeU32(header + kHeaderTailSlots, kTailSlots);
  storeU32(header + kHeaderSlotBytes, sizeof(TailSlot));
  storeU32(header + kHeaderCrc, crc32(header, kHeaderCrc));
  if (!platform::writeFile(r.file, 0, header, kHeaderBytes)) return false;
  std::memset(header, 0, kHeaderBytes);
  for (size_t at = kHeaderBytes; at < kMappedBytes; at += kBufferBytes) {
    const size_t size = kMappedBytes - at < kBufferBytes ? kMappedBytes - at : kBufferBytes;
    if (!platform::writeFile(r.file, at, r.buffer, size)) return false;
  }
  return true;
}

int32_t start(Match& match, const char* path) {
  Game& game = match.game;
  Recording* r = new (std::nothrow) Recording;
  if (!r) {
    logError(game, 1, "pitchcraftRecordInputs has no memory for a recording");
    return kRecordOutOfMemory;
  }
  r->match = &match;
  std::snprintf(r->path, sizeof r->path, "%s", path);
  bool inUse = false;
  r->file = platform::createFile(path, inUse);
  if (!r->file) {
    if (inUse) {
      logError(game, 1, "pitchcraftRecordInputs cannot open ", path, ": another recording is writing it");
    } else {
      logError(game, 1, "pitchcraftRecordInputs cannot open ", path);
    }
    release(r);
    return kRecordCannotOpen;
  }
  if (!writeStart(*r)) {
    logError(game, 1, "pitchcraftRecordInputs cannot write ", path);
    release(r);
    return kRecordCannotWrite;
  }
  r->mapped = static_cast<uint8_t*>(platform::keepFileStartInMemory(r->file, kMappedBytes));
  if (!r->mapped) {
    logError(game, 1, "pitchcraftRecordInputs cannot map the start of ", path, " into memory");
    release(r);
    return kRecordCannotWrite;
  }
  r->coderWakeup = platform::createWakeup();
  r->roomWakeup = platform::createWakeup();
  if (!r->coderWakeup || !r->roomWakeup) {
    logError(game, 1, "pitchcraftRecordInputs has no memory for a recording");
    release(r);
    return kRecordOutOfMemory;
  }
  r->slots = reinterpret_cast<TailSlot*>(r->mapped + kHeaderBytes);
  resetModel(r->model);
  r->randomAfter = randomState(game);
  beginBlock(*r);
  r->coder = platform::createHeldThread(platform::ThreadKind::Helper, runCoder, r).handle;
  if (r->coder) platform::releaseThread(r->coder);
  match.recording.current = r;
  match.recording.active.store(true, std::memory_order_relaxed);
  logInfo(game, 1, "pitchcraftRecordInputs: recording into ", path);
  return kRecordDone;
}

}  // namespace

int32_t recordedStep(Match& match, bool onWorker) noexcept {
  Game& game = match.game;
  lock(match);
  Recording* r = match.recording.current;
  const uint32_t n = r ? r->published.load(std::memory_order_relaxed) : 0;
  if (!r || r->failed.load(std::memory_order_acquire) || !waitForRoom(*r, n)) {  // since the look at `active`
    if (r) logFailure(*r);
    unlock(match);
    return game.gameUpdate();
  }
  TailSlot& slot = r->slots[n % kTailSlots];
  // The phase first and last: while it says the slot is being written, a reader of a dead
  // process's file takes nothing from it, and a slot whose phase says more passes its checks.
  markSlot(slot.phase, kSlotWritten);
  std::atomic_signal_fence(std::memory_order_release);  // as in clearTail
  slot.step = n + 1;
  copyBeforeStep(match, slot.before);
  slot.randomState = randomState(game);
  slot.flags = (onWorker ? kSlotOnWorker : 0) | (slot.randomState != r->randomAfter ? kSlotStateSet : 0);
  slot.beginCheck = beginCheckOf(slot);
  markSlot(slot.phase, kSlotBegun);
  keep(*r, &slot, offsetof(TailSlot, after));
  const uint32_t seedings = matchSeedings(game).count;

  const int32_t code = game.gameUpdate();

  copyAfterStep(match, slot.after);
  const MatchSeeding seeding = matchSeedings(game);
  slot.seeded = seeding.count != seedings ? 1 : 0;
  slot.seed = seeding.seed;
  slot.code = static_cast<uint32_t>(code);
  slot.endCheck = endCheckOf(slot);
  markSlot(slot.phase, kSlotEnded);
  keep(*r, &slot, sizeof slot);
  r->randomAfter = randomState(game);
  r->published.store(n + 1, std::memory_order_release);
  if (r->coder) {
    if (n + 1 - r->written.load(std::memory_order_relaxed) == kWakeCoderAt) platform::wake(r->coderWakeup);
  } else if (n + 1 - r->coded >= kStepsPerBlock && !codePublished(*r)) {
    logFailure(*r);
  }
  unlock(match);
  return code;
}

int32_t record(Match& match, const char* path) noexcept {
  lock(match);
  const int32_t ended = match.recording.current ? finish(match.recording.current, false) : kRecordDone;
  const int32_t result = path && *path ? start(match, path) : ended;
  unlock(match);
  return result;
}

void setEndPointHookForTests(EndPointHook hook) noexcept { endPointHook.store(hook, std::memory_order_relaxed); }

void endForUnload(Match& match) noexcept {
  if (!tryLock(match)) return;
  if (match.recording.current) finish(match.recording.current, true);
  unlock(match);
}

}  // namespace recording
