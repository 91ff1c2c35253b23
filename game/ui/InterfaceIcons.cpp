/*
 * Paints the interface's icons from vector shapes and hands each painter to the shared atlas under
 * a name. The helpers draw parts such as a heart, a shield or a turning arrow around a given
 * point, and Register combines them into icons. Coordinates run from 0 to 1 with y upwards, and
 * Arc takes degrees where the trigonometry here uses radians. Painters draw their first shape
 * without setting a mode, so they count on starting in Add; after a switch to Cut, later shapes
 * remove paint until the mode is set back.
 */
#include "ui/InterfaceIcons.h"

#include <cmath>
#include <vector>

#include "ui/IconCanvas.h"
#include "ui/UiAtlas.h"

using engine::IconCanvas;
using engine::Vec2;

namespace {

constexpr float kPi = 3.14159265358979323846f;

void Heart(IconCanvas& c, Vec2 centre, float size) {
    const float r = 0.26f * size;
    c.Circle(centre + Vec2(-0.22f, 0.1f) * size, r);
    c.Circle(centre + Vec2(0.22f, 0.1f) * size, r);
    c.Polygon({centre + Vec2(-0.46f, 0.02f) * size, centre + Vec2(0.46f, 0.02f) * size,
               centre + Vec2(0.0f, -0.44f) * size});
}

// One closed outline, clockwise from the top centre: right shoulder, down to the bottom point, up
// the left side. `size` scales offsets of at most 0.48, so a size of 1 about fills the icon.
void ShieldShape(IconCanvas& c, Vec2 centre, float size) {
    std::vector<Vec2> p;
    p.push_back(centre + Vec2(0.0f, 0.46f) * size);
    p.push_back(centre + Vec2(0.4f, 0.32f) * size);
    for (int i = 0; i <= 8; ++i) {
        const float t = static_cast<float>(i) / 8.0f;
        // The lower edge curves in to a point.
        const float x = 0.4f * (1.0f - t);
        // The sine term is zero at both ends, so the edge leaves the shoulder at 0.32 and meets
        // the point at -0.48; at t = 0.5 it lifts the edge from -0.08 to about -0.02.
        const float y = 0.32f - t * 0.8f + 0.18f * std::sin(t * kPi * 0.5f) * (1.0f - t);
        p.push_back(centre + Vec2(x, y) * size);
    }
    // Mirrors the right edge from the bottom up. It starts at 7 because the point at t = 1 lies on
    // the axis and is already in the outline.
    for (int i = 7; i >= 0; --i) {
        const float t = static_cast<float>(i) / 8.0f;
        const float x = -0.4f * (1.0f - t);
        const float y = 0.32f - t * 0.8f + 0.18f * std::sin(t * kPi * 0.5f) * (1.0f - t);
        p.push_back(centre + Vec2(x, y) * size);
    }
    p.push_back(centre + Vec2(-0.4f, 0.32f) * size);
    c.Polygon(p);
}

// `base` is the middle of the bottom edge, not the centre. The case takes 62 % of the height; the
// circle rounds the shoulder where the triangular nose begins.
void Bullet(IconCanvas& c, Vec2 base, float width, float height) {
    c.RoundRect(base + Vec2(-0.5f * width, 0.0f), base + Vec2(0.5f * width, 0.62f * height), 0.08f * width);
    c.Circle(base + Vec2(0.0f, 0.62f * height), 0.5f * width);
    c.Polygon({base + Vec2(-0.5f * width, 0.62f * height), base + Vec2(0.5f * width, 0.62f * height),
               base + Vec2(0.0f, height)});
}

// `size` is the reach of an arm from the centre, so the whole sign is twice that across.
void Plus(IconCanvas& c, Vec2 centre, float size, float width) {
    c.Line(centre - Vec2(size, 0), centre + Vec2(size, 0), width);
    c.Line(centre - Vec2(0, size), centre + Vec2(0, size), width);
}

// A ring with an arrow head at its end, turning counter-clockwise.
void TurnArrow(IconCanvas& c, Vec2 centre, float radius, float width) {
    // Sweeps 270 degrees, from 110 to 380, which leaves a gap between 20 and 110 degrees.
    c.Arc(centre, radius, width, 110.0f, 40.0f + 360.0f - 20.0f);
    const float a = 110.0f * kPi / 180.0f;
    const Vec2 tip = centre + radius * Vec2(std::cos(a), std::sin(a));
    // Unit vectors at the angle `a`: `along` follows the circle counter-clockwise and `out` points
    // away from the centre. The head is sized by the line width, so it keeps its proportion to the
    // ring.
    const Vec2 along(-std::sin(a), std::cos(a)), out(std::cos(a), std::sin(a));
    c.Polygon({tip + out * (1.6f * width), tip - out * (1.6f * width), tip + along * (2.0f * width)});
}

void Bolt(IconCanvas& c, Vec2 centre, float size) {
    c.Polygon({centre + Vec2(0.08f, 0.48f) * size, centre + Vec2(-0.28f, -0.04f) * size,
               centre + Vec2(-0.02f, -0.04f) * size, centre + Vec2(-0.12f, -0.48f) * size,
               centre + Vec2(0.28f, 0.06f) * size, centre + Vec2(0.02f, 0.06f) * size});
}

// Alternates outer and inner corners, starting at 90 degrees so that one point stands straight up.
// Five points give ten corners 36 degrees apart.
void Star(IconCanvas& c, Vec2 centre, float outer, float inner, int points) {
    std::vector<Vec2> p;
    for (int i = 0; i < 2 * points; ++i) {
        const float a = kPi * 0.5f + static_cast<float>(i) * kPi / static_cast<float>(points);
        const float r = i % 2 ? inner : outer;
        p.push_back(centre + r * Vec2(std::cos(a), std::sin(a)));
    }
    c.Polygon(p);
}

// The four ticks run from half the radius to 1.35 times it, so they cross the ring and leave the
// middle open.
void Crosshair(IconCanvas& c, Vec2 centre, float radius, float width) {
    c.Ring(centre, radius, width);
    c.Line(centre + Vec2(0, radius * 0.5f), centre + Vec2(0, radius * 1.35f), width);
    c.Line(centre - Vec2(0, radius * 0.5f), centre - Vec2(0, radius * 1.35f), width);
    c.Line(centre + Vec2(radius * 0.5f, 0), centre + Vec2(radius * 1.35f, 0), width);
    c.Line(centre - Vec2(radius * 0.5f, 0), centre - Vec2(radius * 1.35f, 0), width);
}

// Points right: both arms start `size` to the left of `tip` and meet there.
void Chevron(IconCanvas& c, Vec2 tip, float size, float width) {
    c.Line(tip + Vec2(-size, size), tip, width);
    c.Line(tip + Vec2(-size, -size), tip, width);
}

// The triangle's base corners at 0.27 lie just inside the circle, which is about 0.28 wide to each
// side at that height, so the sides join without a step.
void Drop(IconCanvas& c, Vec2 centre, float size) {
    c.Circle(centre + Vec2(0, -0.12f) * size, 0.3f * size);
    c.Polygon({centre + Vec2(-0.27f, -0.02f) * size, centre + Vec2(0.27f, -0.02f) * size,
               centre + Vec2(0.0f, 0.46f) * size});
}

// For icons that need no further atlas argument; "Vignette" passes one and calls the atlas
// directly.
void Add(const char* name, engine::UiAtlas::Painter painter) { engine::UiAtlas::Shared().Add(name, std::move(painter)); }

} // namespace

