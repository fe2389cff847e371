// replay.html: the viewer page (viewer/replay.html) with a replay file embedded, compressed: a
// single file that opens in any browser. Written by replay_page.cpp, with zlib.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace pitchhost {

// Writes the viewer page with the replay file embedded. A value that the page cannot hold
// exactly (more decimals than it keeps, or too large) is written as the nearest it can: the
// result is then a note that says so (else ""). Throws OutputError.
std::string writeViewerPage(const std::filesystem::path& replayFile, const std::filesystem::path& page);

// A page whose replay data passes this many bytes is more than browsers load (a string that
// long): its note says so.
inline constexpr uint64_t kLargestPageData = uint64_t{256} << 20;

// The viewer page's template, with the marker that the replay replaces.
extern const char* const kViewerTemplate;
inline constexpr const char* kReplayMarker = "@@PITCHCRAFT_REPLAY@@";

}  // namespace pitchhost
