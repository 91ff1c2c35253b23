/*
 * Builds a level as a chain of rooms joined door to door, then gives each link a difficulty and an
 * enemy list. Generate seeds the shared generator, computes the difficulties, shuffles the
 * ordinary rooms and walks that pool with CanConnect, inserting boss rooms at fixed positions. A
 * closing END link follows, and only then are enemies drawn, so adding or moving a random draw
 * changes everything drawn after it for the same seed. SeedFromName supplies a seed from text,
 * while ToJson and Hash turn finished links into a printable plan and a comparable number.
 */
#include "session/LevelGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/Log.h"
#include "math/Random.h"
#include "services/Util.h"
#include "session/Door.h"
#include "session/EnemyTypeNames.h"

namespace {

float InverseLerp(float a, float b, float x) {
    // A two-room level asks for the range 1 to 1; returning 0 avoids dividing by zero and selects
    // the start of the curve.
    if (a == b) return 0;
    return std::clamp((x - a) / (b - a), 0.0f, 1.0f);
}

float Lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

// The move-to-end shuffle: as many times as there are entries, move a random entry to the end.
void Shuffle(std::vector<int>& pool) {
    engine::Random& rng = engine::Random::Shared();
    for (size_t n = 0; n < pool.size(); ++n) {
        // Drawing index 0 from [1, 2, 3] gives [2, 3, 1]. An entry already moved can be drawn
        // again, and each pass costs one draw.
        const int i = rng.Range(0, static_cast<int>(pool.size()));
        const int picked = pool[static_cast<size_t>(i)];
        pool.erase(pool.begin() + i);
        pool.push_back(picked);
    }
}

} // namespace

bool LevelGenerator::CanConnect(const Room& room, const Room* other, E_DOOR_DIRECTION enterDirection,
                                E_DOOR_DIRECTION& exitDirection) {
    // Set before any return, so the caller gets a defined side even when the rooms do not connect.
    exitDirection = enterDirection;
    if (!other) return false;
    for (E_DOOR_DIRECTION a : room.doors)
        for (E_DOOR_DIRECTION b : other->doors)
            if (b == enterDirection && Door::CounterpartDirection(a) == enterDirection) {
                for (E_DOOR_DIRECTION d : other->doors)
                    if (d != enterDirection) {
                        exitDirection = d;
                        break;
                    }
                return true;
            }
    return false;
}

int32_t LevelGenerator::SeedFromName(std::string_view sessionName) {
    uint32_t sum = 0;
    for (size_t i = 0; i < sessionName.size(); ++i) {
        // The powers run 1, 100, 10000 and so on; from the sixth character on they exceed the int
        // range and saturate. "AB" gives 65 + 66 * 100 = 6665.
        const float power = std::pow(100.0f, static_cast<float>(i));
        // A float beyond the int range saturates, as the conversion of the power is specified.
        int32_t p;
        if (!(power < 2147483648.0f)) p = std::numeric_limits<int32_t>::max();
        else p = static_cast<int32_t>(power);
        const auto code = static_cast<uint32_t>(static_cast<int32_t>(static_cast<unsigned char>(sessionName[i])));
        // Unsigned arithmetic makes the wrap well defined; signed overflow would be undefined
        // behaviour.
        sum += code * static_cast<uint32_t>(p);
    }
    return static_cast<int32_t>(sum);
}

