#pragma once
// The figures of one run that `--report FILE` writes when the run ends. Subsystems fill their own
// sections as the run goes (the player its vitals and shots, progression its perks); the app adds
// the run's frame and time figures and writes the file. Values are plain JSON so that a section
// can be added without touching the others.
#include <cstdint>
#include <functional>

#include <nlohmann/json.hpp>

class RunReport {
public:
    // The report being built; an object from the start.
    static nlohmann::json& Data();
    // Forgets everything (a new run, or a test).
    static void Reset();
    // Adds `amount` to the count at `section.key`, creating it at zero. Counts are whole numbers and
    // are written as JSON integers.
    static void Add(const char* section, const char* key, int64_t amount);
    // The same for a count at the top level of the report.
    static void AddTop(const char* key, int64_t amount);
    // Sets the count at the top level of the report to `value` (without growing the report's tree
    // in the middle of play, as for Add).
    static void SetTop(const char* key, int64_t value);

    // Figures that change every frame are written when the report is read, not as they change: a
    // composer runs at each Compose() until its owner removes it (after a last write of its own).
    // Adding again for the same owner replaces its composer.
    static void AddComposer(const void* owner, std::function<void()> compose);
    static void RemoveComposer(const void* owner);
    // Runs the composers; readers of the whole report call it first.
    static void Compose();
};
