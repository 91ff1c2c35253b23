/*
 * Hook overrides pass their own name to Note, which appends "tag.hook" to a log the caller owns,
 * so several recorders can interleave in one list.
 */
#pragma once
// A component that writes every hook it receives into a shared log, for order tests.
#include <string>
#include <vector>

#include "core/Component.h"
#include "core/GameObject.h"

namespace testing_support {

class Recorder : public engine::Component {
public:
    Recorder(std::vector<std::string>& log, std::string tag) : log_(log), tag_(std::move(tag)) {}
    // Must outlive the component, whose teardown hooks still write here.
    std::vector<std::string>& log_;
    std::string tag_;
    bool framesOnly = false;

protected:
    void Note(const char* hook) {
        // Index 2 is the letter after "On": OnFrame passes by its F, OnStart is dropped.
        if (!framesOnly || hook[2] == 'F' || hook[2] == 'L' || hook[2] == 'P') log_.push_back(tag_ + "." + hook);
    }
    void OnCreate() override { Note("OnCreate"); }
    void OnStart() override { Note("OnStart"); }
    void OnEnable() override { Note("OnEnable"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnFrame() override { Note("OnFrame"); }
    void OnLateFrame() override { Note("OnLateFrame"); }
    void OnPhysicsStep() override { Note("OnPhysicsStep"); }
};

} // namespace testing_support
