#pragma once
// The small character standing at the highest playable node of the world map. It walks to a newly
// unlocked node on the map's navigation mesh (or straight there when the map has none) and turns
// to the spot's facing once it has arrived; when the map is laid out anew (a phone turned) it
// moves with its spot.
#include <string_view>

#include "content/TypeBuilder.h"
#include "core/Handle.h"
#include "services/Singleton.h"
#include "animation/AnimationController.h"
#include "navigation/NavAgent.h"


class WorldMapCharacter : public Singleton<WorldMapCharacter> {
public:
    static void Describe(engine::TypeBuilder<WorldMapCharacter>& t) {
        DescribeSingleton(t);
        t.Field("anim", &WorldMapCharacter::anim);
        t.Field("walkSpeed", &WorldMapCharacter::walkSpeed);
    }
    std::string_view TypeName() const override { return "WorldMapCharacter"; }

    static constexpr float kWalkAnimSpeed = 1.25f; // "Speed" while a walk starts
    static constexpr float kArriveDistance = 2.0f; // units left when it counts as arrived
    static constexpr float kTurnRate = 4.0f;       // share of the turn per game second

    engine::Handle<engine::AnimationController> anim; // float parameter "Speed"
    engine::Handle<engine::NavAgent> characterNav;
    engine::Handle<engine::GameObject> newTrans;       // the spot it walks to
    double arriveTime = 0;                              // game time of arrival; negative while walking
    float walkSpeed = 3.5f; // units per second when walking without a navigation mesh

    void MoveToSpotViaNav(engine::GameObject* newSpot);
    void MoveToSpotInstantly(engine::GameObject* newSpot);
    bool walking() const { return arriveTime < 0; }

protected:
    void OnSingletonCreate() override;
    void OnFrame() override;

private:
    bool direct_ = false; // walking straight, without the agent
    engine::Vec3 spotAt_{0.0f}; // where its spot stood last frame
};
