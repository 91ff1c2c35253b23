/*
 * Tells the type registry which progression classes and enums exist and under what names. The
 * enums go in first, as lists of name and value pairs, and the component classes follow, each
 * under a string equal to its class name. Nothing is kept here: the whole effect is on the
 * registry passed in.
 */
#include "progression/RegisterProgressionTypes.h"

#include "content/TypeRegistry.h"
#include "progression/E_HEALTH_MARKER_TYPE.h"
#include "progression/E_PERK.h"
#include "progression/GameData.h"
#include "progression/HealthMarker.h"
#include "progression/HealthObject.h"
#include "progression/LevelNode.h"
#include "progression/WorldMapCamera.h"
#include "progression/WorldMapCharacter.h"
#include "progression/PerkDebug.h"
#include "progression/PerkManager.h"
#include "progression/PerkSelectionUI.h"
#include "progression/TavPlayerPrefs.h"
#include "progression/XpBar.h"
#include "progression/XpObject.h"
#include "ui/StyleManager.h"

void RegisterProgressionTypes(engine::TypeRegistry& registry) {
    std::vector<std::pair<std::string, E_PERK>> perks;
    // Walks the numeric values, which relies on E_PERK running from 0 without gaps. The bound is
    // inclusive, so COUNT gets an entry too: with a COUNT of 3 the list would hold 0, 1, 2 and 3.
    for (int32_t i = 0; i <= static_cast<int32_t>(E_PERK::COUNT); ++i)
        perks.emplace_back(std::string(PerkName(static_cast<E_PERK>(i))), static_cast<E_PERK>(i));
    registry.RegisterEnum<E_PERK>("E_PERK", std::move(perks));
    // These names are typed by hand, unlike the perk names, so a new marker type needs its own
    // pair here.
    registry.RegisterEnum<E_HEALTH_MARKER_TYPE>("E_HEALTH_MARKER_TYPE",
                                                {{"HEALTH_DAMAGE", E_HEALTH_MARKER_TYPE::HEALTH_DAMAGE},
                                                 {"HEALTH_HEAL", E_HEALTH_MARKER_TYPE::HEALTH_HEAL},
                                                 {"SHIELDS_DAMAGE", E_HEALTH_MARKER_TYPE::SHIELDS_DAMAGE},
                                                 {"SHIELDS_HEAL", E_HEALTH_MARKER_TYPE::SHIELDS_HEAL},
                                                 {"CRIT_DAMAGE", E_HEALTH_MARKER_TYPE::CRIT_DAMAGE}});

    registry.Register<TavPlayerPrefs>("TavPlayerPrefs");
    registry.Register<GameData>("GameData");
    registry.Register<LevelNode>("LevelNode");
    registry.Register<WorldMapCharacter>("WorldMapCharacter");
    registry.Register<WorldMapCamera>("WorldMapCamera");
    registry.Register<XpObject>("XpObject");
    registry.Register<HealthObject>("HealthObject");
    registry.Register<HealthMarker>("HealthMarker");
    registry.Register<XpBar>("XpBar");
    registry.Register<PerkManager>("PerkManager");
    registry.Register<PerkSelectionUI>("PerkSelectionUI");
    registry.Register<PerkDebug>("PerkDebug");
    registry.Register<StyleManager>("StyleManager");
}
