// docs/record.md is the host's reference for the layout; it must list exactly the fields
// and offsets that the library is built with.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "record/layout.h"

namespace {

using Rows = std::vector<std::pair<std::string, uint32_t>>;

std::map<std::string, Rows> documentedTables() {
  std::ifstream in(PITCHCRAFT_SOURCE_DIR "/docs/record.md");
  EXPECT_TRUE(in.good()) << "docs/record.md not found";
  std::map<std::string, Rows> tables;
  std::string section, line;
  while (std::getline(in, line)) {
    if (line.rfind("## ", 0) == 0) {
      section = line.substr(3, line.find(' ', 3) - 3);
      continue;
    }
    // "| <offset> | <type> | `<name>` | <meaning> |"
    if (line.size() < 3 || line[0] != '|' || !std::isdigit(static_cast<unsigned char>(line[2]))) continue;
    size_t nameStart = line.find('`') + 1;
    size_t nameEnd = line.find('`', nameStart);
    tables[section].emplace_back(line.substr(nameStart, nameEnd - nameStart), std::stoul(line.substr(2)));
  }
  return tables;
}

template <size_t N>
Rows built(const RecordField (&fields)[N]) {
  Rows rows;
  for (const RecordField& f : fields) rows.emplace_back(f.name, f.offset);
  return rows;
}

}  // namespace

TEST(RecordDocs, TheTablesOfDocsRecordMdMatchTheLayout) {
  auto tables = documentedTables();
  EXPECT_EQ(tables["Game"], built(kGameFields));
  EXPECT_EQ(tables["Team"], built(kTeamFields));
  EXPECT_EQ(tables["Player"], built(kPlayerFields));
}
