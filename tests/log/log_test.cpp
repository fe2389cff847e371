/*
 * Checks how values become log text and what then reaches Pitchcraft.log, the counter and standard
 * output. The first tests fill a LogText directly; the LogTest cases go through the logging calls
 * and read the file back, with the thresholds, counter and echo switch held in the shared record.
 * A message that passes its threshold is counted and can be echoed even if it is then dropped as a
 * repeat, so the numbers in the file may have gaps.
 */
#include "log/log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include "support/record_fixture.h"

namespace {

std::string format(float value) {
  LogText text;
  text.append(value);
  return std::string(text.data(), text.size());
}

}  // namespace

// A value takes the exponent form below 0.0001 or once it needs more than six digits before the
// point: 999999 stays plain, 1000000 becomes 1e+006 and 1234567 is rounded to 1.23457e+006. The
// exponent is padded to three digits, where printf on Linux writes two.
TEST(LogNumberFormat, FloatsHaveSixSignificantDigitsAndThreeExponentDigits) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {
      {0.0f, "0"},
      {-0.0f, "-0"},
      {1.0f, "1"},
      {1.5f, "1.5"},
      {-2.25f, "-2.25"},
      {3.1415927f, "3.14159"},
      {0.0001f, "0.0001"},
      {0.000015f, "1.5e-005"},
      {123456.0f, "123456"},
      {999999.0f, "999999"},
      {1000000.0f, "1e+006"},
      {1234567.0f, "1.23457e+006"},
      {-3.0e-10f, "-3e-010"},
      {3.0e38f, "3e+038"},
      {std::numeric_limits<float>::infinity(), "inf"},
      {-std::numeric_limits<float>::infinity(), "-inf"},
      {std::numeric_limits<float>::quiet_NaN(), "nan"},
  };
  for (const Case& c : cases) EXPECT_EQ(format(c.value), c.text) << c.value;
}

TEST(LogNumberFormat, IntegersAreDecimal) {
  LogText text;
  text.append(-1);
  text.append(" ");
  text.append(2147483647);
  text.append(" ");
  // The literal 2147483648 does not fit an int, so the smallest value is reached by subtraction.
  text.append(static_cast<int32_t>(-2147483647 - 1));
  text.append(" ");
  text.append(4294967295u);
  EXPECT_EQ(std::string(text.data(), text.size()), "-1 2147483647 -2147483648 4294967295");
}

TEST(LogText, LongTextsAreCutAndStillEndTheirLine) {
  LogText text;
  std::string longText(2 * LogText::kCapacity, 'x');
  text.append(longText.c_str());
  EXPECT_EQ(text.size(), LogText::kCapacity);
  // The text is already full here, yet the line end must still become its last character.
  text.endLine();
  EXPECT_EQ(text.data()[text.size() - 1], '\n');
}

class LogTest : public RecordTest {};

TEST_F(LogTest, EntriesAreNumberedWithCrLfLineEnds) {
  logInfo(game, 1, "first");
  logWarning(game, 1, "second ", 2);
  logError(game, 1, "third:", 1.5f);
  EXPECT_EQ(logFile(), "1: first\r\n\r\n2: WARNING second 2\r\n\r\n3: ERROR third:1.5\r\n\r\n");
  EXPECT_EQ(game.logCounter, 3);
}

TEST_F(LogTest, LineFeedsInsideAMessageBecomeCrLf) {
  logInfo(game, 1, "Pitchcraft.dll DLL_PROCESS_ATTACH\n");
  logInfo(game, 1, "two\nlines");
  EXPECT_EQ(logFile(), "1: Pitchcraft.dll DLL_PROCESS_ATTACH\r\n\r\n\r\n2: two\r\nlines\r\n\r\n");
}

TEST_F(LogTest, ARepeatIsDroppedButCounted) {
  logInfo(game, 1, "same");
  // Level 2 instead of 1 makes no difference to the repeat check, and the dropped call uses up
  // number 2. The last "same" is written again because "other" came between.
  logInfo(game, 2, "same");
  logInfo(game, 1, "other");
  logInfo(game, 1, "same");
  EXPECT_EQ(logFile(), "1: same\r\n\r\n3: other\r\n\r\n4: same\r\n\r\n");
}

