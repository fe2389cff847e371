// files.h through file streams.
#include "host/files.h"

#include <fstream>
#include <sstream>

namespace pitchhost {

std::optional<std::string> readWholeFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  // An empty file inserts no characters and sets content's failbit, but str() still gives an empty
  // string, so it stays distinct from a file that did not open.
  content << in.rdbuf();
  return std::move(content).str();
}

void removeFile(const std::filesystem::path& file) {
  std::error_code ignored;
  // With the error_code overload a failure is stored, not thrown.
  std::filesystem::remove(file, ignored);
}

struct InputFile::Impl {
  std::ifstream in;
};

InputFile::InputFile(const std::filesystem::path& file) : path_(file), impl_(std::make_unique<Impl>()) {
  impl_->in.open(file, std::ios::binary);
  if (!impl_->in) throw OutputError("cannot read " + utf8Text(file));
}

// Defaulted here, where Impl is complete, as unique_ptr needs to delete it.
InputFile::~InputFile() = default;

size_t InputFile::read(char* into, size_t size) {
  impl_->in.read(into, static_cast<std::streamsize>(size));
  // The last, short piece sets failbit too, so only badbit counts as an error: a 10-byte file read
  // 8 at a time gives 8, 2, then 0.
  if (impl_->in.bad()) throw OutputError("cannot read " + utf8Text(path_));
  return static_cast<size_t>(impl_->in.gcount());
}

struct OutputFile::Impl {
  std::ofstream out;
};

OutputFile::OutputFile(const std::filesystem::path& file) : path_(file), impl_(std::make_unique<Impl>()) {
  impl_->out.open(file, std::ios::binary | std::ios::trunc);
  if (!impl_->out) throw OutputError("cannot write " + utf8Text(file));
}

OutputFile::~OutputFile() = default;

void OutputFile::write(std::string_view bytes) {
  if (impl_->out.is_open()) impl_->out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void OutputFile::close() {
  if (!impl_->out.is_open()) return;
  impl_->out.close();
  // The stream's error state lasts, so this one test catches an earlier failed write as well as a
  // failed flush in close().
  if (!impl_->out) throw OutputError("cannot write " + utf8Text(path_));
}

}  // namespace pitchhost
