/*
 * Formats gun and character figures as the text a card shows, and lists those whose text differs
 * once a perk is added. Of computes both sets of figures, kStats turns a set into Readings, and
 * Lines and Write compare the readings row by row. For and WriteFor feed these two from a player's
 * perks and gun, while Current fills the same Figures from the live objects and reads them through
 * the same table. With hands out a view of one static vector, so its result has to be used before
 * the next call and the code must stay on one thread.
 */
#include "progression/PerkPreview.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "player/SinglePlayerNetworkedPlayer.h"
#include "player/VitalStats.h"
#include "player/Weapon.h"

namespace {
// What the kStats readers take as input, filled either by computation in Of or by copying live
// values in Current.
struct Figures {
    WeaponStats gun;
    VitalStats vitals;
};

Figures Of(std::span<const E_PERK> perks, const WeaponRatings& ratings) {
    return {WeaponStats::Compute(ratings, perks), VitalStats::Compute(perks)};
}

// A figure as a card shows it, in a fixed buffer: reading the cards allocates nothing.
struct Reading {
    // Not null-terminated: size marks the end. view() points into this array, so it is valid no
    // longer than the Reading itself.
    std::array<char, 24> text{};
    size_t size = 0;
    std::string_view view() const { return {text.data(), size}; }
};

template <typename... Args> Reading Read(fmt::format_string<Args...> format, Args&&... args) {
    Reading r;
    const auto written = fmt::format_to_n(r.text.data(), r.text.size(), format, std::forward<Args>(args)...);
    // format_to_n reports the length the whole text would have had, not what it stored. A
    // 30-character result leaves 24 characters in the buffer, and without the min view() would run
    // past its end.
    r.size = std::min(written.size, r.text.size());
    return r;
}

Reading YesNo(bool v) { return Read("{}", v ? "yes" : "no"); }
// Rounds to the nearest whole percent, so 0.256 reads "26%" and a change too small to alter the
// rounded number does not show up in a preview.
Reading Percent(float fraction) { return Read("{}%", static_cast<int>(std::lround(fraction * 100.0f))); }

// Each figure a card can show, in the order shown: its name and how it reads.
struct Stat {
    std::string_view name;
    Reading (*read)(const Figures&);
};
// The precision chosen here also decides what counts as a change: ranges of 10.01 and 10.04 both
// read "10.0 m" and yield no line. A figure added here must also be copied in Current, which fills
// its Figures field by field.
constexpr Stat kStats[] = {
    {"DAMAGE", [](const Figures& f) { return Read("{}", f.gun.damage); }},
    {"FIRE RATE", [](const Figures& f) { return Read("{:.1f}/s", 1.0f / f.gun.attackPeriod); }},
    {"GUNS", [](const Figures& f) { return Read("{}", f.vitals.dualWield ? 2 : 1); }},
    {"MAGAZINE", [](const Figures& f) { return Read("{}", f.gun.capacity); }},
    {"RELOAD", [](const Figures& f) { return Read("{:.2f} s", f.gun.reloadPeriod); }},
    {"RANGE", [](const Figures& f) { return Read("{:.1f} m", f.gun.range); }},
    {"SHOTS", [](const Figures& f) { return Read("{}", f.gun.spreadShots); }},
    {"SPREAD", [](const Figures& f) { return Read("{}\u00b0", static_cast<int>(std::lround(f.gun.spreadAngle))); }},
    {"CRIT CHANCE", [](const Figures& f) { return Percent(f.gun.critProbability); }},
    {"PIERCE", [](const Figures& f) { return YesNo(f.gun.pierce); }},
    {"CHAIN", [](const Figures& f) { return Read("{}", f.gun.chain); }},
    {"RICOCHET", [](const Figures& f) { return YesNo(f.gun.ricochet); }},
    {"HEALTH", [](const Figures& f) { return Read("{}", f.vitals.maxHealth); }},
    {"SHIELDS", [](const Figures& f) { return Read("{}", static_cast<int>(std::lround(f.vitals.maxShields))); }},
    // The regeneration and the legs read against the unperked character.
    {"SHIELD REGEN", [](const Figures& f) { return Percent(f.vitals.shieldRegenRate / VitalStats{}.shieldRegenRate); }},
    {"HEAL PER KILL", [](const Figures& f) { return Read("{}", f.vitals.healthLeechAmount); }},
    {"SPEED", [](const Figures& f) { return Percent(f.vitals.speedMultiplier); }},
};

// The run's perks with the offered one after them, in storage kept from offer to offer.
std::span<const E_PERK> With(std::span<const E_PERK> taken, E_PERK perk) {
    // The returned span looks into this vector, so a second call overwrites the first result.
    // Passing that result back in as `taken` would make assign read from its own storage.
    static std::vector<E_PERK> with;
    if (with.capacity() == 0) with.reserve(64);
    with.assign(taken.begin(), taken.end());
    with.push_back(perk);
    return with;
}
} // namespace

