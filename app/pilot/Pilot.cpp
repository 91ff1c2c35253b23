#include "pilot/Pilot.h"

#include "input/ScriptedInputSource.h"
#include <cstdio>
#include "player/InputManager.h"
#include "render/CameraComponent.h"

void Pilot::Attach(engine::ScriptedInputSource& source) {
    source.SetFrameCallback([this](engine::ScriptedInputSource& s, uint64_t) { Drive(s); });
}

void Pilot::Drive(engine::ScriptedInputSource& source) {
    ++frames_;
    senses_.Read(view_);
    if (frames_ % 100 == 0)
        fprintf(
            stderr,
            "PILOT t=%.1f alive=%d inRoom=%d locked=%d trans=%d pos=%.1f,%.1f enemies=%d exit=%d panel=%d\n",
            view_.time, view_.alive, view_.inRoom, view_.movementLocked, view_.transitioning,
            view_.position.x, view_.position.z, view_.enemyCount, view_.exitOpen, view_.perkPanel);
    const PilotIntent in = brain_.Decide(view_);
    if (frames_ % 100 == 0) fprintf(stderr, "  move=%.2f,%.2f aim=%.2f,%.2f exitPos=%.1f,%.1f stick=%.3f,%.3f cam=%d\n", in.move.x, in.move.z, in.aim.x, in.aim.z, view_.exitPosition.x, view_.exitPosition.z, InputManager::MoveInput().x, InputManager::MoveInput().y, engine::CameraComponent::main() != nullptr);
    hands_.Act(in, view_.screen, source);
}
