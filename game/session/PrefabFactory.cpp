/*
 * Looks up enemy kinds in a table of templates, rates them by difficulty, draws lists of kinds
 * within a budget and makes the enemies themselves. Lookups by kind go through EntryEnemy, which
 * finds a template's enemy component and caches it in the row. The static drawing methods work
 * from a plain EnemyDifficulties table and need no factory. PoolEnemies fills the pool ahead of
 * time; CreateEnemy wakes an enemy from it and falls back to BuildEnemy when none is to be had.
 * Bodies and weapons share one lookup by id.
 */
#include "session/PrefabFactory.h"

#include <algorithm>

#include <fmt/format.h>

#include "content/Template.h"
#include "content/TemplateLibrary.h"
#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Log.h"
#include "enemies/GeneralAI.h"
#include "enemies/IEnemy.h"
#include "math/Random.h"
#include "math/Rotation.h"
#include "net/Network.h"
#include "services/Job.h"
#include "services/Util.h"
#include "session/EnemyTypeNames.h"

namespace {
// Each merge shortens a list by one, so this also bounds how far it can shrink: 15 kinds with a
// limit of 3 end at 5, still above the limit.
constexpr int kMaxMerges = 10;
}

void PrefabFactory::Describe(engine::TypeBuilder<PrefabFactory>& t) {
    DescribeSingleton(t);
    t.Field("enemies", &PrefabFactory::enemies);
    t.Field("bodies", &PrefabFactory::bodies);
    t.Field("weapons", &PrefabFactory::weapons);
}

// Looks only at the components of the template's first root. A hit is cached in the row but a miss
// is not, so a row without an enemy is searched again at each call. The result is the template's
// prototype, used for its kind and settings, and the pointer is good only as long as that
// prototype exists.
IEnemy* PrefabFactory::EntryEnemy(EnemyEntry& entry) {
    if (entry.enemy) return entry.enemy;
    const engine::Template* t = entry.prefab.Get();
    if (!t || t->roots().empty()) return nullptr;
    const engine::TemplateNode& root = t->nodes()[static_cast<size_t>(t->roots().front())];
    for (const engine::TemplateComponent& c : root.components)
        if (auto* e = dynamic_cast<IEnemy*>(c.prototype.get())) return entry.enemy = e;
    return nullptr;
}

float PrefabFactory::GetEnemyDifficulty(E_ENEMY_TYPE type) {
    for (EnemyEntry& entry : enemies)
        if (IEnemy* e = EntryEnemy(entry); e && e->GetEnemyType() == type) return e->GetDifficulty();
    return EnemyDifficulties::kNoDifficulty;
}

// Asks for each kind in turn by its index, so the result can be indexed by the kind's value.
EnemyDifficulties PrefabFactory::Difficulties() {
    EnemyDifficulties table;
    for (size_t i = 0; i < table.values.size(); ++i)
        table.values[i] = GetEnemyDifficulty(static_cast<E_ENEMY_TYPE>(i));
    return table;
}

std::vector<E_ENEMY_TYPE> PrefabFactory::CreateEnemyList(float difficulty, const std::vector<EnemyChoice>& enemyChoices,
                                                         int maxEnemies, float progressThroughLevel,
                                                         bool ignoreProgressConstraints) {
    return CreateEnemyList(Difficulties(), difficulty, enemyChoices, maxEnemies, progressThroughLevel,
                           ignoreProgressConstraints);
}

E_ENEMY_TYPE PrefabFactory::GetHighestDifficultyEnemy(float difficulty, const std::vector<EnemyChoice>& fromChoices) {
    return GetHighestDifficultyEnemy(Difficulties(), difficulty, fromChoices);
}

