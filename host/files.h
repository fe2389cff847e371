// The files that the host's output reads and writes (the library's log, replay.jsonl), opened by
// path in a way that every front end's build can: through file streams, which take a path as it
// is also on Windows, or through C stdio in the WebAssembly build, whose C++ library has no file
// streams (files_wasi.cpp).
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pitchhost {

// What the host's output could not read or write: the message names what and why.
class OutputError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A path as UTF-8 for messages (path::string() is the ANSI code page on Windows).
inline std::string utf8Text(const std::filesystem::path& p) {
  const std::u8string text = p.u8string();
  return std::string(text.begin(), text.end());
}

// The bytes of `file` as they are, or nothing when it cannot be read.
std::optional<std::string> readWholeFile(const std::filesystem::path& file);

// Removes `file`, if it can; nothing is said when it cannot.
void removeFile(const std::filesystem::path& file);

// A file read piece by piece, for files too large to hold at once.
class InputFile {
public:
  // Throws OutputError when `file` cannot be read.
  explicit InputFile(const std::filesystem::path& file);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Up to `size` bytes into `into`; 0 at the end. Throws OutputError when a read fails.
  size_t read(char* into, size_t size);

  struct Impl;

private:
  std::filesystem::path path_;
  std::unique_ptr<Impl> impl_;
};

// A file written from its start, its bytes as they are given.
class OutputFile {
public:
  // Creates or empties `file`. Throws OutputError when it cannot.
  explicit OutputFile(const std::filesystem::path& file);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void write(std::string_view bytes);
  // Throws OutputError when something could not be written. Writes nothing after it.
  void close();

  struct Impl;

private:
  std::filesystem::path path_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pitchhost
