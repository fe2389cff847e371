#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "support/record_fixture.h"

class ConsoleTest : public RecordTest {
protected:
  std::string run(const char* order) {
    std::string command = std::string(PITCHCRAFT_CONSOLE_PROBE) + " " + order + " > out.txt";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::ifstream in("out.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST_F(ConsoleTest, EchoAndPrintsAllAppearWhicheverComesFirst) {
  EXPECT_EQ(run("wide-first"), "echo one\nPitchcraft: func was called \necho two\nPitchcraft: getAdrOf was called \n");
  EXPECT_EQ(run("narrow-first"),
            "Pitchcraft: func was called \necho two\nPitchcraft: getAdrOf was called \necho three\n");
}
