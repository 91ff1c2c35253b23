#pragma once
// Watches a level run from outside the game and keeps its figures: per room the enemies killed, the
// damage taken and the time to clear it; the damage by enemy kind; and the state hash taken at the
// level end. It reads the game's state once per frame, after
// the frame's hooks and before rendering, and changes nothing in it (the hit witness it puts on the
// character only listens).
//
// A room counts as cleared when its exit (EAST) door starts opening while it is the current room;
// its time runs from the frame it became current to that moment (or to the level end). The state
// hash is taken over the last frame before the level end began, because passing the last exit
// removes the character within that same frame.
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "StateHash.h"
#include "core/Handle.h"
#include "core/RuntimeSystem.h"
#include "math/Types.h"
#include "progression/E_PERK.h"
#include "session/E_ENEMY_TYPE.h"

namespace engine {
class GameObject;
class RenderSystem;
} // namespace engine
class LevelRoom;

class RunWitness : public engine::RuntimeSystem {
public:
    struct RoomOutcome {
        int number = 0;      // 1 = the start room
        int killed = 0;      // enemies seen in the room that left play
        int64_t damage = 0;  // damage of the hits taken in it, before shields
        double entered = 0;  // game seconds
        double finished = 0; // game seconds: cleared, or the level end
        bool cleared = false;
    };

    RunWitness();

    // Screenshots of each clearing go to `directory` as room_NN.png (needs a rendering backend
    // that captures). Room lines go to `out` as rooms finish.
    void SetScreenshots(engine::RenderSystem* render, std::filesystem::path directory);
    void PrintRooms(std::FILE* out) { roomsOut_ = out; }
    // Level after level (the pilot playing from the map): a level that starts after the witnessed
    // one ended is witnessed afresh, so the figures and the hash are the last level's; its room
    // screenshots are named levelL_room_NN.png by level number (1 for node 0).
    void WitnessEveryLevel() { everyLevel_ = true; }

    void OnRender(engine::Runtime&) override;

    bool levelEnded() const { return ended_; }
    const std::vector<RoomOutcome>& rooms() const { return rooms_; }
    // Empty until the level end.
    const std::optional<std::string>& stateHash() const { return hash_; }
    int64_t shotsFired() const;
    // The state hash's figures as they stand now, with the shared generator's state and the current
    // room's enemies (kind, position, health): the checkpoints a recording keeps every 60 frames.
    std::string CheckpointHash() const;

    // The report's "stateHash" and "pilot" sections.
    void FillReport(nlohmann::json& report) const;

private:
    struct Vitals {
        bool valid = false;
        int32_t health = 0, maxHealth = 0;
        float shields = 0, maxShields = 0;
        engine::Vec3 position{0.0f};
        bool dead = false;
        int32_t xp = 0, xpLevel = -1;
        std::array<int32_t, static_cast<size_t>(E_PERK::COUNT)> perks{};
        std::array<int32_t, static_cast<size_t>(E_PERK::COUNT)> activePerks{};
    };

    static void OnHit(void* self, int32_t damage, E_ENEMY_TYPE kind);
    void Observe(double now);
    void EnterRoom(LevelRoom* room, double now);
    void FinishRoom(double now);
    void EndLevel(double now);
    void StartOver();
    void SnapshotVitals();
    std::string ComputeHash() const;
    void AddState(StateHash& h) const;

    std::vector<RoomOutcome> rooms_;
    engine::Handle<LevelRoom> room_;
    std::vector<engine::Handle<engine::GameObject>> seen_; // enemies seen in the current room
    bool roomOpen_ = false;
    bool started_ = false;
    bool ended_ = false;
    bool everyLevel_ = false;
    engine::Handle<engine::GameObject> levelObject_; // the witnessed level's manager
    std::array<int64_t, static_cast<size_t>(E_ENEMY_TYPE::COUNT) + 1> damageByKind_{};
    engine::Handle<engine::GameObject> witnessed_; // the character carrying our hit witness
    Vitals vitals_;
    std::optional<std::string> hash_;

    engine::RenderSystem* render_ = nullptr;
    std::filesystem::path screenshotDir_;
    std::FILE* roomsOut_ = nullptr;
};
