#pragma once
// The world map's menu: shows the level nodes and starts a level when the pointer is released over
// a playable node that it pressed. Sliding off a node releases it without starting anything; a
// press that lands on an interface control is the control's, not the map's.
#include <string_view>
#include <vector>

#include "core/Handle.h"
#include "ui/Menu.h"
#include "progression/LevelNode.h"
#include "render/CameraComponent.h"


class MenuWorldMap : public Menu {
public:
    static void Describe(engine::TypeBuilder<MenuWorldMap>& t) {
        DescribeMenu(t);
        t.Field("levelNodes", &MenuWorldMap::levelNodes);
    }
    std::string_view TypeName() const override { return "MenuWorldMap"; }

    static constexpr float kRayLength = 100.0f; // units

    // The map's nodes; when the map scene is loaded again they are found anew.
    std::vector<engine::Handle<LevelNode>> levelNodes;
    engine::Handle<engine::CameraComponent> camera;
    bool touching = false;
    engine::Handle<LevelNode> levelNode; // the node under the pointer

    void OpenMenu() override;
    void CloseMenu() override;
    void UpdateUI() override;
    // The playable node with the highest id (the pilot taps it).
    LevelNode* HighestPlayableNode() const;

protected:
    void OnMenuFrame() override;

private:
    void FindNodes();
    void HandlePointer();
    int32_t finger_ = -1; // the pointer that pressed
};
