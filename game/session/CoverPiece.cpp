/*
 * Maintains the list of enabled cover pieces and searches it for a hiding point near the coveree.
 * OnEnable and OnDisable keep the list current; GetBestCoverPoint walks it, drops pieces that are
 * claimed, dead, out of range or not on the coveree's side of the opponent, then weighs their
 * children by distance and angle. The search does not claim the piece it returns, so the same one
 * can be offered again until Claim is called.
 */
#include "session/CoverPiece.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/GameObject.h"
#include "core/Transform.h"

using engine::Vec3;

namespace {

// Degrees between two vectors; 90 when either is zero, so such a point is never chosen.
double AngleDegrees(Vec3 a, Vec3 b) {
    const double ax = a.x, ay = a.y, az = a.z, bx = b.x, by = b.y, bz = b.z;
    const double la = std::sqrt(ax * ax + ay * ay + az * az), lb = std::sqrt(bx * bx + by * by + bz * bz);
    if (la <= 0.0 || lb <= 0.0) return 90.0;
    // Rounding can push the quotient just past 1 or -1, where acos would return NaN.
    const double c = std::clamp((ax * bx + ay * by + az * bz) / (la * lb), -1.0, 1.0);
    const double degrees = std::acos(c) * (180.0 / 3.14159265358979323846);
    // Perpendicular or worse is never under the 90-degree limit, whatever acos rounds to.
    return c <= 0.0 ? std::max(degrees, 90.0) : degrees;
}

} // namespace

void CoverPiece::Describe(engine::TypeBuilder<CoverPiece>& t) { t.Field("isClaimed", &CoverPiece::isClaimed); }

void CoverPiece::OnEnable() {
    if (std::find(activeCoverPieces.begin(), activeCoverPieces.end(), this) == activeCoverPieces.end())
        activeCoverPieces.push_back(this);
}

void CoverPiece::OnDisable() { std::erase(activeCoverPieces, this); }

bool CoverPiece::GetBestCoverPoint(const engine::Transform* coveree, const engine::Transform* opponent, float range,
                                   Vec3& coverPoint, CoverPiece*& coverPiece) {
    coverPoint = Vec3(0.f);
    coverPiece = nullptr;
    if (!coveree || !opponent) return false;
    const Vec3 seeker = coveree->position();
    const Vec3 threat = opponent->position();
    // The dividing plane passes through the opponent, its normal toward the coveree.
    const Vec3 normal = seeker - threat;
    float best = std::numeric_limits<float>::infinity();
    for (CoverPiece* piece : activeCoverPieces) {
        if (piece->isClaimed || !piece->IsAlive()) continue;
        const Vec3 at = piece->transform().position();
        // With the opponent at x = 0 and the coveree at x = 10, a piece at x = 4 gives 40 and
        // stays, while one at x = -2 gives -20 and is skipped.
        if (glm::dot(at - threat, normal) <= 0.f) continue;
        if (glm::distance(at, seeker) > range) continue;
        double limit = 90.0;
        const engine::GameObject& o = piece->gameObject();
        for (size_t i = 0; i < o.childCount(); ++i) {
            const engine::GameObject* child = o.child(i);
            if (!child || !child->IsAlive()) continue;
            const Vec3 c = child->transform().position();
            const float d = glm::distance(c, seeker);
            // Written as a negation so that a NaN distance is rejected too; on a tie the earlier
            // point stays.
            if (!(d < best)) continue;
            // Zero means point, piece and opponent are in line. With the opponent at x = 0 and the
            // piece at x = 4, a point at x = 5 gives 0 degrees, and one at x = 3, on the exposed
            // side, gives 180 and fails.
            const double angle = AngleDegrees(at - c, threat - at);
            if (angle < limit) {
                coverPoint = c;
                coverPiece = piece;
                limit = angle;
                best = d;
            }
        }
    }
    // best stays infinite until a child is accepted, so a finite value means a point was found.
    return std::isfinite(best);
}
