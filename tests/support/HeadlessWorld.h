#pragma once
// The small headless world tests run in: a runtime made current for the test's lifetime, stepped
// with a fixed frame time. Error lines written while it lives fail the test unless expected.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/HeadlessDriver.h"
#include "core/Log.h"
#include "core/Runtime.h"

namespace testing_support {

class HeadlessWorld {
public:
    explicit HeadlessWorld(float frameTime = 1.0f / 60.0f);
    ~HeadlessWorld();

    engine::Runtime& runtime() { return runtime_; }
    void Step(int frames = 1) { driver_.Step(frames); }
    void Advance(double seconds) { driver_.Advance(seconds); }
    engine::GameObject* Create(const char* name = "Object", engine::GameObject* parent = nullptr) {
        return runtime_.CreateObject(name, parent);
    }

    // Error and warning lines written so far (with "error: " / "warning: " prefixes).
    const std::vector<std::string>& logLines() const { return lines_; }
    // Declares that the test expects error lines containing `fragment`; others still fail the test.
    void ExpectError(std::string fragment) { expected_.push_back(std::move(fragment)); }
    bool SawLine(const std::string& fragment) const;
    void ClearLog() { lines_.clear(); }

private:
    engine::Runtime runtime_;
    engine::HeadlessDriver driver_;
    engine::Runtime* previous_;
    std::vector<std::string> lines_;
    std::vector<std::string> expected_;
};

} // namespace testing_support
