#pragma once
// What an offered perk would change, before -> after, for the perk cards: the character's perks as
// they are and with the perk added go through the very computations the character (VitalStats) and
// its gun (WeaponStats) use, and every figure that reads differently is listed. Nothing here is
// written per perk, so a retuned perk previews its new numbers by itself.
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "player/WeaponStats.h"
#include "progression/E_PERK.h"

class SinglePlayerNetworkedPlayer;

class PerkPreview {
public:
    struct Line {
        std::string_view stat; // "DAMAGE", "FIRE RATE", ...
        std::string before, after;
    };

    // `taken`: the run's perks in pick order (repeats included); `ratings`: the gun's.
    static std::vector<Line> Lines(std::span<const E_PERK> taken, const WeaponRatings& ratings, E_PERK perk);
    // The same for the character's own perks and gun (default ratings without a gun).
    static std::vector<Line> For(SinglePlayerNetworkedPlayer& player, E_PERK perk);
    // The same figures as the character and its gun hold them now (read from them, not computed
    // from the perks): what a preview's "after" must equal once the perk is taken.
    static std::vector<std::pair<std::string_view, std::string>> Current(SinglePlayerNetworkedPlayer& player);
    // One "STAT before → after" per line.
    static std::string Text(const std::vector<Line>& lines);
    // Text(Lines(taken, ratings, perk)) written into `out`, whose room is kept: once it has grown to
    // the longest preview, an offer's cards are written without allocating.
    static void Write(std::span<const E_PERK> taken, const WeaponRatings& ratings, E_PERK perk, std::string& out);
    static void WriteFor(SinglePlayerNetworkedPlayer& player, E_PERK perk, std::string& out);
};
