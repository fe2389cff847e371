// The replay: replay.jsonl, one JSON object per line: a header (pitch, options, names of states
// and roles), then one line per host frame. viewer/replay.html opens it; replay_page.h writes
// the viewer page with a replay embedded.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "host/driver.h"
#include "host/files.h"
#include "host/report.h"
#include "src/record/names.h"

namespace pitchhost {

class ReplayWriter {
public:
  // Throws OutputError when the file cannot be written.
  ReplayWriter(const std::filesystem::path& file, const Json& header);
  ReplayWriter(const ReplayWriter&) = delete;
  ReplayWriter& operator=(const ReplayWriter&) = delete;

  // A frame line: f frame, t clock (ms), s state, g score, b ball (x, y, height above the
  // ground), w holder (team, player) or null, k 1 on a frame whose kick was carried out, c the
  // person's player (control modes other than 0), p per team a flat list of x, y, heading,
  // targetX, targetY, role for each player.
  void frame(const pitchhost::FrameInfo& f, int playersPerTeam, float groundZ);
  // The last frame line written, without its line end.
  std::string_view lastLine() const;
  // Throws OutputError when something could not be written.
  void close();

private:
  OutputFile file_;
  std::string line_;
};

// The header line's content.
Json replayHeader(const pitchhost::MatchSetup& setup, const Json& options);

// One list of the record's values (record/names.h) as the header names them: an object from
// each value, in decimal, to its name, in the list's order.
template <size_t N>
Json valueNames(const RecordValueName (&list)[N]) {
  Json names = Json::object();
  for (const RecordValueName& entry : list) names[std::to_string(entry.value)] = entry.name;
  return names;
}

}  // namespace pitchhost
