#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "GameTypes.h"
#include "content/TemplateLibrary.h"
#include "content/TypeRegistry.h"
#include "game/player/PlayerWorld.h"
#include "player/Weapon.h"
#include "progression/E_PERK.h"
#include "progression/PerkManager.h"
#include "progression/PerkPreview.h"

namespace {

// A character holding the shipped pistol, with the template library in place so that a second gun
// can be made when dual wield is taken.
struct PreviewWorld {
    engine::TypeRegistry registry;
    engine::TemplateLibrary library{std::string(BREACHLINE_SOURCE_DIR) + "/content", registry};
    engine::TemplateLibrary* previous = nullptr;
    std::unique_ptr<playertest::PlayerWorld> w;
    SinglePlayerNetworkedPlayer* player = nullptr;

    PreviewWorld() {
        RegisterGameTypes(registry);
        previous = engine::TemplateLibrary::Current();
        engine::TemplateLibrary::SetCurrent(&library);
        w = std::make_unique<playertest::PlayerWorld>();
        player = w->MakePlayer();
        Weapon* gun = Weapon::CreateWeapon(SinglePlayerNetworkedPlayer::kDefaultWeaponId);
        EXPECT_NE(gun, nullptr);
        if (!gun) return;
        gun->owner = player;
        player->weapon = engine::Handle<Weapon>(gun);
    }
    ~PreviewWorld() {
        w.reset();
        engine::TemplateLibrary::SetCurrent(previous);
    }
};

std::map<std::string, std::string> Readings(SinglePlayerNetworkedPlayer& p) {
    std::map<std::string, std::string> out;
    for (auto& [name, value] : PerkPreview::Current(p)) out[std::string(name)] = value;
    return out;
}

bool Offerable(E_PERK perk) {
    return std::find(std::begin(PerkManager::NOT_IMPLEMENTED), std::end(PerkManager::NOT_IMPLEMENTED), perk) ==
           std::end(PerkManager::NOT_IMPLEMENTED);
}

// For every perk the game can offer, on a fresh run and on one with perks already stacked: the
// preview lists exactly the figures that change once the perk is really taken (ApplyPerk, the
// character's and the gun's own refresh), with the values read from them before and after.
TEST(PerkPreview, EveryPerkPreviewsWhatTakingItChanges) {
    const std::vector<std::vector<E_PERK>> histories = {
        {},
        {E_PERK::WEAPON_SPREAD, E_PERK::DUAL_WIELD, E_PERK::DAMAGE, E_PERK::SHIELD_CAPACITY, E_PERK::FIRE_RATE},
    };
    for (const auto& history : histories) {
        for (int32_t i = 0; i < static_cast<int32_t>(E_PERK::COUNT); ++i) {
            const auto perk = static_cast<E_PERK>(i);
            if (!Offerable(perk)) continue;
            SCOPED_TRACE(testing::Message() << PerkName(perk) << " after " << history.size() << " perks");
            PreviewWorld fx;
            for (E_PERK taken : history) fx.player->ApplyPerk(taken);
            const auto before = Readings(*fx.player);
            const auto preview = PerkPreview::For(*fx.player, perk);
            // What the cards are written with reads the same.
            std::string written = "left over from the last offer";
            PerkPreview::WriteFor(*fx.player, perk, written);
            EXPECT_EQ(written, PerkPreview::Text(preview));
            fx.player->ApplyPerk(perk);
            const auto after = Readings(*fx.player);

            std::map<std::string, const PerkPreview::Line*> listed;
            for (const auto& line : preview) listed[std::string(line.stat)] = &line;
            for (const auto& [stat, value] : before) {
                SCOPED_TRACE(stat);
                if (auto it = listed.find(stat); it != listed.end()) {
                    EXPECT_EQ(it->second->before, value);
                    EXPECT_EQ(it->second->after, after.at(stat));
                    EXPECT_NE(it->second->before, it->second->after);
                } else {
                    EXPECT_EQ(value, after.at(stat)) << "changed but not previewed";
                }
            }
            // Choke narrows a fan, so on a gun with no fan yet it has nothing to show; a second gun
            // is had once.
            const bool changesNothing = (perk == E_PERK::WEAPON_CHOKE && history.empty()) ||
                                        (perk == E_PERK::DUAL_WIELD && !history.empty());
            if (!changesNothing) {
                EXPECT_FALSE(preview.empty());
            }
        }
    }
}

TEST(PerkPreview, TextReadsOneFigurePerLineAndAnEmptySlotShowsNothing) {
    const WeaponRatings ratings{50, 50, 50, 50, 50};
    const std::vector<E_PERK> none;
    EXPECT_EQ(PerkPreview::Text(PerkPreview::Lines(none, ratings, E_PERK::HEALTH_CAPACITY)), "HEALTH 100 \u2192 125");
    EXPECT_EQ(PerkPreview::Text(PerkPreview::Lines(none, ratings, E_PERK::DUAL_WIELD)),
              "FIRE RATE 3.6/s \u2192 5.2/s\nGUNS 1 \u2192 2\nMAGAZINE 60 \u2192 120\nRELOAD 1.26 s \u2192 1.51 s");
    EXPECT_TRUE(PerkPreview::Lines(none, ratings, E_PERK::COUNT).empty());
    // One kept text written offer after offer holds only the last one.
    std::string card;
    PerkPreview::Write(none, ratings, E_PERK::DUAL_WIELD, card);
    PerkPreview::Write(none, ratings, E_PERK::HEALTH_CAPACITY, card);
    EXPECT_EQ(card, "HEALTH 100 \u2192 125");
    PerkPreview::Write(none, ratings, E_PERK::COUNT, card);
    EXPECT_EQ(card, "");
}

} // namespace