void InterfaceIcons::Register() {
    Add("Health", [](IconCanvas& c) { Heart(c, Vec2(0.5f, 0.52f), 0.95f); });
    Add("Shield", [](IconCanvas& c) { ShieldShape(c, Vec2(0.5f, 0.5f), 0.95f); });
    Add("Ammo", [](IconCanvas& c) { Bullet(c, Vec2(0.5f, 0.06f), 0.3f, 0.88f); });
    Add("Reload", [](IconCanvas& c) { TurnArrow(c, Vec2(0.5f), 0.3f, 0.1f); });
    Add("Pause", [](IconCanvas& c) {
        c.RoundRect(Vec2(0.24f, 0.16f), Vec2(0.42f, 0.84f), 0.04f);
        c.RoundRect(Vec2(0.58f, 0.16f), Vec2(0.76f, 0.84f), 0.04f);
    });
    Add("Arrow", [](IconCanvas& c) {
        c.Polygon({Vec2(0.94f, 0.5f), Vec2(0.2f, 0.9f), Vec2(0.38f, 0.5f), Vec2(0.2f, 0.1f)});
    });
    // The currencies on the map's bar.
    Add("Coin", [](IconCanvas& c) {
        // Cutting a ring out of the disc leaves a rim and an inner disc.
        c.Circle(Vec2(0.5f), 0.44f);
        c.SetMode(IconCanvas::Mode::Cut);
        c.Ring(Vec2(0.5f), 0.3f, 0.06f);
    });
    Add("Gem", [](IconCanvas& c) {
        c.Polygon({Vec2(0.5f, 0.08f), Vec2(0.92f, 0.58f), Vec2(0.74f, 0.84f), Vec2(0.26f, 0.84f), Vec2(0.08f, 0.58f)});
        c.SetMode(IconCanvas::Mode::Cut);
        c.Line(Vec2(0.12f, 0.58f), Vec2(0.88f, 0.58f), 0.05f);
    });
    Add("Energy", [](IconCanvas& c) { Bolt(c, Vec2(0.5f), 0.95f); });
    Add("StickBase", [](IconCanvas& c) {
        // A faint fill under a full-strength rim. The opacity holds until it is set again, so it
        // must go back to 1 before the ring.
        c.SetOpacity(0.35f);
        c.Circle(Vec2(0.5f), 0.46f);
        c.SetOpacity(1.0f);
        c.Ring(Vec2(0.5f), 0.44f, 0.035f);
    });
    Add("StickKnob", [](IconCanvas& c) {
        c.SetOpacity(0.85f);
        c.Circle(Vec2(0.5f), 0.44f);
        c.SetOpacity(1.0f);
        c.Ring(Vec2(0.5f), 0.42f, 0.06f);
    });
    Add("StickZone", [](IconCanvas& c) {
        // Sixteen dashes of 11 degrees, one every 22.5, which leaves gaps of 11.5.
        for (int i = 0; i < 16; ++i) {
            const float a = static_cast<float>(i) * 22.5f;
            c.Arc(Vec2(0.5f), 0.42f, 0.03f, a, a + 11.0f);
        }
    });

    // The hurt glow: opaque at the rim, fading to nothing a third of the way in; drawn sliced over
    // the whole screen, so its middle stays clear.
    engine::UiAtlas::Shared().Add("Vignette", [](IconCanvas& c) {
        c.RoundRect(Vec2(0.0f), Vec2(1.0f), 0.0f);
        c.SetMode(IconCanvas::Mode::Cut);
        // Nested cuts that grow stronger inwards: the first is inset 0.025 at opacity 1/12, the
        // last 0.3 at opacity 1, which clears the middle completely.
        for (int i = 1; i <= 12; ++i) {
            const float inset = 0.3f * static_cast<float>(i) / 12.0f;
            c.SetOpacity(static_cast<float>(i) / 12.0f);
            c.RoundRect(Vec2(inset), Vec2(1.0f - inset), 0.1f);
        }
    }, 0.45f);

    // One icon per perk.
    Add("Perk_SHIELD_CAPACITY", [](IconCanvas& c) {
        // Drawn smaller and left of centre to leave the top right corner to the small plus.
        ShieldShape(c, Vec2(0.46f, 0.5f), 0.82f);
        c.SetMode(IconCanvas::Mode::Cut);
        Plus(c, Vec2(0.46f, 0.54f), 0.16f, 0.08f);
        // Back to Add, or the corner plus would cut into empty space and not show.
        c.SetMode(IconCanvas::Mode::Add);
        Plus(c, Vec2(0.8f, 0.8f), 0.1f, 0.06f);
    });
    Add("Perk_WEAPON_SPREAD", [](IconCanvas& c) {
        const Vec2 o(0.18f, 0.5f);
        // Three lines fan out from one point at 28 degrees to each side of the middle one; the
        // circle drawn last covers their joint.
        for (float a : {-28.0f, 0.0f, 28.0f}) {
            const float r = a * kPi / 180.0f;
            c.Line(o, o + 0.66f * Vec2(std::cos(r), std::sin(r)), 0.07f);
        }
        c.Circle(o, 0.09f);
    });
    Add("Perk_DUAL_WIELD", [](IconCanvas& c) {
        Bullet(c, Vec2(0.34f, 0.1f), 0.2f, 0.78f);
        Bullet(c, Vec2(0.66f, 0.1f), 0.2f, 0.78f);
    });
    Add("Perk_FIRE_RATE", [](IconCanvas& c) {
        // Tips at x = 0.42, 0.62 and 0.82; with arms 0.2 long in x, each chevron begins where the
        // one before it ends.
        for (int i = 0; i < 3; ++i) Chevron(c, Vec2(0.42f + 0.2f * static_cast<float>(i), 0.5f), 0.2f, 0.08f);
    });
    Add("Perk_HEALTH_CAPACITY", [](IconCanvas& c) {
        Heart(c, Vec2(0.45f, 0.48f), 0.8f);
        c.SetMode(IconCanvas::Mode::Cut);
        Plus(c, Vec2(0.45f, 0.5f), 0.14f, 0.07f);
        c.SetMode(IconCanvas::Mode::Add);
        Plus(c, Vec2(0.82f, 0.82f), 0.1f, 0.06f);
    });
    Add("Perk_DAMAGE", [](IconCanvas& c) {
        Star(c, Vec2(0.5f), 0.46f, 0.2f, 8);
        c.SetMode(IconCanvas::Mode::Cut);
        c.Circle(Vec2(0.5f), 0.1f);
    });
    Add("Perk_SHIELD_REGEN", [](IconCanvas& c) {
        // The shield reaches about 0.32 from the centre, so it stays inside the arrow's ring of
        // radius 0.42.
        ShieldShape(c, Vec2(0.5f), 0.62f);
        TurnArrow(c, Vec2(0.5f), 0.42f, 0.06f);
    });
    Add("Perk_HEALTH_LEECH", [](IconCanvas& c) {
        Heart(c, Vec2(0.56f, 0.42f), 0.72f);
        c.Line(Vec2(0.1f, 0.9f), Vec2(0.36f, 0.64f), 0.07f);
        c.Polygon({Vec2(0.44f, 0.56f), Vec2(0.24f, 0.62f), Vec2(0.38f, 0.76f)});
    });
    Add("Perk_RELOAD_SPEED", [](IconCanvas& c) {
        TurnArrow(c, Vec2(0.5f), 0.36f, 0.08f);
        Bolt(c, Vec2(0.5f), 0.5f);
    });
    Add("Perk_WEAPON_CAPACITY", [](IconCanvas& c) {
        c.RoundRect(Vec2(0.28f, 0.08f), Vec2(0.72f, 0.92f), 0.06f);
        c.SetMode(IconCanvas::Mode::Cut);
        // Four slots 0.1 high, 0.18 apart: the first starts at 0.2 and the last ends at 0.84,
        // within the body's top at 0.92.
        for (int i = 0; i < 4; ++i) {
            const float y = 0.2f + 0.18f * static_cast<float>(i);
            c.RoundRect(Vec2(0.36f, y), Vec2(0.64f, y + 0.1f), 0.03f);
        }
    });
    Add("Perk_MOVEMENT_SPEED", [](IconCanvas& c) {
        Chevron(c, Vec2(0.56f, 0.5f), 0.26f, 0.1f);
        Chevron(c, Vec2(0.84f, 0.5f), 0.26f, 0.1f);
        c.Line(Vec2(0.08f, 0.5f), Vec2(0.26f, 0.5f), 0.06f);
    });
    Add("Perk_ENEMY_PIERCING", [](IconCanvas& c) {
        c.Ring(Vec2(0.5f), 0.2f, 0.07f);
        // The shaft ends at 0.78, slightly inside the head that starts at 0.76, so no gap shows
        // between them.
        c.Line(Vec2(0.06f, 0.5f), Vec2(0.78f, 0.5f), 0.06f);
        c.Polygon({Vec2(0.96f, 0.5f), Vec2(0.76f, 0.62f), Vec2(0.76f, 0.38f)});
    });
    Add("Perk_ENEMY_CHAINING", [](IconCanvas& c) {
        c.Circle(Vec2(0.16f, 0.3f), 0.1f);
        c.Circle(Vec2(0.5f, 0.72f), 0.1f);
        c.Circle(Vec2(0.84f, 0.3f), 0.1f);
        c.Line(Vec2(0.16f, 0.3f), Vec2(0.5f, 0.72f), 0.05f);
        c.Line(Vec2(0.5f, 0.72f), Vec2(0.84f, 0.3f), 0.05f);
    });
    Add("Perk_WALL_RICOCHET", [](IconCanvas& c) {
        c.RoundRect(Vec2(0.08f, 0.1f), Vec2(0.92f, 0.2f), 0.02f);
        // The path comes down from the left, turns at (0.5, 0.3) just above the wall's top edge at
        // 0.2, and leaves to the upper right.
        c.Line(Vec2(0.14f, 0.86f), Vec2(0.5f, 0.3f), 0.07f);
        c.Line(Vec2(0.5f, 0.3f), Vec2(0.78f, 0.74f), 0.07f);
        c.Polygon({Vec2(0.9f, 0.92f), Vec2(0.68f, 0.8f), Vec2(0.86f, 0.68f)});
    });
    Add("Perk_WEAPON_BURN", [](IconCanvas& c) {
        Drop(c, Vec2(0.5f, 0.5f), 0.95f);
        c.SetMode(IconCanvas::Mode::Cut);
        // A smaller drop set lower, so the cut leaves a thin rim below and a solid tip above.
        Drop(c, Vec2(0.5f, 0.36f), 0.42f);
    });
    Add("Perk_WEAPON_FREEZE", [](IconCanvas& c) {
        // Three lines through the centre, at 90, 150 and 210 degrees, make six arms.
        for (int i = 0; i < 3; ++i) {
            const float a = static_cast<float>(i) * kPi / 3.0f + kPi / 2.0f;
            const Vec2 d(std::cos(a), std::sin(a));
            c.Line(Vec2(0.5f) - 0.4f * d, Vec2(0.5f) + 0.4f * d, 0.06f);
        }
        c.Circle(Vec2(0.5f), 0.08f);
    });
    Add("Perk_WEAPON_ELECTRIC", [](IconCanvas& c) { Bolt(c, Vec2(0.5f), 0.95f); });
    Add("Perk_WEAPON_POISON", [](IconCanvas& c) {
        Drop(c, Vec2(0.5f), 0.9f);
        c.SetMode(IconCanvas::Mode::Cut);
        c.Circle(Vec2(0.42f, 0.38f), 0.07f);
    });
    Add("Perk_WEAPON_ENERGY", [](IconCanvas& c) {
        c.Circle(Vec2(0.5f), 0.1f);
        c.Ring(Vec2(0.5f), 0.34f, 0.05f);
        c.Ring(Vec2(0.5f), 0.2f, 0.04f);
    });
    Add("Perk_WEAPON_CHOKE", [](IconCanvas& c) {
        // The two walls close from 0.72 apart on the left to 0.16 at x = 0.6, where a single line
        // carries on.
        c.Line(Vec2(0.08f, 0.86f), Vec2(0.6f, 0.58f), 0.07f);
        c.Line(Vec2(0.08f, 0.14f), Vec2(0.6f, 0.42f), 0.07f);
        c.Line(Vec2(0.6f, 0.5f), Vec2(0.92f, 0.5f), 0.07f);
    });
    Add("Perk_WEAPON_RANGE", [](IconCanvas& c) {
        Crosshair(c, Vec2(0.7f, 0.5f), 0.16f, 0.05f);
        c.Line(Vec2(0.06f, 0.5f), Vec2(0.4f, 0.5f), 0.05f);
        Chevron(c, Vec2(0.44f, 0.5f), 0.1f, 0.05f);
    });
    Add("Perk_CRIT_PROBABILITY", [](IconCanvas& c) {
        Crosshair(c, Vec2(0.5f), 0.26f, 0.06f);
        Star(c, Vec2(0.5f), 0.16f, 0.07f, 5);
    });
    Add("Perk_COUNT", [](IconCanvas& c) {
        // Twelve dashes of 15 degrees with equal gaps make a broken circle.
        for (int i = 0; i < 12; ++i) {
            const float a = static_cast<float>(i) * 30.0f;
            c.Arc(Vec2(0.5f), 0.34f, 0.05f, a, a + 15.0f);
        }
    });
}
