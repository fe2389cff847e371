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

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "host/files.h"
#include "host/replay.h"

namespace pitchhost {

namespace {

// The lines of a file, one at a time: a long match's replay is larger than what a process should
// hold at once.
class LineReader {
public:
  explicit LineReader(const std::filesystem::path& file) : in_(file) {}

  bool next(std::string& line) {
    line.clear();
    for (;;) {
      if (at_ == size_) {
        size_ = in_.read(buffer_.data(), buffer_.size());
        at_ = 0;
        if (size_ == 0) return !line.empty();
      }
      const char* from = buffer_.data() + at_;
      const auto* end = static_cast<const char*>(std::memchr(from, '\n', size_ - at_));
      if (end) {
        line.append(from, static_cast<size_t>(end - from));
        at_ = static_cast<size_t>(end - buffer_.data()) + 1;
        return true;
      }
      line.append(from, size_ - at_);
      at_ = size_;
    }
  }

private:
  InputFile in_;
  std::vector<char> buffer_ = std::vector<char>(size_t{1} << 16);
  size_t at_ = 0, size_ = 0;
};

// The values that the page cannot hold exactly: each is written as the nearest one it can, and
// the page's note says how many there were and the first.
struct Inexact {
  int64_t count = 0;
  std::string first;  // "9.99e+16 in frame 12 (written as 4.5e+13)"
};

// One column's entries, written to a file of its own beside the page while the replay is read,
// so that memory stays the same however long the match.
class Column {
public:
  Column(double scale, Inexact& inexact, std::filesystem::path file)
      : scale_(scale), inexact_(&inexact), path_(std::move(file)), file_(path_) {}

  void add(const Json& value, int64_t frame) {
    if (frame > 0) text_ += ',';
    if (value.is_null()) {
      text_ += "null";
    } else {
      const double v = value.get<double>();
      // The page reads integers as doubles: 2^52 either way keeps a value and its difference to
      // the one before exact there.
      constexpr double kLargest = 4503599627370496.0;
      const double within = std::isnan(v * scale_) ? 0.0 : std::clamp(v * scale_, -kLargest, kLargest);
      const auto scaled = static_cast<int64_t>(std::llround(within));
      // The page divides by the scale: that must give back the very number of the line, or the
      // note names what it gives instead.
      if (static_cast<double>(scaled) / scale_ != v && inexact_->count++ == 0) {
        inexact_->first = value.dump() + " in frame " + std::to_string(frame) + " (written as " +
                          Json(static_cast<double>(scaled) / scale_).dump() + ")";
      }
      text_ += std::to_string(scaled - last_);
      last_ = scaled;
    }
    if (text_.size() >= kFlushAt) flush();
  }
  // The column's file, complete.
  const std::filesystem::path& close() {
    flush();
    file_.close();
    return path_;
  }
  ~Column() { removeFile(path_); }
  Column(const Column&) = delete;
  Column& operator=(const Column&) = delete;

private:
  static constexpr size_t kFlushAt = size_t{16} * 1024;
  void flush() {
    file_.write(text_);
    text_.clear();
  }

