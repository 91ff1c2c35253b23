#pragma once
// The pilot's side of the world map (--autoplay without --level): once the map is open and still
// (bars done animating, the character standing), it prints a line for the visit and taps the
// highest playable node; after --autoplay-levels levels it ends the run on the map. When the map
// asks whether to resume a run left in a level, it resumes it.
#include <cstdio>

#include "core/RuntimeSystem.h"

class MapPilot : public engine::RuntimeSystem {
public:
    MapPilot(int levels, std::FILE* out) : levels_(levels), out_(out) {}

    void OnFrameEnd(engine::Runtime& runtime) override;

    int visits() const { return visits_; }
    int levelsStarted() const { return started_; }

private:
    int levels_;
    std::FILE* out_;
    int visits_ = 0;
    int started_ = 0;
    bool onMap_ = false; // this visit has been counted
};
