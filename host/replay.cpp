/*
 * Builds the replay's text: a header object through Json, then frame lines appended by hand to one
 * string that is reused from frame to frame. ReplayWriter's constructor writes the header, so it
 * precedes every frame; frame() then adds one line per call, and close() comes last.
 */
#include "host/replay.h"

#include <charconv>
#include <cmath>

#include "host/files.h"

namespace pitchhost {

namespace {

// JSON has no NaN or infinity, so those become null. The buffer holds the longest float at two
// decimals: sign, 39 digits, point and 2 digits make 43 characters.
void appendNumber(std::string& s, float v, int decimals) {
  if (!std::isfinite(v)) {
    s += "null";
    return;
  }
  char buf[48];
  auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  if (ec != std::errc()) {
    s += "null";
    return;
  }
  std::string_view text(buf, static_cast<size_t>(ptr - buf));
  // Rounding can leave a bare sign: -0.004 at two decimals gives "-0.00" and is written as 0.00.
  if (text == "-0" || text == "-0.0" || text == "-0.00") text.remove_prefix(1);  // no "-0.00"
  s += text;
}

void appendInt(std::string& s, int64_t v) { s += std::to_string(v); }

}  // namespace

Json replayHeader(const pitchhost::MatchSetup& setup, const Json& options) {
  const pitchhost::Pitch& p = setup.pitch;
  Json h;
  h["replay"] = "pitchcraft-sim";
  h["version"] = 1;
  h["pitch"] = {{"centerX", p.centerX},       {"centerY", p.centerY},     {"centerZ", p.centerZ},
                {"halfLength", p.halfLength}, {"halfWidth", p.halfWidth}, {"goalWidth", p.goalWidth},
                {"goalHeight", p.goalHeight}, {"goalDepth", p.goalDepth}};
  // writeViewerPage takes the player count from here and refuses a frame whose teams don't hold
  // six values for each, so frame() must be given the same count.
  h["playersPerTeam"] = setup.playersPerTeam;
  h["fps"] = setup.fps;
  h["options"] = options;
  h["states"] = valueNames(kMatchStateNames);
  h["roles"] = valueNames(kRoleNames);
  h["frameFields"] =
      "f frame, t ms, s state, g score, b ball x,y,height, w holder team,player, k kick, c person's player, "
      "p per team: x,y,heading,targetX,targetY,role per player";
  return h;
}

ReplayWriter::ReplayWriter(const std::filesystem::path& file, const Json& header) : file_(file) {
  // dump() without an indent stays on one line, which the line-by-line format relies on.
  file_.write(header.dump() + "\n");
}

void ReplayWriter::frame(const pitchhost::FrameInfo& f, int n, float groundZ) {
  std::string& s = line_;
  s.clear();
  s += "{\"f\":";
  appendInt(s, f.frame);
  s += ",\"t\":";
  appendInt(s, f.timer);
  s += ",\"s\":";
  appendInt(s, f.out.state);
  s += ",\"g\":[";
  appendInt(s, f.out.goals[0]);
  s += ',';
  appendInt(s, f.out.goals[1]);
  s += "],\"b\":[";
  const pitchhost::Ball& b = f.after.ball;
  appendNumber(s, b.x, 2);
  s += ',';
  appendNumber(s, b.y, 2);
  s += ',';
  appendNumber(s, b.z - groundZ, 2);
  s += "],\"w\":";
  int holderTeam = f.out.holderTeam(n);
  if (holderTeam >= 0) {
    s += '[';
    appendInt(s, holderTeam);
    s += ',';
    appendInt(s, f.out.playerIdxWithBall);
    s += ']';
  } else {
    s += "null";
  }
  // k and c are left out when they don't apply; the page's columns then take 0 for k and null for
  // c.
  if (f.kickCarriedOut) s += ",\"k\":1";
  if (f.out.controlMode != 0) {
    s += ",\"c\":";
    appendInt(s, f.out.controlledActor);
  }
  s += ",\"p\":[";
  for (int t = 0; t < 2; ++t) {
    if (t) s += ',';
    s += '[';
    for (int i = 0; i < n; ++i) {
      // The list is flat: player i starts at index 6 * i, so player 2's role is at 17.
      const pitchhost::PlayerBody& p = f.after.players[t][i];
      const auto& o = f.out.players[t][i];
      if (i) s += ',';
      appendNumber(s, p.x, 2);
      s += ',';
      appendNumber(s, p.y, 2);
      s += ',';
      appendNumber(s, p.heading, 0);
      s += ',';
      appendNumber(s, o.targetX, 2);
      s += ',';
      appendNumber(s, o.targetY, 2);
      s += ',';
      appendInt(s, o.role);
    }
    s += ']';
  }
  s += "]}\n";
  file_.write(s);
}

// The view points into line_, so the next frame() invalidates it; before the first frame it is
// empty.
std::string_view ReplayWriter::lastLine() const {
  std::string_view line = line_;
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  return line;
}

void ReplayWriter::close() { file_.close(); }

}  // namespace pitchhost