std::vector<LevelGenerator::Link> LevelGenerator::Generate(const Input& in, int nRooms, int seed) {
    Util::LogFormat("Generating level for node {} with seed {} ({} rooms)", in.nodeId, seed, nRooms);
    Util::LogFormat("Allowed enemy choices:");
    for (const EnemyChoice& c : in.enemyChoices)
        Util::LogFormat("\t{}: {}-{} (difficulty {})", ToString(c.type), c.minProgress, c.maxProgress,
                        in.difficulties.Of(c.type));

    // Has to come before the first shuffle, or the result would depend on earlier use of the
    // shared generator.
    engine::Random::Shared().InitState(seed);

    // Entry 0, the start room, stays at 0. With 5 rooms, limits 2 and 6 and a linear curve,
    // entries 1 to 4 become 2, 3.33, 4.67 and 6. The max keeps a negative count from becoming a
    // huge size.
    std::vector<float> d(static_cast<size_t>(std::max(nRooms, 0)), 0.0f);
    for (int j = 1; j < nRooms; ++j)
        d[static_cast<size_t>(j)] =
            Lerp(in.minDifficulty, in.maxDifficulty,
                 in.difficultyCurve.Evaluate(InverseLerp(1.0f, static_cast<float>(nRooms - 1), static_cast<float>(j))));

    std::vector<int> pool = in.allRooms;
    Shuffle(pool);

    // The chain of rooms and the links between them.
    std::vector<int> chain{in.startRoom};
    std::vector<Link> links;
    // The side through which the next ordinary room is to be joined; it changes only when such a
    // room is taken.
    E_DOOR_DIRECTION r = E_DOOR_DIRECTION::EAST;
    int attempts = 0;
    // Limits searches of the pool, not boss placements, so a set of rooms that cannot be joined
    // still ends the loop.
    const int attemptLimit = 10 * nRooms;
    auto lastExit = [&] { return links.empty() ? E_DOOR_DIRECTION::EAST : links.back().exitDirection; };
    auto append = [&](int next, E_DOOR_DIRECTION exit) {
        Link link;
        link.room = chain.back();
        link.nextRoom = next;
        link.exitDirection = exit;
        link.enterDirection = Door::CounterpartDirection(exit);
        links.push_back(std::move(link));
        chain.push_back(next);
    };
    if (attemptLimit >= 1) {
        while (static_cast<int>(chain.size()) < nRooms) {
            const int length = static_cast<int>(chain.size());
            int boss = -1;
            // The length is also the index the next room will get: with 8 rooms the bosses go to 4
            // and 7. With 2 rooms both tests match index 1 and the mid boss wins. An empty boss
            // list leaves the place to an ordinary room.
            if (length == nRooms / 2) boss = in.midBossRooms.empty() ? -1 : in.midBossRooms.front();
            else if (length == nRooms - 1) boss = in.endBossRooms.empty() ? -1 : in.endBossRooms.front();
            if (boss >= 0) {
                append(boss, lastExit());
                continue;
            }
            // A refill brings back rooms already used, so a long level can contain the same room
            // more than once.
            if (pool.empty()) {
                pool = in.allRooms;
                Shuffle(pool);
            }
            ++attempts;
            // Saves the side used for this join, because r is overwritten before the link is
            // appended.
            const E_DOOR_DIRECTION p = r;
            const Room& last = in.rooms[static_cast<size_t>(chain.back())];
            bool taken = false;
            for (size_t k = 0; k < pool.size(); ++k) {
                const int candidate = pool[k];
                const Room& c = in.rooms[static_cast<size_t>(candidate)];
                // Skips rooms not allowed this early in the level, and the last room itself, which
                // a refilled pool may offer again.
                if (length < c.minRoomNumber || candidate == chain.back()) continue;
                E_DOOR_DIRECTION exit;
                if (!CanConnect(last, &c, Door::CounterpartDirection(r), exit)) continue;
                // The connection is made through the running side; the candidate's first other door
                // becomes the new running side.
                r = exit;
                append(candidate, p);
                pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(k));
                taken = true;
                break;
            }
            // Nothing fitted, and the same pool would fail again at this length and side, so
            // emptying it forces a refill with all ordinary rooms on the next pass.
            if (!taken) pool.clear();
            // Reaching the limit leaves a chain shorter than nRooms; the END link is still added
            // below.
            if (attempts >= attemptLimit) break;
        }
    }

    // The last link: out of the final room through END.
    {
        Link last;
        last.room = links.empty() ? chain.back() : links.back().nextRoom;
        last.exitDirection = E_DOOR_DIRECTION::END;
        last.enterDirection = Door::CounterpartDirection(lastExit());
        links.push_back(std::move(last));
    }

    // One link per room in the chain: 8 rooms give 7 joins plus the END link. The loop bound also
    // keeps d in range when nRooms is 0 or negative and the END link stands alone.
    const int c = static_cast<int>(links.size());
    for (int j = 0; j < std::min(c, nRooms); ++j) {
        Link& link = links[static_cast<size_t>(j)];
        const Room& room = in.rooms[static_cast<size_t>(link.room)];
        link.difficulty = d[static_cast<size_t>(j)];
        const float budget = link.difficulty * room.difficultyMultiplier;
        engine::Log::Info(fmt::format("Creating room definition {} for difficulty {} x room multiplier {} = {}...", j,
                                      link.difficulty, room.difficultyMultiplier, budget));
        // Counted from the links actually made, so 8 links put boss enemies at 4 and 7, matching
        // the boss rooms of a full chain. An empty boss list falls through to a generated one.
        if (j == c / 2 && !in.midBossEnemies.empty()) link.enemies = in.midBossEnemies;
        else if (j == c - 1 && !in.endBossEnemies.empty()) link.enemies = in.endBossEnemies;
        else
            link.enemies = PrefabFactory::CreateEnemyList(in.difficulties, budget, in.enemyChoices, room.maxEnemies,
                                                          InverseLerp(0.0f, static_cast<float>(c), static_cast<float>(j)),
                                                          false);
    }
    return links;
}

