// The diagnostic log of a match: numbered, levelled entries. The library's shared match writes
// them to the file "Pitchcraft.log" of the current directory, optionally echoed to standard
// output; another match hands them to its sink, if it has one (record/match.h). Either way the
// record counts them (logCounter).
//
// A message is given as its pieces, joined in order: texts, integers (decimal) and floats
// (at most six significant digits; see LogText::append). The pieces are formatted only when
// the entry passes its threshold, into a buffer on the stack: a filtered message costs one
// comparison and never allocates.
//
//   logInfo(game, 2, "Team", team.teamIdx, " P", i, " hasBall");
#pragma once

#include <atomic>
#include <concepts>
#include <cstddef>
#include <cstdint>

#include "record/match.h"

// The text of one entry. Longer texts are cut at the capacity, which no message comes near.
class LogText {
public:
  static constexpr size_t kCapacity = kLogTextCapacity;

  void append(const char* text);
  void append(std::integral auto value) { appendInteger(static_cast<long long>(value)); }
  void append(float value);
  void append(double) = delete;  // the record holds floats; say which one is meant
  void append(bool) = delete;    // no format is defined for it
  void endLine();                // appends a line feed, even to a text cut at the capacity

  const char* data() const { return buffer_; }
  size_t size() const { return length_; }

private:
  void appendInteger(long long value);
  void appendBytes(const char* bytes, size_t count);

  char buffer_[kCapacity + 1];
  size_t length_ = 0;
};

// Empties the log file and restarts the numbering. Called once for the shared match, when the
// library is loaded.
void logOpen(Game& game);
// The calling thread, as the log tells threads apart (MatchLog::steppingThread).
const void* logThread();
// Writes one numbered entry; the text is written exactly, every line feed as CR LF.
void logWrite(Game& game, const LogText& text);

namespace logdetail {
inline int32_t threshold(int32_t& field) {
  // The host may change the thresholds at any time, from any thread.
  return std::atomic_ref<int32_t>(field).load(std::memory_order_relaxed);
}
void emit(Game& game, const LogText& text);  // echo and write, under the log lock
// Whether the entries are written anywhere; if not, an entry that passes its threshold is only
// counted, not formatted.
inline bool kept(const Game& game) {
  const MatchLog& log = matchOf(game).log;
  return log.shared || log.sink;
}
void count(Game& game);
}  // namespace logdetail

template <typename... Parts>
void logInfo(Game& game, int level, const Parts&... parts) {
  if (level > logdetail::threshold(game.infoLevel)) return;
  if (!logdetail::kept(game)) return logdetail::count(game);
  LogText text;
  (text.append(parts), ...);
  logdetail::emit(game, text);
}

template <typename... Parts>
void logWarning(Game& game, int level, const Parts&... parts) {
  if (level > logdetail::threshold(game.warningLevel)) return;
  if (!logdetail::kept(game)) return logdetail::count(game);
  LogText text;
  text.append("WARNING ");
  (text.append(parts), ...);
  logdetail::emit(game, text);
}

template <typename... Parts>
void logError(Game& game, int level, const Parts&... parts) {
  if (level > logdetail::threshold(game.errorLevel)) return;
  if (!logdetail::kept(game)) return logdetail::count(game);
  LogText text;
  text.append("ERROR ");
  (text.append(parts), ...);
  logdetail::emit(game, text);
}

// A failed condition is reported as "ERROR Assertion failed:" + text; the caller goes on.
template <typename... Parts>
void logAssert(Game& game, bool condition, const Parts&... parts) {
  if (!condition) logError(game, 1, "Assertion failed:", parts...);
}
