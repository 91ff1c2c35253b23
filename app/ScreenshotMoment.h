#pragma once
// --screenshot-on MOMENT: waits for a moment of play worth a picture, writes the --screenshot there
// and ends the run. The moments: "perk" (the perk panel after its cards have settled), "boss" (a boss
// introduction while the camera holds on the boss), "death" (the player fallen, a beat after dying),
// "end" (the end-of-level screen once it has opened).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/RuntimeSystem.h"

namespace engine {
class RenderSystem;
}

class ScreenshotMoment final : public engine::RuntimeSystem {
public:
    enum class Moment { Perk, Boss, Death, End };
    static std::optional<Moment> Parse(std::string_view name);
    // "perk", "boss", "death", "end": for the option's help and its error.
    static constexpr const char* kNames = "perk, boss, death or end";

    ScreenshotMoment(Moment moment, std::filesystem::path file, engine::RenderSystem& render);

    void OnFrameEnd(engine::Runtime& runtime) override;
    bool taken() const { return requested_; }

private:
    bool Showing() const;

    Moment moment_;
    std::filesystem::path file_;
    engine::RenderSystem& render_;
    double since_ = -1.0; // game time the moment began; negative while it has not
    bool requested_ = false;
    bool quit_ = false;
};
