#pragma once
// A pool of camera-facing billboard particles (sparks, muzzle flashes, blood, dust). Particles are
// emitted from the object's position into a cone around its forward, move in world space, fall
// under gravity and fade from the start to the end colour and size over their lifetime. The pool is
// allocated once at `maxParticles`; when it is full, new particles are dropped. Particles may show a
// frame of a particle sheet (an icon) instead of a plain disc or square.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "math/Random.h"
#include "math/Types.h"
#include "render/DrawList.h"
#include "render/RenderComponent.h"

namespace engine {

class ParticleSystem : public RenderComponent {
public:
    ParticleSystem();
    std::string_view TypeName() const override { return "ParticleSystem"; }

    int maxParticles = 128;           // [1, 4096]
    float emissionRate = 0.0f;        // particles per game second while playing, >= 0 (0: bursts only)
    float startLifetime = 0.5f;       // game seconds, > 0
    float startSpeed = 3.0f;          // units per second
    float speedVariation = 0.5f;      // [0, 1], fraction of startSpeed drawn off at random
    float spreadAngle = 30.0f;        // degrees from forward, [0, 180] (180 emits in every direction)
    float gravity = 0.0f;             // units per second squared, downwards
    float startSize = 0.2f;           // units
    float endSize = 0.0f;             // units
    Color startColor;
    Color endColor{1.0f, 1.0f, 1.0f, 0.0f};
    ParticleShape shape = ParticleShape::Disc;
    bool playing = true;              // emits at emissionRate while true
    int burstCount = 0;               // particles emitted at once by Play, >= 0
    float rateOverDistance = 0.0f;    // particles per unit the object moves while playing, >= 0
    float rateOverDistanceMultiplier = 1.0f; // scales rateOverDistance (scaled characters), >= 0
    // A particle sheet (see ParticleSheets) the particles show instead of `shape`, tinted by their
    // colour; empty: the plain shape. `sheetFrame` is the sheet's frame they show (wrapping round).
    std::string sheet;
    int sheetFrame = 0;               // >= 0

    // Emits `count` particles at once.
    void Emit(int count);
    // Starts emitting (and emits burstCount at once).
    void Play();
    // Stops emitting; live particles run out unless `clear` removes them too.
    void Stop(bool clear = false);
    bool isPlaying() const { return playing; }
    void Clear();
    int aliveCount() const { return static_cast<int>(alive_.size()); }
    // Reseeds the generator (it is this system's own, so effects never disturb the game's draws).
    void Seed(int32_t seed) { random_.InitState(seed); }

    void Collect(DrawList& list, const Camera& camera) override;

protected:
    // The pool takes its full size once the content has set maxParticles, so that the first
    // emission (often deep in a fight) allocates nothing.
    void OnCreate() override { EnsurePool(); }
    void OnFrame() override;
    // A reused object may have been moved anywhere while it was off.
    void OnRenderEnable() override { hasLastPosition_ = false; }

private:
    struct Live {
        Vec3 position{0.0f};
        Vec3 velocity{0.0f};
        float age = 0.0f;
        float lifetime = 1.0f;
        float rotation = 0.0f; // degrees
    };
    void EnsurePool();

    std::vector<Live> alive_;
    Random random_;
    float emitDebt_ = 0.0f; // fractional particles owed by emissionRate
    float distanceDebt_ = 0.0f; // fractional particles owed by rateOverDistance
    Vec3 lastPosition_{0.0f};
    bool hasLastPosition_ = false;
    std::string resolvedSheet_; // the name sheetIndex_ was looked up for
    int sheetIndex_ = -1;
    bool warnedSheet_ = false;
};

} // namespace engine
