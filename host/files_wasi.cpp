// files.h through C stdio, for the WebAssembly build: its C++ library has no file streams, and
// its paths are the in-memory file system's, bytes as they are.
#include <cstdio>

#include "host/files.h"

namespace pitchhost {

std::optional<std::string> readWholeFile(const std::filesystem::path& file) {
  std::FILE* in = std::fopen(file.c_str(), "rb");
  if (!in) return std::nullopt;
  std::string content;
  char chunk[4096];
  // The chunk is appended with its length, so zero bytes in the file are kept.
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;) content.append(chunk, n);
  std::fclose(in);
  return content;
}

void removeFile(const std::filesystem::path& file) { std::remove(file.c_str()); }

struct InputFile::Impl {
  std::FILE* file = nullptr;
};

InputFile::InputFile(const std::filesystem::path& file) : path_(file), impl_(std::make_unique<Impl>()) {
  impl_->file = std::fopen(file.c_str(), "rb");
  if (!impl_->file) throw OutputError("cannot read " + utf8Text(file));
}

InputFile::~InputFile() {
  if (impl_->file) std::fclose(impl_->file);
}

size_t InputFile::read(char* into, size_t size) {
  const size_t n = std::fread(into, 1, size, impl_->file);
  // fread gives 0 at the end and on an error alike; ferror tells them apart. Bytes that arrive
  // before an error are returned first, and the call that then gets none throws.
  if (n == 0 && std::ferror(impl_->file)) throw OutputError("cannot read " + utf8Text(path_));
  return n;
}

struct OutputFile::Impl {
  std::FILE* file = nullptr;
};

OutputFile::OutputFile(const std::filesystem::path& file) : path_(file), impl_(std::make_unique<Impl>()) {
  impl_->file = std::fopen(file.c_str(), "wb");
  if (!impl_->file) throw OutputError("cannot write " + utf8Text(file));
}

// The file is still open here only if close() was not called; the result of fclose is then
// dropped, since a destructor should not throw.
OutputFile::~OutputFile() {
  if (impl_->file) std::fclose(impl_->file);
}

void OutputFile::write(std::string_view bytes) {
  // A short write sets the stream's error indicator, which close() reads.
  if (impl_->file) std::fwrite(bytes.data(), 1, bytes.size(), impl_->file);
}

void OutputFile::close() {
  if (!impl_->file) return;
  // Asked before fclose, after which the stream may no longer be used.
  bool failed = std::ferror(impl_->file) != 0;
  // fclose stands left of the || so that it runs even after a failed write; it flushes the buffer
  // and so can fail by itself.
  failed = std::fclose(impl_->file) != 0 || failed;
  // Cleared before the throw, so that neither the destructor nor a second close() closes it again.
  impl_->file = nullptr;
  if (failed) throw OutputError("cannot write " + utf8Text(path_));
}

}  // namespace pitchhost