// Spends the difficulty as a budget: each round offers the kinds that still fit, weighted by their
// own difficulty, and takes the picked one's cost off. With a budget of 10 and kinds of 3 and 5,
// picking 5 leaves 5, picking 3 then leaves 2, nothing fits any more and the list is {5, 3}; the
// last 2 go unspent.
std::vector<E_ENEMY_TYPE> PrefabFactory::CreateEnemyList(const EnemyDifficulties& table, float difficulty,
                                                         const std::vector<EnemyChoice>& enemyChoices, int maxEnemies,
                                                         float progressThroughLevel, bool ignoreProgressConstraints) {
    // The merging below reads the first two entries, so the limit may not fall under 2.
    maxEnemies = std::max(maxEnemies, 2);
    // The weight map keys choices by value: equal entries share one weight.
    std::vector<EnemyChoice> choices;
    for (const EnemyChoice& c : enemyChoices)
        if (std::find(choices.begin(), choices.end(), c) == choices.end()) choices.push_back(c);
    std::vector<float> weights(choices.size(), 0.0f);

    std::vector<E_ENEMY_TYPE> result;
    bool ignore = ignoreProgressConstraints;
    // Runs twice at most: the second pass starts only when ignore was false, and sets it to true.
    for (;;) {
        result.clear();
        float remaining = difficulty;
        while (remaining > 0 && !choices.empty()) {
            bool any = false;
            for (size_t i = 0; i < choices.size(); ++i) {
                const EnemyChoice& c = choices[i];
                const float w = table.Of(c.type);
                const bool inWindow = c.minProgress <= progressThroughLevel && progressThroughLevel <= c.maxProgress;
                // A weight of 0 marks a choice that is too dear or outside its progress window.
                // Kinds of zero difficulty also end up at 0, so they cannot keep the loop going
                // without using up budget.
                weights[i] = (w <= remaining && (ignore || inWindow)) ? w : 0.0f;
                any |= weights[i] > 0;
            }
            if (!any) break;
            const EnemyChoice picked = Util::WeightedChoice(std::span<const float>(weights), choices);
            result.push_back(picked.type);
            remaining -= table.Of(picked.type);
        }
        // Nothing could be picked inside the progress windows, so the draw is repeated without
        // them rather than leaving the room empty.
        if (result.empty() && !ignore) {
            ignore = true;
            continue;
        }
        break;
    }
    // Replaces the first two kinds by one worth at most their sum, if there is such a kind. With a
    // limit of 2, {3, 5, 4} becomes {8, 4} when a kind of 8 is among the choices. The progress
    // windows are not looked at here.
    for (int merges = 0; static_cast<int>(result.size()) > maxEnemies && merges < kMaxMerges; ++merges) {
        result[1] = GetHighestDifficultyEnemy(table, table.Of(result[0]) + table.Of(result[1]), enemyChoices);
        result.erase(result.begin());
    }
    return result;
}

// Finds the hardest kind that does not exceed the difficulty, or the easiest kind when all of them
// do. For kinds of 3, 5 and 8, a difficulty of 6 gives 5 and a difficulty of 2 gives 3. Of equal
// kinds the earlier one wins; COUNT comes back only when there are no choices.
E_ENEMY_TYPE PrefabFactory::GetHighestDifficultyEnemy(const EnemyDifficulties& table, float difficulty,
                                                      const std::vector<EnemyChoice>& fromChoices) {
    if (fromChoices.empty()) return E_ENEMY_TYPE::COUNT;
    E_ENEMY_TYPE best = E_ENEMY_TYPE::COUNT;
    float bestDifficulty = 0;
    for (const EnemyChoice& c : fromChoices) {
        const float d = table.Of(c.type);
        // The test for COUNT lets the first fitting kind in even if its difficulty is 0, which
        // would not beat the starting value.
        if (d <= difficulty && (best == E_ENEMY_TYPE::COUNT || d > bestDifficulty)) {
            best = c.type;
            bestDifficulty = d;
        }
    }
    if (best != E_ENEMY_TYPE::COUNT) return best;
    best = fromChoices.front().type;
    bestDifficulty = table.Of(best);
    for (const EnemyChoice& c : fromChoices)
        if (table.Of(c.type) < bestDifficulty) {
            best = c.type;
            bestDifficulty = table.Of(c.type);
        }
    return best;
}

void PrefabFactory::PrepareEnemies(const std::vector<E_ENEMY_TYPE>& kinds) {
    engine::TemplateLibrary* library = engine::TemplateLibrary::Current();
    if (!library) return;
    // Their state machines start jobs at every change of state: the blocks for them, ahead of time.
    Job::Reserve(kinds.size() * 8 + 64);
    for (EnemyEntry& entry : enemies) {
        IEnemy* proto = EntryEnemy(entry);
        if (!proto || entry.path.empty()) continue;
        const int count = static_cast<int>(std::count(kinds.begin(), kinds.end(), proto->GetEnemyType()));
        if (count == 0) continue;
        // The first entry of a kind is the one CreateEnemy takes.
        bool first = true;
        for (EnemyEntry& earlier : enemies) {
            // Compares addresses, so only rows above this one are searched for the same kind; a
            // later duplicate would otherwise have instances prepared that BuildEnemy passes over.
            if (&earlier == &entry) break;
            if (IEnemy* e = EntryEnemy(earlier); e && e->GetEnemyType() == proto->GetEnemyType()) first = false;
        }
        if (!first) continue;
        library->Prepare(library->Load(entry.path), count);
        if (const auto* body = dynamic_cast<const GeneralAI*>(proto); body && !body->enemyUIPrefab.empty())
            library->Prepare(body->enemyUIPrefab.Get(), count);
    }
}

PrefabFactory::EnemyEntry* PrefabFactory::EntryFor(E_ENEMY_TYPE type) {
    for (EnemyEntry& entry : enemies)
        if (IEnemy* proto = EntryEnemy(entry); proto && proto->GetEnemyType() == type) return &entry;
    return nullptr;
}

