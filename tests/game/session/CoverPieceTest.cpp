#include <cmath>
#include <initializer_list>

#include <gtest/gtest.h>

#include "core/GameObject.h"
#include "core/Runtime.h"
#include "session/CoverPiece.h"
#include "support/HeadlessWorld.h"

using engine::GameObject;
using engine::Vec3;

namespace {

// The opponent stands at the origin; the coveree at +x, so the dividing plane is x = 0.
struct CoverWorld : ::testing::Test {
    testing_support::HeadlessWorld w;
    GameObject* seeker = w.Create("Soldier");
    GameObject* player = w.Create("Player");

    void SetUp() override {
        CoverPiece::activeCoverPieces.clear();
        seeker->transform().SetPosition({10, 0, 0});
        player->transform().SetPosition({0, 0, 0});
    }

    // A piece at `at` with cover points at the given offsets from it.
    CoverPiece* Piece(Vec3 at, std::initializer_list<Vec3> points) {
        GameObject* o = w.Create("Cover");
        o->transform().SetPosition(at);
        for (Vec3 p : points) w.Create("Point", o)->transform().SetLocalPosition(p);
        return o->AddComponent<CoverPiece>();
    }

    bool Best(float range, Vec3& point, CoverPiece*& piece) {
        return CoverPiece::GetBestCoverPoint(&seeker->transform(), &player->transform(), range, point, piece);
    }
};

// Offset of a point from its piece so that (piece - point) makes `degrees` with the direction from
// the piece to the opponent, which is -x for pieces on the x axis.
Vec3 PointAt(float degrees, float length) {
    const float a = glm::radians(degrees);
    return {length * std::cos(a), 0.f, length * std::sin(a)};
}

} // namespace

TEST_F(CoverWorld, NearerPointWinsEvenAtALargerAngleSinceEachPieceStartsAt90) {
    // The first piece's point is about 3 from the coveree at 10 degrees; the second's about 2.2 at 89.
    Piece({6, 0, 0}, {PointAt(10, 1)});
    CoverPiece* second = Piece({8, 0, 0}, {PointAt(89, 1)});
    Vec3 point;
    CoverPiece* piece = nullptr;
    ASSERT_TRUE(Best(100, point, piece));
    EXPECT_EQ(piece, second);
    EXPECT_NEAR(glm::distance(point, Vec3(8, 0, 0) + PointAt(89, 1)), 0.f, 1e-4f);
}

TEST_F(CoverWorld, PointsAndPiecesThatAreNotUsed) {
    struct Case {
        const char* name;
        Vec3 piece;
        Vec3 offset;
        bool claimed;
        float range;
    };
    const Case cases[] = {
        {"piece on the dividing plane", {0, 0, 5}, {1, 0, 0}, false, 100},
        {"piece behind the opponent", {-3, 0, 0}, {1, 0, 0}, false, 100},
        {"point at exactly 90 degrees", {5, 0, 0}, {0, 0, 1}, false, 100},
        {"point on the opponent's side of its piece", {5, 0, 0}, {-1, 0, 0}, false, 100},
        {"claimed piece", {5, 0, 0}, {1, 0, 0}, true, 100},
        {"piece out of range", {5, 0, 0}, {1, 0, 0}, false, 4.9f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CoverPiece* p = Piece(c.piece, {c.offset});
        p->isClaimed = c.claimed;
        Vec3 point{7, 7, 7};
        CoverPiece* piece = p;
        EXPECT_FALSE(Best(c.range, point, piece));
        EXPECT_EQ(point, Vec3(0));
        EXPECT_EQ(piece, nullptr);
        engine::Runtime::Destroy(&p->gameObject());
    }
    EXPECT_TRUE(CoverPiece::activeCoverPieces.empty());
}

TEST_F(CoverWorld, WithinAPieceANearerPointMustAlsoHaveASmallerAngle) {
    // Child order: 30 degrees, then 45 degrees and nearer to the coveree: the second is refused.
    CoverPiece* p = Piece({5, 0, 0}, {PointAt(30, 1), PointAt(45, 2)});
    Vec3 point;
    CoverPiece* piece = nullptr;
    ASSERT_TRUE(Best(100, point, piece));
    EXPECT_EQ(piece, p);
    EXPECT_NEAR(glm::distance(point, Vec3(5, 0, 0) + PointAt(30, 1)), 0.f, 1e-4f);
    ASSERT_LT(glm::distance(Vec3(5, 0, 0) + PointAt(45, 2), Vec3(10, 0, 0)), glm::distance(point, Vec3(10, 0, 0)));

    // Claiming takes the piece out until it is released; a disabled piece leaves the list.
    p->Claim();
    EXPECT_FALSE(Best(100, point, piece));
    p->Release();
    p->SetEnabled(false);
    EXPECT_FALSE(Best(100, point, piece));
    p->SetEnabled(true);
    EXPECT_TRUE(Best(100, point, piece));
}
