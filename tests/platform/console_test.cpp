#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "support/record_fixture.h"

class ConsoleTest : public RecordTest {
protected:
  std::string run(const std::string& actions) {
    std::string command = std::string(PITCHCRAFT_CONSOLE_PROBE) + " " + actions + " > out.txt";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::ifstream in("out.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

// A C stream takes one orientation for its life: the log's echo must give it none, so that the
// exports' prints and the host's own lines, narrow or wide, all appear in order.
TEST_F(ConsoleTest, TheEchoThePrintsAndTheHostsOwnLinesAllAppear) {
  const char* const func = "Pitchcraft: func was called \n";
  const char* const adr = "Pitchcraft: getAdrOf was called \n";
  struct Case {
    const char* actions;
    std::string out;
  };
  const Case cases[] = {
      {"echo func echo adr", std::string("echo 1\n") + func + "echo 2\n" + adr},
      {"func echo adr echo", std::string(func) + "echo 1\n" + adr + "echo 2\n"},
      {"echo printf echo printf", "echo 1\nhost 1\necho 2\nhost 2\n"},
      {"wprintf echo func wprintf", std::string("host 1\necho 1\n") + func + "host 2\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.actions), c.out) << c.actions;
}
