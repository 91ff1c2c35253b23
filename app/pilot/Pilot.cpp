#include "pilot/Pilot.h"

#include <cstdio>
#include <cstdlib>

#include "input/ScriptedInputSource.h"

Pilot::Pilot() : trace_(std::getenv("BREACHLINE_PILOT_TRACE") != nullptr) {}

void Pilot::Attach(engine::ScriptedInputSource& source) {
    source.SetFrameCallback([this](engine::ScriptedInputSource& s, uint64_t) { Drive(s); });
}

void Pilot::Drive(engine::ScriptedInputSource& source) {
    ++frames_;
    senses_.Read(view_);
    const PilotIntent intent = brain_.Decide(view_);
    if (trace_ && view_.time >= nextTrace_) {
        nextTrace_ = view_.time + 1.0;
        std::fprintf(
            stderr,
            "pilot: t=%.1f alive=%d locked=%d at (%.1f, %.1f) health=%.2f ammo=%d enemies=%d shots=%d "
            "exit=%d panel=%d move (%.2f, %.2f) aim (%.2f, %.2f)\n",
            view_.time, view_.alive, view_.movementLocked || view_.transitioning, view_.position.x,
            view_.position.z, view_.health, view_.ammo, view_.enemyCount, view_.projectileCount,
            view_.exitOpen, view_.perkPanel, intent.move.x, intent.move.z, intent.aim.x, intent.aim.z);
        for (int i = 0; i < view_.enemyCount; ++i) {
            const PilotView::Enemy& e = view_.enemies[static_cast<size_t>(i)];
            std::fprintf(stderr, "pilot:   enemy kind %d at (%.1f, %.1f) distance %.1f health %d%s\n",
                         static_cast<int>(e.kind), e.position.x, e.position.z, e.distance, e.health,
                         e.visible ? " in the line of fire" : "");
        }
    }
    hands_.Act(intent, view_.screen, source);
}
