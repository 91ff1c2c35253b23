/*
 * Simulates and draws billboard particles held in `alive_`. OnFrame first ages and moves the live
 * ones, then emits new ones from the time and distance debts, so a new particle is not moved until
 * the next frame. Collect turns each live particle into a Particle for the draw list. Play, Stop
 * and Clear share the debts and the last position with OnFrame; Emit works whether or not the
 * system is playing.
 */
#include "render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "core/GameObject.h"
#include "core/Log.h"
#include "core/Time.h"
#include "core/Transform.h"
#include "render/ParticleSheet.h"
#include "render/RenderSystem.h"

namespace engine {
namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
}

// Room for a usual effect from the start: pooled effects are made long before they first emit.
ParticleSystem::ParticleSystem() : random_(0x5eed) { alive_.reserve(64); }

void ParticleSystem::EnsurePool() {
    const auto capacity = static_cast<size_t>(std::clamp(maxParticles, 1, 4096));
    if (alive_.capacity() < capacity) alive_.reserve(capacity);
}

void ParticleSystem::Emit(int count) {
    EnsurePool();
    // The limit comes from maxParticles and not from the vector's capacity, which is at least 64
    // from the constructor: with maxParticles at 10, only 10 may live.
    const auto capacity = static_cast<size_t>(std::clamp(maxParticles, 1, 4096));
    const Vec3 origin = transform().position();
    const Quat rotation = transform().rotation();
    // At 180 degrees the cosine is -1, so cosTheta spans -1 to 1 and covers the whole sphere.
    const float spread = std::clamp(spreadAngle, 0.0f, 180.0f) * kDegToRad;
    for (int i = 0; i < count && alive_.size() < capacity; ++i) {
        // A direction uniform over the spherical cap within `spread` of +z, then turned to forward.
        const float cosTheta = 1.0f - random_.Value() * (1.0f - std::cos(spread));
        const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
        const float phi = random_.Range(0.0f, 2.0f * 3.14159265f);
        const Vec3 local(sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta);
        Live p;
        p.position = origin;
        // With startSpeed 3 and speedVariation 0.5 the speed falls between 1.5 and 3.
        p.velocity = rotation * local * (startSpeed * (1.0f - std::clamp(speedVariation, 0.0f, 1.0f) * random_.Value()));
        // The floor keeps the division by lifetime in Collect away from zero.
        p.lifetime = std::max(startLifetime, 1e-3f);
        p.rotation = random_.Range(0.0f, 360.0f);
        alive_.push_back(p);
    }
}

void ParticleSystem::Play() {
    playing = true;
    // Distance is measured from where playing began, not from where the object last was.
    hasLastPosition_ = false;
    if (burstCount > 0) Emit(burstCount);
}

void ParticleSystem::Stop(bool clear) {
    playing = false;
    if (clear) Clear();
}

void ParticleSystem::Clear() {
    alive_.clear();
    emitDebt_ = 0.0f;
    distanceDebt_ = 0.0f;
    hasLastPosition_ = false;
}

void ParticleSystem::OnFrame() {
    const float dt = Time::deltaTime();
    for (size_t i = 0; i < alive_.size();) {
        Live& p = alive_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last particle fills the gap and `i` stays put, so that one is aged next; the
            // order of particles is not kept.
            p = alive_.back();
            alive_.pop_back();
            continue;
        }
        p.velocity.y -= gravity * dt;
        p.position += p.velocity * dt;
        ++i;
    }
    if (playing && emissionRate > 0.0f) {
        emitDebt_ += emissionRate * dt;
        // Only whole particles are emitted and the rest is carried over: at 10 per second and
        // 0.016 s frames the debt grows by 0.16, so the seventh frame reaches 1.12, emits one and
        // keeps 0.12. Particles that a full pool drops are not owed again.
        const int whole = static_cast<int>(emitDebt_);
        emitDebt_ -= static_cast<float>(whole);
        Emit(whole);
    }
    const Vec3 position = transform().position();
    if (playing && rateOverDistance > 0.0f && hasLastPosition_) {
        const Vec3 d = position - lastPosition_;
        distanceDebt_ += rateOverDistance * std::max(rateOverDistanceMultiplier, 0.0f) * std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        const int whole = static_cast<int>(distanceDebt_);
        distanceDebt_ -= static_cast<float>(whole);
        Emit(whole);
    }
    // Recorded even with no distance rate set, so turning on rateOverDistance while playing counts
    // only one frame's movement.
    lastPosition_ = position;
    hasLastPosition_ = true;
}

void ParticleSystem::Collect(DrawList& list, const Camera&) {
    if (alive_.empty()) return;
    TextureId texture = kNoTexture;
    Vec4 uv(0.0f, 0.0f, 1.0f, 1.0f);
    if (!sheet.empty()) {
        const ParticleSheets& sheets = ParticleSheets::Shared();
        // A failed lookup leaves -1 and is repeated on the next call, so a sheet added later is
        // still found.
        if (sheetIndex_ < 0 || resolvedSheet_ != sheet) {
            sheetIndex_ = sheets.Find(sheet);
            resolvedSheet_ = sheet;
        }
        if (const ParticleSheets::Sheet* s = sheets.Get(sheetIndex_)) {
            if (RenderSystem* system = renderSystem()) texture = system->SheetTexture(sheetIndex_);
            uv = ParticleSheets::FrameUv(*s, sheetFrame);
        } else if (!warnedSheet_) {
            warnedSheet_ = true;
            Log::WarningF("particles of '{}' name the sheet '{}', which does not exist; they draw as plain shapes",
                          gameObject().name(), sheet);
        }
    }
    for (const Live& p : alive_) {
        const float f = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
        Particle out;
        out.position = p.position;
        out.size = startSize + (endSize - startSize) * f;
        out.rotation = p.rotation;
        out.color = {startColor.r + (endColor.r - startColor.r) * f, startColor.g + (endColor.g - startColor.g) * f,
                     startColor.b + (endColor.b - startColor.b) * f, startColor.a + (endColor.a - startColor.a) * f};
        out.shape = shape;
        out.texture = texture;
        out.uv = uv;
        list.AddParticle(out);
    }
}

} // namespace engine
