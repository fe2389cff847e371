#include "log/log.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace {

constexpr const char* kLogFileName = "Pitchcraft.log";

// Writes one entry: the shared match's into the file, its caller holding the log lock; another
// match's to its sink.
void writeEntry(Game& game, const LogText& text) {
  game.logCounter = static_cast<int32_t>(static_cast<uint32_t>(game.logCounter) + 1u);
  MatchLog& log = matchOf(game).log;
  if (log.steppingThread && logThread() != log.steppingThread) {
    ++log.entriesBesideStep;
  }
  if (text.size() == log.lastLength && std::memcmp(text.data(), log.lastText, log.lastLength) == 0) return;
  std::memcpy(log.lastText, text.data(), text.size());
  log.lastLength = text.size();

  // "<number>: <text>" and a line end, one byte per character, every line feed as CR LF.
  char line[16 + 2 * (LogText::kCapacity + 1) + 2];
  size_t n = static_cast<size_t>(std::to_chars(line, line + 16, game.logCounter).ptr - line);
  line[n++] = ':';
  line[n++] = ' ';
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.data()[i] == '\n') line[n++] = '\r';
    line[n++] = text.data()[i];
  }
  line[n++] = '\r';
  line[n++] = '\n';

  if (!log.shared) {
    if (log.sink) log.sink(log.sinkContext, line, n);
    return;
  }
  std::FILE* file = std::fopen(kLogFileName, "ab");
  if (!file) return;  // the entry is lost; logging never fails its caller
  std::fwrite(line, 1, n, file);
  std::fflush(file);
  platform::yieldProcessor();
  std::fclose(file);
}

}  // namespace

const void* logThread() {
  thread_local const char mark = 0;  // its address is the thread's while the thread lives
  return &mark;
}

void LogText::appendBytes(const char* bytes, size_t count) {
  size_t room = kCapacity - length_;
  if (count > room) count = room;
  std::memcpy(buffer_ + length_, bytes, count);
  length_ += count;
}

void LogText::append(const char* text) { appendBytes(text, std::strlen(text)); }

void LogText::appendInteger(long long value) {
  char digits[24];
  auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  appendBytes(digits, static_cast<size_t>(end - digits));
}

// Six significant digits, trailing zeros and point dropped; exponent form below 1e-4 and
// from 1e6 on, with a sign and at least three exponent digits (1e+006, 1.5e-005). Formatted
// by the C++ library's own exact conversion, so every platform writes the same text.
void LogText::append(float value) {
  char digits[32];
  auto end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 6).ptr;
  size_t length = static_cast<size_t>(end - digits);
  const char* e = static_cast<const char*>(std::memchr(digits, 'e', length));
  if (!e) return appendBytes(digits, length);
  size_t mantissaAndSign = static_cast<size_t>(e - digits) + 2;  // up to and including the sign
  size_t exponentDigits = length - mantissaAndSign;
  appendBytes(digits, mantissaAndSign);
  for (; exponentDigits < 3; ++exponentDigits) appendBytes("0", 1);
  appendBytes(digits + mantissaAndSign, length - mantissaAndSign);
}

void LogText::endLine() { buffer_[length_++] = '\n'; }

void logOpen(Game& game) {
  platform::lockLog();
  if (std::FILE* file = std::fopen(kLogFileName, "wb")) std::fclose(file);
  game.logCounter = 0;
  platform::unlockLog();
}

void logWrite(Game& game, const LogText& text) {
  const bool shared = matchOf(game).log.shared;
  if (shared) platform::lockLog();
  writeEntry(game, text);
  if (shared) platform::unlockLog();
}

namespace logdetail {

void emit(Game& game, const LogText& text) {
  LogText entry = text;
  entry.endLine();
  if (!matchOf(game).log.shared) return writeEntry(game, entry);
  platform::lockLog();
  if (std::atomic_ref<uint8_t>(game.logToConsole).load(std::memory_order_relaxed) != 0) {
    platform::writeConsole(entry.data(), entry.size(), platform::Orientation::Wide);
  }
  writeEntry(game, entry);
  platform::unlockLog();
}

void count(Game& game) { game.logCounter = static_cast<int32_t>(static_cast<uint32_t>(game.logCounter) + 1u); }

}  // namespace logdetail