// COUNT is refused as well, since it stands for no kind; GetHighestDifficultyEnemy can return it.
bool PrefabFactory::Pooled(E_ENEMY_TYPE type) {
    return type != E_ENEMY_TYPE::HEAVY_DRONE_MINIBOSS && type != E_ENEMY_TYPE::HAMBERDER_MINIBOSS &&
           type != E_ENEMY_TYPE::TANK_BOSS && type != E_ENEMY_TYPE::COUNT;
}

// The index into counts is the kind's value. Only kinds whose template was loaded add to the
// total, so the job reserve matches the enemies handed to the pool: 10 of them reserve 10 * 8 + 64
// = 144.
void PrefabFactory::PoolEnemies(const EnemyPool::Counts& counts) {
    engine::TemplateLibrary* library = engine::TemplateLibrary::Current();
    if (!library) return;
    int total = 0;
    for (size_t i = 0; i < counts.size(); ++i) {
        const auto type = static_cast<E_ENEMY_TYPE>(i);
        if (counts[i] <= 0 || !Pooled(type)) continue;
        EnemyEntry* entry = EntryFor(type);
        if (!entry || entry->path.empty()) continue; // CreateEnemy says why when a room asks
        if (const engine::Template* t = library->Load(entry->path)) {
            pool_.Fill(type, *t, counts[i]);
            total += counts[i];
        }
    }
    // Their state machines start jobs at every change of state: the blocks for them, ahead of time.
    Job::Reserve(static_cast<size_t>(total) * 8 + 64);
}

IEnemy* PrefabFactory::CreateEnemy(E_ENEMY_TYPE type, engine::Vec3 position, engine::Quat rotation) {
    // Done before the pool is asked, so that a woken turret is unrotated just like a newly built
    // one.
    if (type == E_ENEMY_TYPE::TURRET) rotation = engine::Rotation::Identity();
    if (IEnemy* woken = pool_.Wake(type, position, rotation)) return woken;
    return BuildEnemy(type, position, rotation);
}

IEnemy* PrefabFactory::BuildEnemy(E_ENEMY_TYPE type, engine::Vec3 position, engine::Quat rotation) {
    // Repeated here because BuildEnemy can also be called directly, without passing through
    // CreateEnemy.
    if (type == E_ENEMY_TYPE::TURRET) rotation = engine::Rotation::Identity();
    for (EnemyEntry& entry : enemies) {
        IEnemy* proto = EntryEnemy(entry);
        if (!proto || proto->GetEnemyType() != type) continue;
        // Leaves the loop for the error below; later rows of the same kind are not tried, as the
        // first row decides.
        if (entry.path.empty()) break;
        engine::GameObject* obj = nullptr;
        engine::Network* net = engine::Network::Current();
        // In a network session the object is made through the network; otherwise the local library
        // makes it.
        if (net && net->inSession()) obj = net->InstantiateSessionObject(entry.path, position, rotation);
        else if (engine::TemplateLibrary* lib = engine::TemplateLibrary::Current())
            obj = lib->Instantiate(entry.path, position, rotation);
        if (!obj) return nullptr;
        IEnemy* e = obj->GetComponent<IEnemy>();
        if (!e) engine::Log::ErrorF("{} has no enemy component", entry.path);
        return e;
    }
    engine::Log::ErrorF("No prefab path defined for enemy type {}!", ToString(type));
    return nullptr;
}

engine::GameObject* PrefabFactory::CreateFrom(const std::vector<PrefabEntry>& table, std::string_view id) {
    if (table.empty()) {
        engine::Log::ErrorF("PrefabFactory has no template for '{}': its table is empty", id);
        return nullptr;
    }
    // An id that matches no row falls back to the first row, so only an empty table counts as an
    // error.
    const PrefabEntry* chosen = &table.front();
    for (const PrefabEntry& e : table)
        if (e.id == id) {
            chosen = &e;
            break;
        }
    engine::TemplateLibrary* lib = engine::TemplateLibrary::Current();
    if (!lib || chosen->prefab.empty()) return nullptr;
    return lib->Instantiate(chosen->prefab.path(), engine::Vec3(0), engine::Rotation::Identity());
}

engine::GameObject* PrefabFactory::CreateBodyPrefab(std::string_view id) { return CreateFrom(bodies, id); }
engine::GameObject* PrefabFactory::CreateWeaponPrefab(std::string_view id) { return CreateFrom(weapons, id); }

// The draw is used directly as an index, so it relies on Range leaving out its upper bound. An
// empty table returns before any draw.
std::string PrefabFactory::RandomBodyPrefabId() {
    if (bodies.empty()) return {};
    return bodies[static_cast<size_t>(engine::Random::Shared().Range(0, static_cast<int>(bodies.size())))].id;
}