nlohmann::ordered_json LevelGenerator::ToJson(const Input& in, const std::vector<Link>& links) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    auto name = [&](int i) -> nlohmann::ordered_json {
        // The last link's nextRoom of -1 ends up here and is written as null.
        if (i < 0 || static_cast<size_t>(i) >= in.rooms.size()) return nullptr;
        return in.rooms[static_cast<size_t>(i)].name;
    };
    for (const Link& l : links) {
        nlohmann::ordered_json enemies = nlohmann::ordered_json::array();
        for (E_ENEMY_TYPE e : l.enemies)
            enemies.push_back(ToString(e));
        nlohmann::ordered_json link;
        link["room"] = name(l.room);
        link["nextRoom"] = name(l.nextRoom);
        link["enterDirection"] = ToString(l.enterDirection);
        link["exitDirection"] = ToString(l.exitDirection);
        link["difficulty"] = l.difficulty;
        link["enemies"] = std::move(enemies);
        out.push_back(std::move(link));
    }
    return out;
}

uint64_t LevelGenerator::Hash(const std::vector<Link>& links) {
    // FNV-1a over the fields, budgets by their bit patterns.
    uint64_t h = 1469598103934665603ull;
    // Feeds the value in byte by byte, lowest first, so the digest does not depend on the
    // machine's byte order.
    auto mix = [&h](uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            h ^= (v >> (8 * i)) & 0xffu;
            h *= 1099511628211ull;
        }
    };
    for (const Link& l : links) {
        mix(static_cast<uint32_t>(l.room));
        mix(static_cast<uint32_t>(l.nextRoom));
        mix(static_cast<uint32_t>(l.enterDirection));
        mix(static_cast<uint32_t>(l.exitDirection));
        uint32_t bits;
        static_assert(sizeof(bits) == sizeof(l.difficulty));
        std::memcpy(&bits, &l.difficulty, sizeof bits);
        mix(bits);
        // Hashing the count first marks where one link's enemies end and the next link's fields
        // begin.
        mix(static_cast<uint32_t>(l.enemies.size()));
        for (E_ENEMY_TYPE e : l.enemies)
            mix(static_cast<uint32_t>(e));
    }
    return h;
}
