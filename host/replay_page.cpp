// replay.html: the viewer page with a replay embedded, small enough to mail. The page gets the
// replay by columns (each field of every frame as one list of integer steps from the frame
// before, which compresses far better than the lines), gzip-compressed and written in base64;
// the page unpacks it with the browser's DecompressionStream and rebuilds the very frames of
// replay.jsonl. replay.jsonl itself is left as it is.
//
// The columns, {"format": "pitchcraft-replay-columns", "version": 1, "header": the header line,
// "frames": N, "columns": {...}}: f, t, s, g0, g1, bx, by, bz, w0, w1, k, c, and p, per team a
// list of 6 columns per player (x, y, heading, targetX, targetY, role). A value is the column's
// scale (100 for the numbers written with two decimals, else 1) times the field, and each entry
// is its difference to the last value of the column, or null for a null or absent field.
#include "host/replay_page.h"

#include <zlib.h>

#include <cmath>
#include <string_view>
#include <vector>

#include "host/files.h"
#include "host/replay.h"

namespace pitchhost {

namespace {

std::string readFile(const std::filesystem::path& file) {
  std::optional<std::string> content = readWholeFile(file);
  if (!content) throw OutputError("cannot read " + utf8Text(file));
  return std::move(*content);
}

class Column {
public:
  explicit Column(double scale) : scale_(scale) {}

  void add(const Json& value) {
    if (!text_.empty()) text_ += ',';
    if (value.is_null()) {
      text_ += "null";
      return;
    }
    const double v = value.get<double>();
    const auto scaled = static_cast<int64_t>(std::llround(v * scale_));
    // The page divides by the scale: that must give back the very number of the line.
    if (static_cast<double>(scaled) / scale_ != v)
      throw OutputError("a value the page cannot hold exactly: " + value.dump());
    text_ += std::to_string(scaled - last_);
    last_ = scaled;
  }
  void appendTo(std::string& out) const {
    out += '[';
    out += text_;
    out += ']';
  }

private:
  double scale_;
  int64_t last_ = 0;
  std::string text_;
};

constexpr double kPlayerScales[6] = {100.0, 100.0, 1.0, 100.0, 100.0, 1.0};

std::string columnsOf(std::string_view jsonl) {
  std::vector<std::string_view> lines;
  for (size_t from = 0; from < jsonl.size();) {
    size_t end = jsonl.find('\n', from);
    if (end == std::string_view::npos) end = jsonl.size();
    if (end > from) lines.push_back(jsonl.substr(from, end - from));
    from = end + 1;
  }
  if (lines.empty()) throw OutputError("the replay is empty");
  const Json header = Json::parse(lines[0]);
  const int n = header.at("playersPerTeam").get<int>();
  if (n < 1 || n > 11) throw OutputError("the replay's header has no valid playersPerTeam");

  const char* const names[] = {"f", "t", "s", "g0", "g1", "bx", "by", "bz", "w0", "w1", "k", "c"};
  std::vector<Column> columns;
  columns.reserve(std::size(names));
  for (const char* name : names) columns.emplace_back(name[0] == 'b' ? 100.0 : 1.0);
  std::vector<Column> players;
  players.reserve(static_cast<size_t>(2 * 6) * static_cast<size_t>(n));
  for (int i = 0; i < 2 * n * 6; ++i) players.emplace_back(kPlayerScales[i % 6]);

  for (size_t l = 1; l < lines.size(); ++l) {
    const Json f = Json::parse(lines[l]);
    const Json& ball = f.at("b");
    const Json& holder = f.at("w");
    const Json fields[] = {f.at("f"),
                           f.at("t"),
                           f.at("s"),
                           f.at("g").at(0),
                           f.at("g").at(1),
                           ball.at(0),
                           ball.at(1),
                           ball.at(2),
                           holder.is_null() ? Json() : holder.at(0),
                           holder.is_null() ? Json() : holder.at(1),
                           f.value("k", 0),
                           f.contains("c") ? f["c"] : Json()};
    for (size_t i = 0; i < columns.size(); ++i) columns[i].add(fields[i]);
    for (int t = 0; t < 2; ++t) {
      const Json& team = f.at("p").at(t);
      if (team.size() != 6 * static_cast<size_t>(n)) throw OutputError("a frame's team has the wrong number of values");
      for (int i = 0; i < 6 * n; ++i)
        players[(static_cast<size_t>(t) * 6 * static_cast<size_t>(n)) + static_cast<size_t>(i)].add(
            team[static_cast<size_t>(i)]);
    }
  }

  std::string out = R"({"format":"pitchcraft-replay-columns","version":1,"header":)";
  out += lines[0];
  out += ",\"frames\":" + std::to_string(lines.size() - 1) + ",\"columns\":{";
  for (size_t i = 0; i < columns.size(); ++i) {
    out += '"';
    out += names[i];
    out += "\":";
    columns[i].appendTo(out);
    out += ',';
  }
  out += "\"p\":[";
  for (int t = 0; t < 2; ++t) {
    out += t ? ",[" : "[";
    for (int i = 0; i < 6 * n; ++i) {
      if (i) out += ',';
      players[(static_cast<size_t>(t) * 6 * static_cast<size_t>(n)) + static_cast<size_t>(i)].appendTo(out);
    }
    out += ']';
  }
  out += "]}}";
  return out;
}

std::string gzip(std::string_view data) {
  z_stream z{};
  // 15 + 16: a window of 32 KiB and the gzip wrapper, which DecompressionStream("gzip") reads.
  // The default level: the best one would make the page 4 % smaller in five times the time.
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw OutputError("zlib could not start compressing");
  std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  if (result != Z_STREAM_END) throw OutputError("zlib could not compress the replay");
  return out;
}

std::string base64(std::string_view bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t left = bytes.size() - i;
    uint32_t v = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
    if (left > 1) v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    if (left > 2) v |= static_cast<unsigned char>(bytes[i + 2]);
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += left > 1 ? kDigits[(v >> 6) & 63] : '=';
    out += left > 2 ? kDigits[v & 63] : '=';
  }
  return out;
}

}  // namespace

void writeViewerPage(const std::filesystem::path& replayFile, const std::filesystem::path& page) {
  std::string columns;
  try {
    columns = columnsOf(readFile(replayFile));
  } catch (const Json::exception& e) {
    throw OutputError(utf8Text(replayFile) + " is not a replay of pitchcraft-sim: " + e.what());
  }
  const std::string data = base64(gzip(columns));
  const std::string_view text = kViewerTemplate;
  const size_t marker = text.find(kReplayMarker);
  if (marker == std::string::npos) throw OutputError("the viewer template has no place for the replay");
  OutputFile out(page);
  out.write(text.substr(0, marker));
  out.write(data);
  out.write(text.substr(marker + std::string_view(kReplayMarker).size()));
  out.close();
}

}  // namespace pitchhost