TEST_F(LogTest, CategoriesMakeDifferentTexts) {
  logInfo(game, 1, "x");
  // The prefix belongs to the compared text, so "ERROR x" does not repeat "x".
  logError(game, 1, "x");
  EXPECT_EQ(logFile(), "1: x\r\n\r\n2: ERROR x\r\n\r\n");
}

TEST_F(LogTest, ThresholdsFilterBeforeTheCounter) {
  struct Case {
    int32_t Game::*threshold;
    void (*log)(int level);
    const char* text;
  };
  const Case cases[] = {
      {&Game::infoLevel, [](int level) { logInfo(game, level, "m"); }, "m"},
      {&Game::warningLevel, [](int level) { logWarning(game, level, "m"); }, "WARNING m"},
      {&Game::errorLevel, [](int level) { logError(game, level, "m"); }, "ERROR m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    logOpen(game);
    game.infoLevel = game.warningLevel = game.errorLevel = 3;
    // The other two thresholds stay at 3, so a call that consulted the wrong one would let level 3
    // through.
    game.*c.threshold = 2;
    c.log(3);
    EXPECT_EQ(game.logCounter, 0);
    EXPECT_EQ(logFile(), "");
    c.log(2);
    EXPECT_EQ(game.logCounter, 1);
    EXPECT_EQ(logEntries(), std::vector<std::string>{c.text});
    game.*c.threshold = 0;  // a threshold of 0 silences the category
    c.log(1);
    // Even a repeated text would raise the counter once past the threshold, so an unchanged
    // counter proves the silence.
    EXPECT_EQ(game.logCounter, 1);
  }
}

TEST_F(LogTest, AssertionsWriteOnlyWhenFailedAndErrorsAreOn) {
  logAssert(game, true, "holds");
  EXPECT_EQ(logFile(), "");
  game.errorLevel = 0;
  logAssert(game, false, "silenced");
  EXPECT_EQ(logFile(), "");
  game.errorLevel = 1;
  logAssert(game, false, "Team::updateTargets invalid game.controlledActor.");
  // Number 1 shows that neither the assertion that held nor the silenced one was counted.
  EXPECT_EQ(logFile(), "1: ERROR Assertion failed:Team::updateTargets invalid game.controlledActor.\r\n\r\n");
}

TEST_F(LogTest, OpenEmptiesTheFileAndRestartsTheNumbering) {
  logInfo(game, 1, "before");
  logOpen(game);
  EXPECT_EQ(logFile(), "");
  EXPECT_EQ(game.logCounter, 0);
  // A text other than "before" keeps the result independent of whether logOpen also forgets the
  // last message.
  logInfo(game, 1, "after");
  EXPECT_EQ(logFile(), "1: after\r\n\r\n");
}

TEST_F(LogTest, AnEntryThatCannotBeWrittenIsLostSilently) {
  std::filesystem::remove("Pitchcraft.log");
  std::filesystem::create_directory("Pitchcraft.log");  // opening it for append fails
  logInfo(game, 1, "lost");
  EXPECT_EQ(game.logCounter, 1);
  std::filesystem::remove("Pitchcraft.log");
  logInfo(game, 1, "lost");  // the repeat check has seen it, so it stays lost
  logInfo(game, 1, "kept");
  EXPECT_EQ(logFile(), "3: kept\r\n\r\n");
}

TEST_F(LogTest, EchoGoesToStandardOutputWithoutNumber) {
  game.logToConsole = 1;
  ::testing::internal::CaptureStdout();
  logWarning(game, 1, "echoed");
  logInfo(game, 1, "echoed twice");
  logInfo(game, 1, "echoed twice");  // the echo comes before the repeat check
  std::string out = ::testing::internal::GetCapturedStdout();
  std::erase(out, '\r');  // a Windows console stream in text mode ends lines with CR LF
  EXPECT_EQ(out, "WARNING echoed\nechoed twice\nechoed twice\n");
  EXPECT_EQ(logEntries(), (std::vector<std::string>{"WARNING echoed", "echoed twice"}));
}
