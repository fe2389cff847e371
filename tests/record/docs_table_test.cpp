// docs/record.md is the host's reference for the layout; it must list exactly the fields
// and offsets that the library is built with. docs/host.md, the script writer's guide, and its
// example host examples/host.c name a part of them, which must be the library's too.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "record/layout.h"

namespace {

using Rows = std::vector<std::pair<std::string, uint32_t>>;

// Gathers the name and offset of each field row under the section it stands in, in the order of
// the document.
std::map<std::string, Rows> documentedTables() {
  std::ifstream in(PITCHCRAFT_SOURCE_DIR "/docs/record.md");
  EXPECT_TRUE(in.good()) << "docs/record.md not found";
  std::map<std::string, Rows> tables;
  std::string section, line;
  while (std::getline(in, line)) {
    if (line.rfind("## ", 0) == 0) {
      // Keeps the first word of the heading: "## Game record" gives "Game". Without a second space
      // find returns npos, and substr then takes the rest of the line.
      section = line.substr(3, line.find(' ', 3) - 3);
      continue;
    }
    // "| <offset> | <type> | `<name>` | <meaning> |"
    if (line.size() < 3 || line[0] != '|' || !std::isdigit(static_cast<unsigned char>(line[2]))) continue;
    size_t nameStart = line.find('`') + 1;
    size_t nameEnd = line.find('`', nameStart);
    // stoul stops at the first character that is no digit, so "12 | i32 | ..." gives 12. The check
    // above made sure that a digit stands at column 2, without which stoul could throw.
    tables[section].emplace_back(line.substr(nameStart, nameEnd - nameStart), std::stoul(line.substr(2)));
  }
  return tables;
}

// Taking the array by reference lets N be deduced, so a table that grows is covered whole.
template <size_t N>
Rows built(const RecordField (&fields)[N]) {
  Rows rows;
  for (const RecordField& f : fields) rows.emplace_back(f.name, f.offset);
  return rows;
}

std::string sourceFile(const std::string& path) {
  std::ifstream in(PITCHCRAFT_SOURCE_DIR "/" + path);
  EXPECT_TRUE(in.good()) << path << " not found";
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

const char* typeName(FieldType type) {
  switch (type) {
    case FieldType::I32: return "i32";
    case FieldType::U32: return "u32";
    case FieldType::F32: return "f32";
    case FieldType::U8: return "u8";
    // The row pattern accepts only word characters as a type, so a field that ends up here can
    // match no row of the guide and fails the comparison.
    default: return "?";
  }
}

// "offset type" of every field of a record, by name.
template <size_t N>
std::map<std::string, std::string> byName(const RecordField (&fields)[N]) {
  std::map<std::string, std::string> all;
  for (const RecordField& f : fields) all[f.name] = std::to_string(f.offset) + " " + typeName(f.type);
  return all;
}

}  // namespace

TEST(RecordDocs, TheTablesOfDocsRecordMdMatchTheLayout) {
  auto tables = documentedTables();
  // The rows are compared in order, so a missing, extra or swapped row fails. A section that the
  // document lacks comes back as an empty list and fails as well.
  EXPECT_EQ(tables["Game"], built(kGameFields));
  EXPECT_EQ(tables["Team"], built(kTeamFields));
  EXPECT_EQ(tables["Player"], built(kPlayerFields));
}

TEST(RecordDocs, TheHostGuidesTablesNameFieldsOfTheLayout) {
  const std::map<std::string, std::map<std::string, std::string>> layout = {{"Game", byName(kGameFields)},
                                                                            {"Player", byName(kPlayerFields)}};
  // "### Game fields" or "### Player fields", then rows "| <offset> | <type> | `<name>` | ..."
  const std::regex heading(R"(^### (\w+) fields$)");
  const std::regex row(R"(^\| (\d+) \| (\w+) \| `(\w+)` \|.*)");
  std::istringstream guide(sourceFile("docs/host.md"));
  std::map<std::string, int> rows;
  std::string section, line;
  std::smatch m;
  while (std::getline(guide, line)) {
    // The section holds until the next heading of this form; other headings do not reset it.
    if (std::regex_match(line, m, heading)) section = m[1];
    if (!std::regex_match(line, m, row)) continue;
    SCOPED_TRACE(line);
    // Has to stop the test here, since at() below throws for an unknown section. A "### Team
    // fields" table would end here too, as layout holds only Game and Player.
    ASSERT_EQ(layout.count(section), 1u) << "a table under an unknown heading: " << section;
    auto field = layout.at(section).find(m[3]);
    ASSERT_NE(field, layout.at(section).end()) << "no such field";
    EXPECT_EQ(field->second, m[1].str() + " " + m[2].str());
    ++rows[section];
  }
  // Without these counts a guide whose rows no longer fit the pattern would pass with nothing
  // compared.
  EXPECT_GT(rows["Game"], 0);
  EXPECT_GT(rows["Player"], 0);
  // The formula must stand in the guide character for character. With a team of 416 bytes and a
  // player of 36 it reads "236 + 416 × t + 36 × p", which puts player 0 of team 1 at 652.
  const std::string address = std::to_string(kPlayersOffset) + " + " + std::to_string(kTeamSize) + " × t + " +
                              std::to_string(kPlayerSize) + " × p";
  EXPECT_NE(sourceFile("docs/host.md").find(address), std::string::npos) << "where a player starts: " << address;
}

TEST(RecordDocs, TheExampleHostUsesTheLayoutsOffsets) {
  const std::string host = sourceFile("examples/host.c"), guide = sourceFile("docs/host.md");
  const std::map<std::string, std::string> game = byName(kGameFields), player = byName(kPlayerFields);
  // "OFF_<name> = <offset>" for the record's fields, "PLAYER_<name> = <offset>" for a player's (a
  // field's name begins in lower case: PLAYER_SIZE is no field).
  const std::regex constant(R"(\b(OFF|PLAYER)_([a-z]\w*) = (\d+))");
  int found = 0;
  // The iterator and its matches point into host, which therefore has to stay alive and unchanged
  // through the loop. A default-constructed iterator marks the end.
  for (std::sregex_iterator i(host.begin(), host.end(), constant), end; i != end; ++i, ++found) {
    const std::smatch& m = *i;
    SCOPED_TRACE(m.str());
    const auto& fields = m[1] == "OFF" ? game : player;
    auto field = fields.find(m[2]);
    ASSERT_NE(field, fields.end()) << "no such field";
    // Splits the entry made by byName at its space: "28 f32" gives "28" and "f32".
    const std::string offset = field->second.substr(0, field->second.find(' '));
    const std::string type = field->second.substr(field->second.find(' ') + 1);
    EXPECT_EQ(offset, m[3].str());
    EXPECT_NE(guide.find("| " + offset + " | " + type + " | `" + m[2].str() + "` |"), std::string::npos)
        << "the guide's tables do not document this field";
  }
  // Guards against a pattern that finds little or nothing, which would let the loop pass
  // unnoticed.
  EXPECT_GT(found, 10);
  // The pattern above skips these upper-case names, so they are looked up as one literal piece of
  // text, spacing included.
  EXPECT_NE(host.find("PLAYERS = " + std::to_string(kPlayersOffset) + ", TEAM_SIZE = " + std::to_string(kTeamSize) +
                      ", PLAYER_SIZE = " + std::to_string(kPlayerSize)),
            std::string::npos);
}