  double scale_;
  Inexact* inexact_;
  std::filesystem::path path_;
  OutputFile file_;
  int64_t last_ = 0;
  std::string text_;
};

constexpr double kPlayerScales[6] = {100.0, 100.0, 1.0, 100.0, 100.0, 1.0};

// The page's data as it is made: the columns' text, gzip-compressed, in base64, into the page.
class Packer {
public:
  explicit Packer(OutputFile& out) : out_(out) {
    // 15 + 16: a window of 32 KiB and the gzip wrapper, which DecompressionStream("gzip") reads.
    // The default level: the best one would make the page 4 % smaller in five times the time.
    if (deflateInit2(&z_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
      throw OutputError("zlib could not start compressing");
  }
  ~Packer() { deflateEnd(&z_); }
  Packer(const Packer&) = delete;
  Packer& operator=(const Packer&) = delete;

  void add(std::string_view text) { compress(text, Z_NO_FLUSH); }
  void addFile(const std::filesystem::path& file) {
    InputFile in(file);
    std::vector<char> chunk(size_t{1} << 16);
    for (size_t n; (n = in.read(chunk.data(), chunk.size())) > 0;) add(std::string_view(chunk.data(), n));
  }
  void finish() {
    compress({}, Z_FINISH);
    encode(nullptr, 0, true);
  }
  uint64_t written() const { return written_; }

private:
  void compress(std::string_view text, int flush) {
    z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z_.avail_in = static_cast<uInt>(text.size());
    for (;;) {
      uint8_t chunk[1 << 15];
      z_.next_out = chunk;
      z_.avail_out = sizeof chunk;
      const int result = deflate(&z_, flush);
      if (result == Z_STREAM_ERROR) throw OutputError("zlib could not compress the replay");
      encode(chunk, sizeof chunk - z_.avail_out, false);
      if (flush == Z_FINISH ? result == Z_STREAM_END : z_.avail_in == 0 && z_.avail_out != 0) break;
    }
  }

  // Base64 of the compressed bytes, three at a time; the last group padded.
  void encode(const uint8_t* bytes, size_t size, bool last) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((size + 3) / 3 * 4 + 4);
    for (size_t i = 0; i < size; ++i) {
      carry_[carried_++] = bytes[i];
      if (carried_ < 3) continue;
      const uint32_t v = uint32_t{carry_[0]} << 16 | uint32_t{carry_[1]} << 8 | carry_[2];
      text += {kDigits[v >> 18], kDigits[(v >> 12) & 63], kDigits[(v >> 6) & 63], kDigits[v & 63]};
      carried_ = 0;
    }
    if (last && carried_ > 0) {
      const uint32_t v = uint32_t{carry_[0]} << 16 | (carried_ > 1 ? uint32_t{carry_[1]} << 8 : 0);
      text += {kDigits[v >> 18], kDigits[(v >> 12) & 63], carried_ > 1 ? kDigits[(v >> 6) & 63] : '=', '='};
      carried_ = 0;
    }
    written_ += text.size();
    out_.write(text);
  }

  OutputFile& out_;
  z_stream z_{};
  uint8_t carry_[3] = {};
  int carried_ = 0;
  uint64_t written_ = 0;
};

}  // namespace

std::string writeViewerPage(const std::filesystem::path& replayFile, const std::filesystem::path& page) {
  const std::string_view text = kViewerTemplate;
  const size_t marker = text.find(kReplayMarker);
  if (marker == std::string::npos) throw OutputError("the viewer template has no place for the replay");
  LineReader lines(replayFile);
  std::string line, headerLine;
  Inexact inexact;
  const char* const names[] = {"f", "t", "s", "g0", "g1", "bx", "by", "bz", "w0", "w1", "k", "c"};
  std::vector<std::unique_ptr<Column>> columns, players;
  int64_t frames = 0;
  try {
    while (lines.next(line) && line.empty()) {
    }
    if (line.empty()) throw OutputError("the replay is empty");
    headerLine = line;
    const Json header = Json::parse(headerLine);
    const int n = header.at("playersPerTeam").get<int>();
    if (n < 1 || n > 11) throw OutputError("the replay's header has no valid playersPerTeam");
    auto columnFile = [&page](size_t i) {
      std::filesystem::path file = page;
      file += ".column-" + std::to_string(i);
      return file;
    };
    for (const char* name : names) {
      columns.push_back(std::make_unique<Column>(name[0] == 'b' ? 100.0 : 1.0, inexact, columnFile(columns.size())));
    }
    for (int i = 0; i < 2 * n * 6; ++i) {
      players.push_back(
          std::make_unique<Column>(kPlayerScales[i % 6], inexact, columnFile(columns.size() + players.size())));
    }
    while (lines.next(line)) {
      if (line.empty()) continue;
      const Json f = Json::parse(line);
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
      for (size_t i = 0; i < columns.size(); ++i) columns[i]->add(fields[i], frames);
      for (int t = 0; t < 2; ++t) {
        const Json& team = f.at("p").at(t);
        if (team.size() != size_t{6} * static_cast<size_t>(n))
          throw OutputError("a frame's team has the wrong number of values");
        for (int i = 0; i < 6 * n; ++i) {
          players[(static_cast<size_t>(t) * 6 * static_cast<size_t>(n)) + static_cast<size_t>(i)]->add(
              team[static_cast<size_t>(i)], frames);
        }
      }
      ++frames;
    }
  } catch (const Json::exception& e) {
    throw OutputError(utf8Text(replayFile) + " is not a replay of pitchcraft-sim: " + e.what());
  }

  OutputFile out(page);
  out.write(text.substr(0, marker));
  Packer pack(out);
  pack.add(R"({"format":"pitchcraft-replay-columns","version":1,"header":)");
  pack.add(headerLine);
  pack.add(",\"frames\":" + std::to_string(frames) + ",\"columns\":{");
  for (size_t i = 0; i < columns.size(); ++i) {
    pack.add(std::string("\"") + names[i] + "\":[");
    pack.addFile(columns[i]->close());
    pack.add("],");
  }
  pack.add("\"p\":[");
  const size_t perTeam = players.size() / 2;
  for (size_t t = 0; t < 2; ++t) {
    pack.add(t ? ",[" : "[");
    for (size_t i = 0; i < perTeam; ++i) {
      pack.add(i ? ",[" : "[");
      pack.addFile(players[t * perTeam + i]->close());
      pack.add("]");
    }
    pack.add("]");
  }
  pack.add("]}}");
  pack.finish();
  out.write(text.substr(marker + std::string_view(kReplayMarker).size()));
  out.close();

  std::string note;
  if (inexact.count > 0) {
    note = "the replay page shows " + std::to_string(inexact.count) + (inexact.count == 1 ? " value" : " values") +
           " that it cannot hold exactly as the nearest it can hold (replay.jsonl has them as they were); the first: " +
           inexact.first;
  }
  if (pack.written() > kLargestPageData) {
    if (!note.empty()) note += "; ";
    note += "the replay page holds " + std::to_string(pack.written() >> 20) +
            " MiB of replay, more than a browser loads (some " + std::to_string(kLargestPageData >> 20) +
            " MiB): replay.jsonl holds every frame";
  }
  return note;
}

}  // namespace pitchhost
