/*
 * Runs one pass per input poll: senses_ reads into view_, brain_ turns that into an intent, and
 * hands_ acts it out on the source. The order matters, since the brain and the hands both use the
 * view just read. Tracing only reports on the pass and changes no decision.
 */
#include "pilot/Pilot.h"

#include <cstdio>
#include <cstdlib>
#include <numeric>

#include "input/ScriptedInputSource.h"

Pilot::Pilot() : trace_(std::getenv("BREACHLINE_PILOT_TRACE") != nullptr) {}

void Pilot::Attach(engine::ScriptedInputSource& source) {
    // The callback captures this, so the pilot must also stay at the same address while attached.
    source.SetFrameCallback([this](engine::ScriptedInputSource& s, uint64_t) { Drive(s); });
}

void Pilot::Drive(engine::ScriptedInputSource& source) {
    ++frames_;
    senses_.Read(view_);
    const PilotIntent intent = brain_.Decide(view_);
    if (trace_) {
        if (view_.enemyCount > 0) ++whyFrames_[static_cast<size_t>(brain_.why())];
        else if (std::accumulate(whyFrames_.begin(), whyFrames_.end(), 0u) > 0) {
            // The indices follow the order of PilotBrain::Why, so reordering that enum mislabels
            // the counts.
            const auto& w = whyFrames_;
            std::fprintf(stderr,
                         "pilot: fight over at t=%.1f: frames firing %u, empty %u, immune %u, unseen %u, "
                         "new angle %u, out of range %u, other %u\n",
                         view_.time, w[1], w[2], w[3], w[4], w[5], w[6], w[0]);
            whyFrames_ = {};
        }
    }
    if (trace_ && view_.time >= nextTrace_) {
        // Counted from now, so a long gap gives one line, not a burst: traced at 5.3, next at 6.3.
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
