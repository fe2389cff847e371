// replay.html: the viewer page (viewer/replay.html) with a replay file embedded, compressed: a
// single file that opens in any browser. Written by replay_page.cpp, with zlib.
#pragma once

#include <filesystem>

namespace pitchhost {

// Writes the viewer page with the replay file embedded. Throws OutputError.
void writeViewerPage(const std::filesystem::path& replayFile, const std::filesystem::path& page);

// The viewer page's template, with the marker that the replay replaces.
extern const char* const kViewerTemplate;
inline constexpr const char* kReplayMarker = "@@PITCHCRAFT_REPLAY@@";

}  // namespace pitchhost
