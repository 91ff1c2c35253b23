/*
 * Makes the world's runtime current and gathers warnings and errors through the log sink, until
 * the destructor checks the errors against the expected fragments.
 */
#include "support/HeadlessWorld.h"

namespace testing_support {

HeadlessWorld::HeadlessWorld(float frameTime) : driver_(runtime_, frameTime), previous_(engine::Runtime::Current()) {
    engine::Runtime::SetCurrent(&runtime_);
    engine::Log::SetSink([this](engine::LogLevel level, std::string_view line) {
        if (level == engine::LogLevel::Info) return;
        lines_.push_back(std::string(level == engine::LogLevel::Error ? "error: " : "warning: ") + std::string(line));
    });
}

HeadlessWorld::~HeadlessWorld() {
    // The sink captures `this`, so it is removed before the members go.
    engine::Log::SetSink(nullptr);
    for (const auto& line : lines_) {
        if (line.rfind("error: ", 0) != 0) continue;
        bool expected = false;
        for (const auto& e : expected_) expected = expected || line.find(e) != std::string::npos;
        EXPECT_TRUE(expected) << "unexpected " << line;
    }
    // previous_ is read after runtime_ is built; if it is this runtime, null avoids leaving a
    // dangling pointer.
    engine::Runtime::SetCurrent(previous_ == &runtime_ ? nullptr : previous_);
}

bool HeadlessWorld::SawLine(const std::string& fragment) const {
    for (const auto& l : lines_)
        if (l.find(fragment) != std::string::npos) return true;
    return false;
}

} // namespace testing_support
