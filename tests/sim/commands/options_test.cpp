// The command line: what each option sets, and a clear message for every mistake.
#include <gtest/gtest.h>

#include "sim/commands/options.h"

using sim::Command;
using sim::parseCommandLine;

// Feeds argument lists, without the program's name, to parseCommandLine and checks the Command it
// returns. The kind tells which of the play, batch and rerun parts to read, so tests assert it
// before they look at that part's fields. Requests for help or the version come back as a Command
// too, with the text in helpText, while a mistake is thrown as sim::UsageError. Much of the
// wording is pinned here, so a changed message or help text needs its test changed with it.
TEST(Options, DefaultsOfPlay) {
  Command c = parseCommandLine({"play"});
  ASSERT_EQ(c.kind, Command::Play);
  EXPECT_EQ(c.play.players, 11);
  EXPECT_EQ(c.play.endMode, 0);
  EXPECT_EQ(c.play.controlMode, 0);
  EXPECT_EQ(c.play.mode, pitchhost::DriveMode::Direct);
  EXPECT_EQ(c.play.seed, 0);
  EXPECT_EQ(c.play.fps, 30);
  EXPECT_FALSE(c.play.formationOnly);
  EXPECT_TRUE(c.play.out.empty());
  EXPECT_TRUE(c.play.replay);
  // With no --max-minutes the limit follows the end mode: 10 minutes for mode 0 here, 30 for mode
  // 5 in the Batch test.
  EXPECT_DOUBLE_EQ(sim::hostLimitMinutes(c.play), 10.0);
}

TEST(Options, EveryOptionOfPlay) {
  // Mixes the two ways to give a value, --players=5 and --players 5, and includes a negative seed,
  // which must be read as the value of --seed and not as an option of its own.
  Command c = parseCommandLine(
      {"play",   "--library",     "lib.so", "--players=5", "--end-mode", "never", "--control-mode",   "3",
       "--mode", "worker",        "--seed", "-42",         "--fps",      "60",    "--formation-only", "--out",
       "x/y",    "--max-minutes", "1.5",    "--no-replay", "--quiet"});
  ASSERT_EQ(c.kind, Command::Play);
  EXPECT_EQ(c.play.library, "lib.so");
  EXPECT_EQ(c.play.players, 5);
  EXPECT_EQ(c.play.endMode, sim::kEndNever);
  EXPECT_EQ(c.play.controlMode, 3);
  EXPECT_EQ(c.play.mode, pitchhost::DriveMode::Worker);
  EXPECT_EQ(c.play.seed, -42);
  EXPECT_EQ(c.play.fps, 60);
  EXPECT_TRUE(c.play.formationOnly);
  EXPECT_EQ(c.play.out, "x/y");
  EXPECT_DOUBLE_EQ(c.play.maxMinutes, 1.5);
  EXPECT_FALSE(c.play.replay);
  EXPECT_TRUE(c.play.quiet);
}

TEST(Options, Batch) {
  Command c = parseCommandLine(
      {"batch", "--matches", "7", "--jobs", "3", "--seed", "100", "--end-mode", "5", "--timeout", "60"});
  ASSERT_EQ(c.kind, Command::Batch);
  EXPECT_EQ(c.batch.matches, 7);
  EXPECT_EQ(c.batch.jobs, 3);
  // A batch keeps the settings of its matches in a nested play part; only matches, jobs and the
  // timeout are its own here.
  EXPECT_EQ(c.batch.play.seed, 100);
  EXPECT_EQ(c.batch.play.endMode, 5);
  EXPECT_EQ(c.batch.timeoutSeconds, 60);
  // Differs from play, whose default of 0 stands for no seed given: an explicit --seed 0 is
  // refused.
  EXPECT_EQ(parseCommandLine({"batch"}).batch.play.seed, 1) << "batches are seeded by default";
  EXPECT_DOUBLE_EQ(sim::hostLimitMinutes(c.batch.play), 30.0) << "an end by goals";
}

TEST(Options, Rerun) {
  Command c = parseCommandLine({"rerun", "match.rec", "--library", "lib.so", "--out", "again"});
  ASSERT_EQ(c.kind, Command::Rerun);
  EXPECT_EQ(c.rerun.recording, "match.rec");
  EXPECT_EQ(c.rerun.library, "lib.so");
  EXPECT_EQ(c.rerun.out, "again");
  EXPECT_EQ(parseCommandLine({"play", "--record", "m.rec"}).play.record, "m.rec");
}

