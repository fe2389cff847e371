// files.h through file streams.
#include "host/files.h"

#include <fstream>
#include <sstream>

namespace pitchhost {

std::optional<std::string> readWholeFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  return std::move(content).str();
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
  if (!impl_->out) throw OutputError("cannot write " + utf8Text(path_));
}

}  // namespace pitchhost
