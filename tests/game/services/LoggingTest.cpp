/*
 * Checks that the logging helpers stay silent while their switch is off, and otherwise pass each
 * message on with the right level and text. Both tests run the same table of calls.
 */
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "services/Util.h"

using engine::LogLevel;

namespace {

// The switch is static, so it is turned off again on leaving; the other test asserts that it is
// off.
struct SwitchOn {
    SwitchOn() { Util::LogLevel = Util::E_LOGLEVEL::ON; }
    ~SwitchOn() { Util::LogLevel = Util::E_LOGLEVEL::OFF; }
};

struct Case {
    const char* what;
    std::function<void()> write;
    LogLevel level;
    const char* line;
};

// The format cases also cover numbers and placeholders used out of order: "{1} before {0}" with a
// and b gives "b before a".
const Case kCases[] = {
    {"Log", [] { Util::Log("plain"); }, LogLevel::Info, "plain"},
    {"LogFormat", [] { Util::LogFormat("{0} attack {1}", "Grunt", "left"); }, LogLevel::Info,
     "Grunt attack left"},
    {"LogWarning", [] { Util::LogWarning("careful"); }, LogLevel::Warning, "careful"},
    {"LogWarningFormat", [] { Util::LogWarningFormat("{0}/{1}", 3, 4.5f); }, LogLevel::Warning, "3/4.5"},
    {"LogError", [] { Util::LogError("broken"); }, LogLevel::Error, "broken"},
    {"LogErrorFormat", [] { Util::LogErrorFormat("{1} before {0}", "a", "b"); }, LogLevel::Error,
     "b before a"},
};

TEST(LoggingSwitch, IsOffByDefaultAndThenWritesNothing) {
    ASSERT_EQ(Util::LogLevel, Util::E_LOGLEVEL::OFF);
    LogCapture log;
    for (const Case& c : kCases)
        c.write();
    EXPECT_TRUE(log.lines.empty());
}

TEST(LoggingSwitch, WhenOnWritesToTheEngineLogAtTheRightLevel) {
    SwitchOn on;
    for (const Case& c : kCases) {
        // A new capture for each case, so exactly one line is expected every time.
        LogCapture log;
        c.write();
        ASSERT_EQ(log.lines.size(), 1u) << c.what;
        EXPECT_EQ(log.lines[0].first, c.level) << c.what;
        EXPECT_EQ(log.lines[0].second, c.line) << c.what;
    }
}

} // namespace
