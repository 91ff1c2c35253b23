/*
 * Checks the floating numbers that show damage and healing: their text, colour, size, movement and
 * return to the pool. HealthMarker::Create picks a marker, places it at a small offset from the
 * given point and fills its text renderer from the kind and value. Advancing the world then lifts
 * and fades it until its two seconds are over. Because markers are reused, the tests also check
 * that time and size start afresh.
 */
#include <gtest/gtest.h>

#include "ProgressionWorld.h"
#include "core/Transform.h"
#include "progression/HealthMarker.h"
#include "render/WorldTextRenderer.h"
#include "ui/StyleManager.h"

namespace progression_test {
namespace {

using engine::Color;
using engine::Vec3;

TEST(HealthMarkerShows, SignAndColourPerKind) {
    ProgressionWorld w;
    engine::GameObject* styleObj = w.library.Instantiate("Prefabs/SinglePlayer/UI/StyleManager");
    ASSERT_NE(styleObj, nullptr);
    const StyleManager& style = *styleObj->GetComponent<StyleManager>();
    const Color black{0, 0, 0, 1};
    // Damage shows a minus and healing a plus, while zero has no sign. Kinds without a style
    // colour, among them the unlisted value 9, come out black with a plus. The last row negates
    // the smallest int32_t, whose positive counterpart 2147483648 does not fit in 32 bits, so the
    // text needs a wider type.
    struct Case {
        E_HEALTH_MARKER_TYPE type;
        int32_t value;
        const char* text;
        Color color;
    } cases[] = {
        {E_HEALTH_MARKER_TYPE::HEALTH_DAMAGE, 12, "-12", style.healthDamageColor},
        {E_HEALTH_MARKER_TYPE::HEALTH_HEAL, 25, "+25", style.healthColor},
        {E_HEALTH_MARKER_TYPE::HEALTH_DAMAGE, 0, "0", style.healthDamageColor},
        {E_HEALTH_MARKER_TYPE::SHIELDS_DAMAGE, 7, "-7", style.shieldsDamageColor},
        {E_HEALTH_MARKER_TYPE::SHIELDS_HEAL, 5, "+5", black},
        {E_HEALTH_MARKER_TYPE::CRIT_DAMAGE, 40, "-40", style.criticalDamageColor},
        {static_cast<E_HEALTH_MARKER_TYPE>(9), 3, "+3", black},
        {E_HEALTH_MARKER_TYPE::HEALTH_DAMAGE, -2147483647 - 1, "+2147483648", style.healthDamageColor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Vec3 at(2, 1, -3);
        HealthMarker* m = HealthMarker::Create(at, c.type, c.value);
        ASSERT_NE(m, nullptr);
        const float d = glm::distance(m->transform().position(), at);
        EXPECT_GE(d, 0.2f - 1e-4f);
        EXPECT_LE(d, 1.0f + 1e-4f);
        engine::WorldTextRenderer* text = m->textMesh.Get();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text, c.text);
        EXPECT_EQ(text->color, c.color);
        // Only alpha differs from the start colour, so the marker fades without changing hue.
        EXPECT_EQ(m->endColor, (Color{c.color.r, c.color.g, c.color.b, 0}));
    }
}

TEST(HealthMarkerShows, RisesFadesAndReturnsToItsPoolAfterTwoSeconds) {
    ProgressionWorld w;
    HealthMarker* m = HealthMarker::Create({0, 0, 0}, E_HEALTH_MARKER_TYPE::HEALTH_HEAL, 4);
    ASSERT_NE(m, nullptr);
    engine::WorldTextRenderer* text = m->textMesh.Get();
    // The start height is read back because Create offsets the marker from the point it was given.
    const float y0 = m->transform().position().y;
    w.world.Advance(1.0);
    EXPECT_NEAR(m->transform().position().y - y0, 0.5f, 0.02f);
    const float midAlpha = text->color.a;
    w.world.Advance(0.9);
    EXPECT_LT(text->color.a, midAlpha) << "fading out";
    EXPECT_TRUE(m->gameObject().activeSelf());
    // 1.0 + 0.9 = 1.9 s left the marker active; this brings it to 2.05 s, just past its lifetime.
    w.world.Advance(0.15);
    EXPECT_FALSE(m->gameObject().activeSelf());

    // Reused from the pool: a full two seconds again from its new start.
    HealthMarker* again = HealthMarker::Create({0, 0, 0}, E_HEALTH_MARKER_TYPE::HEALTH_DAMAGE, 4);
    EXPECT_EQ(again, m);
    EXPECT_NEAR(again->killTime - again->startTime, 2.0f, 1e-5f);
    EXPECT_NEAR(again->startTime, static_cast<float>(ProgressionWorld::Now()), 1e-4f);
}

} // namespace
} // namespace progression_test

namespace progression_test {
namespace {

// What the player deals, what it takes and what heals it never share a colour; crits stand out by
// size as well, and a reused marker does not keep the last one's size.
TEST(HealthMarkerShows, DealtTakenAndHealedApartAndCritsLarger) {
    ProgressionWorld w;
    ASSERT_NE(w.library.Instantiate("Prefabs/SinglePlayer/UI/StyleManager"), nullptr);
    struct Shown {
        engine::Color color;
        float size = 0;
    };
    // ASSERT macros return without a value and cannot be used in a lambda that returns one, so
    // null is checked by hand and an empty Shown stands in. Colour and size are copied out because
    // the marker itself will be reused.
    const auto show = [](E_HEALTH_MARKER_TYPE type, bool onPlayer) {
        HealthMarker* m = HealthMarker::Create({0, 0, 0}, type, 10, onPlayer);
        EXPECT_NE(m, nullptr);
        engine::WorldTextRenderer* text = m ? m->textMesh.Get() : nullptr;
        EXPECT_NE(text, nullptr);
        return text ? Shown{text->color, text->size} : Shown{};
    };
    // All five are made with the same value and no time passing, so each is a separate live marker
    // and differences come from kind and receiver alone.
    const auto dealt = show(E_HEALTH_MARKER_TYPE::HEALTH_DAMAGE, false);
    const auto taken = show(E_HEALTH_MARKER_TYPE::HEALTH_DAMAGE, true);
    const auto shieldTaken = show(E_HEALTH_MARKER_TYPE::SHIELDS_DAMAGE, true);
    const auto healed = show(E_HEALTH_MARKER_TYPE::HEALTH_HEAL, true);
    const auto crit = show(E_HEALTH_MARKER_TYPE::CRIT_DAMAGE, false);
    const engine::Color colours[] = {dealt.color, taken.color, shieldTaken.color, healed.color, crit.color};
    for (size_t i = 0; i < std::size(colours); ++i)
        for (size_t j = i + 1; j < std::size(colours); ++j) EXPECT_NE(colours[i], colours[j]) << i << " and " << j;
    EXPECT_GT(crit.size, dealt.size);
    EXPECT_GT(taken.size, dealt.size);
    w.world.Advance(2.5); // all back in the pool
    EXPECT_EQ(show(E_HEALTH_MARKER_TYPE::HEALTH_DAMAGE, false).size, dealt.size);
}

} // namespace
} // namespace progression_test
