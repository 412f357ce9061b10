#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "fixtures/TestSupport.h"
#include "platform/core/Log.h"

using namespace engine;
using testing_support::LogCapture;

namespace {

// A line logged with its arguments reads as the same line put together by Format.
TEST(LogTest, ALineWithArgumentsReadsAsFormatWritesIt) {
  LogCapture log;
  const std::string name = "a name longer than a short string";
  Log::Debug("Level: {0} -> {1}", "stage", name);
  Log::Info("{0} of {1}, {2}", 3, -12L, true);
  Log::Warning("{1}{0}{1} {2}", 'x', 0.1f, 1e-7);
  Log::Error("{0} {1} {2} {3}", 2.5, 1234567.0f, std::numeric_limits<double>::infinity(), 100u);
  Log::Info("kept {5} and {} and {x", 1);
  ASSERT_EQ(log.lines().size(), 5u);
  EXPECT_EQ(log.lines()[0].level, LogLevel::Debug);
  EXPECT_EQ(log.lines()[0].text, "Level: stage -> " + name);
  EXPECT_EQ(log.lines()[1].text, Format("{0} of {1}, {2}", 3, -12L, true));
  EXPECT_EQ(log.lines()[1].text, "3 of -12, True");
  EXPECT_EQ(log.lines()[2].level, LogLevel::Warning);
  EXPECT_EQ(log.lines()[2].text, Format("{1}{0}{1} {2}", 'x', 0.1f, 1e-7));
  EXPECT_EQ(log.lines()[3].level, LogLevel::Error);
  EXPECT_EQ(log.lines()[3].text,
            Format("{0} {1} {2} {3}", 2.5, 1234567.0f, std::numeric_limits<double>::infinity(), 100u));
  EXPECT_EQ(log.lines()[4].text, "kept {5} and {} and {x");
}

// A listener that logs while a line is handed out gets its own line, and the outer one stays whole.
TEST(LogTest, AListenerLoggingWithArgumentsLeavesTheOuterLineWhole) {
  LogCapture log;
  int inner = Log::AddListener([](LogLevel level, const std::string& text) {
    if (level == LogLevel::Info) Log::Debug("heard '{0}' ({1} letters)", text, int(text.size()));
  });
  Log::Info("outer {0}", "line");
  Log::RemoveListener(inner);
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(log.Count(LogLevel::Info, "outer line"), 1);
  EXPECT_EQ(log.Count(LogLevel::Debug, "heard 'outer line' (10 letters)"), 1);
}

}  // namespace