// -- ends the options of every command; a FILE is any path, on Windows one that begins with /
// too (which CLI11 would take there as an option of the form /name).
TEST(Options, OptionsEndAtDoubleDashAndAFileIsAnyPath) {
  struct Case {
    std::vector<std::string> args;
    const char* recording;
    const char* out;
  };
  // After -- even "--out" is a file name, while before it the same word still takes a folder. An
  // empty out means that the option was not given.
  const Case cases[] = {
      {{"rerun", "/runs/match.rec"}, "/runs/match.rec", ""},
      {{"rerun", "/m.rec", "--out", "/runs/again"}, "/m.rec", "/runs/again"},
      {{"rerun", "--", "match.rec"}, "match.rec", ""},
      {{"rerun", "--out", "again", "--", "-odd.rec"}, "-odd.rec", "again"},
      {{"rerun", "--", "--out"}, "--out", ""},
      {{"rerun", "--", "/m.rec"}, "/m.rec", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    Command command = parseCommandLine(c.args);
    ASSERT_EQ(command.kind, Command::Rerun);
    EXPECT_EQ(command.rerun.recording, c.recording);
    EXPECT_EQ(command.rerun.out, c.out);
  }
  // A closing -- with nothing after it is accepted, also by commands that take no FILE.
  Command play = parseCommandLine({"play", "--out", "/runs/m", "--record", "/m.rec", "--"});
  ASSERT_EQ(play.kind, Command::Play);
  EXPECT_EQ(play.play.out, "/runs/m");
  EXPECT_EQ(play.play.record, "/m.rec");
  EXPECT_EQ(parseCommandLine({"batch", "--matches", "3", "--"}).batch.matches, 3);
}

TEST(Options, Help) {
  // No arguments at all ask for the general help; they are not a mistake.
  EXPECT_EQ(parseCommandLine({}).kind, Command::Help);
  EXPECT_EQ(parseCommandLine({"--help"}).kind, Command::Help);
  EXPECT_EQ(parseCommandLine({"play", "--help"}).kind, Command::Help);
  // Each command's help is its own.
  const std::string rerun = parseCommandLine({"rerun", "--help"}).helpText;
  EXPECT_NE(rerun.find("pitchcraft-sim rerun"), std::string::npos) << rerun;
  // --players belongs to play, so finding it here would mean that the commands share one help
  // text.
  EXPECT_EQ(rerun.find("--players"), std::string::npos) << rerun;
  EXPECT_NE(parseCommandLine({"batch", "--help"}).helpText.find("--matches N"), std::string::npos);
  EXPECT_NE(parseCommandLine({}).helpText.find("rerun"), std::string::npos);
  EXPECT_NE(parseCommandLine({}).helpText.find("--version"), std::string::npos);
  // The library's file as this system names it, and no other system's.
#if defined(_WIN32)
  const char *own = "Pitchcraft.dll beside this program", *other = ".so";
#else
  const char *own = "libpitchcraft.so beside this program", *other = ".dll";
#endif
  for (const char* command : {"play", "batch", "rerun"}) {
    const std::string help = parseCommandLine({command, "--help"}).helpText;
    EXPECT_NE(help.find(own), std::string::npos) << help;
    EXPECT_EQ(help.find(other), std::string::npos) << help;
  }
}

TEST(Options, Version) {
  Command c = parseCommandLine({"--version"});
  EXPECT_EQ(c.kind, Command::Help);
  EXPECT_EQ(c.helpText, sim::versionText());
  // The library is built with the program: one version, and the commit of both.
  const std::string& text = c.helpText;
  const std::string prefix = "pitchcraft-sim ";
  ASSERT_EQ(text.rfind(prefix, 0), 0u) << text;
  // The text has the form "pitchcraft-sim V (Pitchcraft library V, commit C)" and a newline. V is
  // cut out as what lies between the prefix and the next space.
  const std::string version = text.substr(prefix.size(), text.find(' ', prefix.size()) - prefix.size());
  EXPECT_EQ(version.find_first_not_of("0123456789."), std::string::npos) << text;
  const std::string library = " (Pitchcraft library " + version + ", commit ";
  // The position is compared too: the library's part must follow the program's version at once and
  // repeat the same one.
  ASSERT_EQ(text.find(library), prefix.size() + version.size()) << text;
  std::string commit = text.substr(prefix.size() + version.size() + library.size());
  // Guards the subtraction below: size() is unsigned, so a shorter text would wrap around to a
  // huge position and make substr throw.
  ASSERT_GE(commit.size(), 2u);
  EXPECT_EQ(commit.substr(commit.size() - 2), ")\n") << text;
  commit.resize(commit.size() - 2);
  // "-modified" has 9 characters; asking for more than 9 makes sure that something is left of the
  // commit once it is cut off.
  if (commit.size() > 9 && commit.ends_with("-modified")) commit.resize(commit.size() - 9);
  EXPECT_TRUE(commit == "unknown" ||
              (commit.size() == 12 && commit.find_first_not_of("0123456789abcdef") == std::string::npos))
      << text;
}

TEST(Options, MistakesAreNamed) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // Some cases sit at an edge. 4294967296 is 2^32, which would become 0 if cut to 32 bits. "nan"
  // compares false with everything, so a test for values of 0 or less would not catch it. A batch
  // of 5 from seed -2 would run -2, -1, 0, and 0 is no valid seed; 2 from 2147483647 would need
  // one past the largest. "./run/" and "run" name the same path, so folders are not compared as
  // plain text, and a recording at the folder's own path counts as inside it.
  const Case cases[] = {
      {{"run"}, "unknown command 'run'"},
      {{"play", "--players", "0"}, "--players must be 1 to 11, not 0"},
      {{"play", "--players", "12"}, "--players must be 1 to 11, not 12"},
      {{"play", "--players", "5x"}, "--players needs a whole number, not '5x'"},
      {{"play", "--players"}, "--players: 1 required N missing"},
      {{"play", "--end-mode", "6"}, "--end-mode must be 0 to 5, not 6"},
      {{"play", "--control-mode", "-1"}, "--control-mode must be 0 to 4, not -1"},
      {{"play", "--mode", "thread"}, "--mode must be direct or worker, not 'thread'"},
      {{"play", "--seed", "0"}, "--seed must not be 0"},
      {{"play", "--seed", "4294967296"}, "--seed must be -2147483648 to 2147483647"},
      {{"play", "--fps", "0"}, "--fps must be 1 to 240, not 0"},
      {{"play", "--fps", "1000"}, "--fps must be 1 to 240, not 1000"},
      {{"play", "--max-minutes", "0"}, "--max-minutes must be above 0"},
      {{"play", "--max-minutes", "nan"}, "--max-minutes needs a number"},
      {{"play", "--out", ""}, "--out needs a folder"},
      {{"play", "--quiet=yes"}, "--quiet takes no value, not 'yes'"},
      {{"play", "--matches", "3"}, "unknown option '--matches'"},
      {{"batch", "--matches", "0"}, "--matches must be 1 to 10000, not 0"},
      {{"batch", "--jobs", "65"}, "--jobs must be 1 to 64, not 65"},
      {{"batch", "--no-replay"}, "unknown option '--no-replay'"},
      {{"batch", "--seed", "-2", "--matches", "5"}, "would pass through 0"},
      {{"batch", "--seed", "2147483647", "--matches", "2"}, "would exceed 2147483647"},
      {{"play", "--record", ""}, "--record needs a file"},
      {{"play", "--out", "run", "--record", "run/m.rec"}, "--record names a file inside the run's folder (--out)"},
      {{"play", "--out", "./run/", "--record", "run"}, "--record names a file inside the run's folder (--out)"},
      {{"rerun"}, "FILE is required"},
      {{"rerun", "--"}, "FILE is required"},
      {{"rerun", "a.rec", "--", "b.rec"}, "unexpected argument 'b.rec'"},
      {{"play", "--", "x"}, "unexpected argument 'x'"},
      {{"batch", "--matches", "2", "--", "--jobs", "3"}, "unexpected argument '--jobs'"},
      {{"rerun", "a.rec", "b.rec"}, "unexpected argument 'b.rec'"},
      {{"rerun", "a.rec", "--players", "3"}, "unknown option '--players'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    try {
      parseCommandLine(c.args);
      // Does not leave the loop, so the remaining cases are still tried. An exception of another
      // type is not caught below and fails the whole test.
      ADD_FAILURE() << "accepted";
    } catch (const sim::UsageError& e) {
      // Looks for a part of the message only, so text around it may change freely.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}
