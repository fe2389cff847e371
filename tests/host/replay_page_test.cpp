// replay.html's embedded replay: by columns of integer steps, gzip-compressed, in base64. The
// browser test checks that the page rebuilds every frame of a whole match; these check the
// columns' values for the fields' kinds (scaled, null, absent) and the replays it refuses.
#include <zlib.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/files.h"
#include "host/output_support.h"
#include "host/replay_page.h"

namespace hosttest {

// Finds the script element by its exact opening tag, takes the text up to the next '<' (which no
// base64 digit can be), decodes it and inflates it. A page without the element, or data that does
// not inflate to its end, gives a null Json, so callers assert is_object() first.
Json embeddedReplay(const std::string& page) {
  const std::string open = "<script id=\"replay-data\" type=\"application/octet-stream\">";
  const size_t from = page.find(open);
  if (from == std::string::npos) return Json();
  const size_t begin = from + open.size();
  const std::string text = page.substr(begin, page.find('<', begin) - begin);
  std::string bytes;
  uint32_t bits = 0;
  int count = 0;
  for (char ch : text) {
    const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // strchr also matches the terminating zero of `digits`, so a zero character must be kept out
    // or it would count as digit 64.
    const char* at = ch ? std::strchr(digits, ch) : nullptr;
    if (!at) continue;  // padding
    bits = bits << 6 | static_cast<uint32_t>(at - digits);
    // `count` is the number of bits not yet written out. Over four digits it goes 6, 12 to 4, 10
    // to 2, 8 to 0, which makes three bytes; older bits left in `bits` are masked off by 0xff.
    if ((count += 6) >= 8) bytes += static_cast<char>(bits >> (count -= 8) & 0xff);
  }
  z_stream z{};
  // 15 is the largest window and the added 16 makes zlib accept only a gzip wrapper, so a bare
  // zlib stream fails here.
  inflateInit2(&z, 15 + 16);
  // inflate is called just once, so the whole output must fit: a replay that expands beyond this
  // size does not reach Z_STREAM_END and comes back as null.
  std::string out(64 * bytes.size() + 1024, '\0');
  z.next_in = reinterpret_cast<Bytef*>(bytes.data());
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int result = inflate(&z, Z_FINISH);
  out.resize(z.total_out);
  inflateEnd(&z);
  return result == Z_STREAM_END ? Json::parse(out) : Json();
}

namespace {

// With playersPerTeam 1, a frame's "p" needs two rows, one for each team, of six values each.
const std::string kHeader = R"({"replay":"pitchcraft-sim","version":1,"playersPerTeam":1,"pitch":{"centerX":0}})";

class ReplayPageTest : public ::testing::Test {
protected:
  void TearDown() override {
    fs::remove(replay_);
    fs::remove(page_);
  }
  // Writes `lines` as the replay and the page of it; returns the page's columns.
  Json pageOf(const std::vector<std::string>& lines, std::string* note = nullptr) {
    // The stream is a temporary, closed at the end of this statement, so the replay is complete on
    // disk before writeViewerPage reads it. No lines give an empty file.
    std::ofstream(replay_, std::ios::binary) << [&] {
      std::string text;
      for (const std::string& l : lines) text += l + "\n";
      return text;
    }();
    // A refused replay throws OutputError here, so neither the note nor the page is read.
    const std::string said = pitchhost::writeViewerPage(replay_, page_);
    if (note) *note = said;
    return embeddedReplay(readFile(page_));
  }

private:
  const fs::path replay_ = scratchPath("replay.jsonl");
  const fs::path page_ = scratchPath("replay.html");
};

TEST_F(ReplayPageTest, EachFieldIsAColumnOfStepsScaledToWholeNumbers) {
  // The first entry of a column is the value itself and later ones are differences, in hundredths
  // for positions: x of 3.5, 3.25, 3.00 becomes 350, -25, -25.
  Json c = pageOf(
      {kHeader,
       R"({"f":0,"t":0,"s":1,"g":[0,0],"b":[1.25,-2.00,0.00],"w":null,"p":[[3.5,-4.25,90,3.5,-4.25,1],[0,0,0,0,0,1]]})",
       R"({"f":1,"t":33,"s":3,"g":[0,1],"b":[null,-1.99,0.50],"w":[1,0],"k":1,"c":0,"p":[[3.25,-4.00,359,null,2.00,5],[0,0,0,0,0,1]]})",
       R"({"f":2,"t":67,"s":3,"g":[0,1],"b":[1.00,-1.99,0.50],"w":null,"c":0,"p":[[3.00,-4.00,0,1.00,2.00,5],[0,0,0,0,0,1]]})"});
  ASSERT_TRUE(c.is_object());
  EXPECT_EQ(c["format"], "pitchcraft-replay-columns");
  EXPECT_EQ(c["version"], 1);
  EXPECT_EQ(c["header"], Json::parse(kHeader));
  EXPECT_EQ(c["frames"], 3);
  const Json& col = c["columns"];
  EXPECT_EQ(col["t"], Json::parse("[0,33,34]"));
  EXPECT_EQ(col["g1"], Json::parse("[0,1,0]"));
  EXPECT_EQ(col["bx"], Json::parse("[125,null,-25]")) << "a null keeps the last value to step from";
  EXPECT_EQ(col["by"], Json::parse("[-200,1,0]"));
  EXPECT_EQ(col["w0"], Json::parse("[null,1,null]"));
  EXPECT_EQ(col["k"], Json::parse("[0,1,-1]")) << "an absent kick is 0";
  EXPECT_EQ(col["c"], Json::parse("[null,0,0]")) << "an absent person's player is null";
  const Json& team0 = col["p"][0];
  ASSERT_EQ(team0.size(), 6u);
  EXPECT_EQ(team0[0], Json::parse("[350,-25,-25]"));
  EXPECT_EQ(team0[2], Json::parse("[90,269,-359]")) << "headings are whole degrees";
  EXPECT_EQ(team0[3], Json::parse("[350,null,-250]"));
  EXPECT_EQ(team0[5], Json::parse("[1,4,0]"));
}

// A value that the page cannot hold exactly is written as the nearest it can, with a note: a
// good re-run is never failed by its replay.
TEST_F(ReplayPageTest, AValueThePageCannotHoldIsItsNearestWithANote) {
  std::string note;
  Json c =
      pageOf({kHeader, R"({"f":0,"t":0,"s":1,"g":[0,0],"b":[0.125,0,1e17],"w":null,"p":[[0,0,0,0,0,1],[0,0,0,0,0,1]]})",
              R"({"f":1,"t":33,"s":1,"g":[0,0],"b":[1,0,-1e17],"w":null,"p":[[0,0,0,0,0,1],[0,0,0,0,0,1]]})",
              R"({"f":2,"t":67,"s":1,"g":[0,0],"b":[1,0,2.5],"w":null,"p":[[0,0,0,0,0,1],[0,0,0,0,0,1]]})"},
             &note);
  ASSERT_TRUE(c.is_object());
  const Json& col = c["columns"];
  // The step is taken from the rounded value: 0.125 is stored as 13, so 1 (100) is a step of 87,
  // and the error does not carry on into later frames.
  EXPECT_EQ(col["bx"], Json::parse("[13,87,0]")) << "0.125 as 0.13";
  // 2^52, the largest whole number whose differences the page keeps exact.
  EXPECT_EQ(col["bz"], Json::parse("[4503599627370496,-9007199254740992,4503599627370746]"));
  EXPECT_EQ(note,
            "the replay page shows 3 values that it cannot hold exactly as the nearest it can hold (replay.jsonl has "
            "them as they were); the first: 0.125 in frame 0 (written as 0.13)");
  // 0.25 is exactly 25 hundredths. The same `note` is passed again to show that the earlier text
  // is replaced by an empty one.
  pageOf({kHeader, R"({"f":0,"t":0,"s":1,"g":[0,0],"b":[0.25,0,0],"w":null,"p":[[0,0,0,0,0,1],[0,0,0,0,0,1]]})"},
         &note);
  EXPECT_EQ(note, "") << "a page that holds every value says nothing";
}

TEST_F(ReplayPageTest, AReplayItCannotHoldIsAnErrorThatSaysWhy) {
  // A valid frame, so that the cases using it can be refused only for their header.
  const std::string frame = R"({"f":0,"t":0,"s":1,"g":[0,0],"b":[0,0,0],"w":null,"p":[[0,0,0,0,0,1],[0,0,0,0,0,1]]})";
  struct Case {
    std::vector<std::string> lines;
    std::string message;
  };
  const Case cases[] = {
      {{}, "the replay is empty"},
      {{"not json"}, "is not a replay of pitchcraft-sim"},
      {{R"({"replay":"pitchcraft-sim"})", frame}, "is not a replay of pitchcraft-sim"},
      {{R"({"playersPerTeam":12})", frame}, "no valid playersPerTeam"},
      {{kHeader, R"({"f":0})"}, "is not a replay of pitchcraft-sim"},
      {{kHeader, R"({"f":0,"t":0,"s":1,"g":[0,0],"b":[0,0,0],"w":null,"p":[[0,0,0,0,0],[0,0,0,0,0,1]]})"},
       "the wrong number of values"},
  };
  for (const Case& c : cases) {
    try {
      pageOf(c.lines);
      // Reached only if pageOf did not throw. It does not end the test, so the remaining cases
      // still run.
      ADD_FAILURE() << "accepted: " << (c.lines.empty() ? "" : c.lines[0]);
    } catch (const pitchhost::OutputError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace hosttest
