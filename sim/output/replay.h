// The replay: replay.jsonl, one JSON object per line: a header (pitch, options, names of states
// and roles), then one line per host frame. replay.html is the viewer page with the replay
// embedded, a single file that opens in any browser (written by replay_page.cpp).
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

#include "host/driver.h"
#include "sim/output/report.h"

namespace sim {

class ReplayWriter {
public:
  // Throws RunError when the file cannot be written.
  ReplayWriter(const std::filesystem::path& file, const Json& header);
  ~ReplayWriter();
  ReplayWriter(const ReplayWriter&) = delete;
  ReplayWriter& operator=(const ReplayWriter&) = delete;

  // A frame line: f frame, t clock (ms), s state, g score, b ball (x, y, height above the
  // ground), w holder (team, player) or null, k 1 on a frame whose kick was carried out, c the
  // person's player (control modes other than 0), p per team a flat list of x, y, heading,
  // targetX, targetY, role for each player.
  void frame(const pitchhost::FrameInfo& f, int playersPerTeam, float groundZ);
  // The last frame line written, without its line end.
  std::string_view lastLine() const;
  // Throws RunError when something could not be written.
  void close();

private:
  std::FILE* file_ = nullptr;
  std::filesystem::path path_;
  std::string line_;
};

// The header line's content.
Json replayHeader(const pitchhost::MatchSetup& setup, const Json& options);

// Writes the viewer page with the replay file embedded, compressed. Throws RunError.
void writeViewerPage(const std::filesystem::path& replayFile, const std::filesystem::path& page);

// The viewer page's template, with the marker that the replay replaces.
extern const char* const kViewerTemplate;
inline constexpr const char* kReplayMarker = "@@PITCHCRAFT_REPLAY@@";

}  // namespace sim