std::vector<PerkPreview::Line> PerkPreview::Lines(std::span<const E_PERK> taken, const WeaponRatings& ratings,
                                                  E_PERK perk) {
    std::vector<Line> lines;
    // COUNT stands for an empty slot, which has nothing to preview.
    if (perk == E_PERK::COUNT) return lines;
    const Figures before = Of(taken, ratings), after = Of(With(taken, perk), ratings);
    for (const Stat& stat : kStats) {
        const Reading a = stat.read(before), b = stat.read(after);
        // The readings end with this iteration, hence the string copies. The name can stay a view
        // because it refers to a literal in the table.
        if (a.view() != b.view()) lines.push_back({stat.name, std::string(a.view()), std::string(b.view())});
    }
    return lines;
}

void PerkPreview::Write(std::span<const E_PERK> taken, const WeaponRatings& ratings, E_PERK perk, std::string& out) {
    // Cleared before the COUNT test, so an empty slot does not keep the text of an earlier offer.
    out.clear();
    if (perk == E_PERK::COUNT) return;
    const Figures before = Of(taken, ratings), after = Of(With(taken, perk), ratings);
    for (const Stat& stat : kStats) {
        const Reading a = stat.read(before), b = stat.read(after);
        if (a.view() == b.view()) continue;
        // The break goes before each line except the first, which leaves no trailing newline.
        if (!out.empty()) out += '\n';
        out.append(stat.name).append(" ").append(a.view()).append(" \u2192 ").append(b.view());
    }
}

void PerkPreview::WriteFor(SinglePlayerNetworkedPlayer& player, E_PERK perk, std::string& out) {
    const Weapon* gun = player.weapon.Get();
    Write(player.activePerks, gun ? gun->Ratings() : WeaponRatings{}, perk, out);
}

std::vector<PerkPreview::Line> PerkPreview::For(SinglePlayerNetworkedPlayer& player, E_PERK perk) {
    const Weapon* gun = player.weapon.Get();
    return Lines(player.activePerks, gun ? gun->Ratings() : WeaponRatings{}, perk);
}

std::vector<std::pair<std::string_view, std::string>> PerkPreview::Current(SinglePlayerNetworkedPlayer& player) {
    Figures f;
    if (Weapon* gun = player.weapon.Get()) {
        f.gun.damage = gun->Damage();
        f.gun.attackPeriod = gun->AttackPeriod();
        f.gun.range = gun->Range();
        f.gun.capacity = gun->Capacity();
        f.gun.reloadPeriod = gun->ReloadPeriod();
        f.gun.spreadShots = gun->SpreadShots();
        f.gun.spreadAngle = gun->SpreadAngle();
        f.gun.critProbability = gun->CritProbability();
        f.gun.pierce = gun->Pierce();
        f.gun.chain = gun->Chain();
        f.gun.ricochet = gun->Ricochet();
    } else {
        // The same default ratings that For and WriteFor fall back on, so previews and current
        // figures still agree without a gun.
        f.gun = WeaponStats::Compute(WeaponRatings{}, player.activePerks);
    }
    f.vitals.maxHealth = player.maxHealth;
    f.vitals.maxShields = player.maxShields;
    f.vitals.shieldRegenRate = player.shieldRegenRate;
    f.vitals.healthLeechAmount = player.healthLeechAmount;
    f.vitals.speedMultiplier = player.speedMultiplier;
    // Taken from whether a second gun exists, not from the perk list, so GUNS reads 2 once that
    // handle resolves.
    f.vitals.dualWield = static_cast<bool>(player.dualWeapon.Get());
    std::vector<std::pair<std::string_view, std::string>> out;
    for (const Stat& stat : kStats) out.emplace_back(stat.name, std::string(stat.read(f).view()));
    return out;
}

std::string PerkPreview::Text(const std::vector<Line>& lines) {
    std::string text;
    for (const Line& l : lines) {
        if (!text.empty()) text += '\n';
        // Must keep the same layout as the append chain in Write, since both are meant to give
        // identical text.
        text += fmt::format("{} {} \u2192 {}", l.stat, l.before, l.after);
    }
    return text;
}
