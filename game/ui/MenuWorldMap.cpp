/*
 * Runs the map screen: keeps a list of level nodes sorted by id, refreshes them, and turns one
 * finger's press, slide and release into a level start. The pointer is followed each frame only
 * while the menu is open. `touching`, finger_ and levelNode carry a press from frame to frame, and
 * a node that got ButtonDown(true) is given ButtonDown(false) when the finger leaves it, lifts or
 * is lost, or the menu closes.
 */
#include "ui/MenuWorldMap.h"

#include <algorithm>

#include "core/GameObject.h"
#include "core/Runtime.h"
#include "core/Time.h"
#include "effects/DynamicsManager.h"
#include "input/Input.h"
#include "input/Touch.h"
#include "physics/Collider.h"
#include "physics/Physics.h"
#include "progression/LevelNode.h"
#include "render/CameraComponent.h"
#include "ui/UiSystem.h"

void MenuWorldMap::OpenMenu() {
    transitionTime = 0.5f;
    Menu::OpenMenu();
    if (engine::CameraComponent* c = engine::CameraComponent::main()) camera = engine::Handle<engine::CameraComponent>(c);
    UpdateUI();
}

void MenuWorldMap::CloseMenu() {
    transitionTime = 0.2f;
    Menu::CloseMenu();
    touching = false;
    finger_ = -1;
    // HandlePointer stops running once the menu is no longer open, so a node still held must be
    // released here.
    if (LevelNode* n = levelNode.Get()) n->ButtonDown(false);
    levelNode = {};
}

void MenuWorldMap::FindNodes() {
    // One dead handle is enough to search again, as happens when the nodes are destroyed with
    // their scene; otherwise the list is kept as it is.
    const bool stale = levelNodes.empty() ||
                       std::any_of(levelNodes.begin(), levelNodes.end(), [](const auto& n) { return !n.Get(); });
    if (!stale) return;
    std::vector<LevelNode*> found;
    gameObject().runtime().FindObjectsOfType<LevelNode>(found, true);
    // MenuFocus steps through the nodes in this order.
    std::sort(found.begin(), found.end(), [](const LevelNode* a, const LevelNode* b) { return a->nodeID() < b->nodeID(); });
    levelNodes.clear();
    for (LevelNode* n : found) levelNodes.emplace_back(n);
}

void MenuWorldMap::UpdateUI() {
    FindNodes();
    for (auto& n : levelNodes)
        if (LevelNode* node = n.Get()) node->UpdateUI();
}

// Null when no node is playable; dead handles are skipped.
LevelNode* MenuWorldMap::HighestPlayableNode() const {
    LevelNode* best = nullptr;
    for (const auto& n : levelNodes)
        if (LevelNode* node = n.Get(); node && node->IsPlayable() && (!best || node->nodeID() > best->nodeID())) best = node;
    return best;
}

void MenuWorldMap::OnMenuFrame() {
    if (isOpen) HandlePointer();
}

void MenuWorldMap::HandlePointer() {
    // The primary pointer: the finger that pressed, else the first finger landing this frame.
    const engine::Touch* pointer = nullptr;
    for (const engine::Touch& t : engine::Input::touches()) {
        if (touching ? t.fingerId == finger_ : t.phase == engine::TouchPhase::Began) {
            pointer = &t;
            break;
        }
    }
    const bool pressed = pointer && pointer->phase == engine::TouchPhase::Began;
    // A finger that moves without a tracked press is ignored until a new one lands.
    if (!touching && !pressed) return;
    if (touching && !pointer) {
        // The finger went away without a release we saw: let go of the node.
        touching = false;
        if (LevelNode* n = levelNode.Get()) n->ButtonDown(false);
        levelNode = {};
        return;
    }
    if (pressed) {
        // A press on an interface control (options, the currency bar) is not a press on the map.
        if (engine::UiSystem* ui = engine::UiSystem::Current(); ui && ui->IsPointerOverUi(pointer->position)) return;
        finger_ = pointer->fingerId;
    }
    const bool released = pointer->phase == engine::TouchPhase::Ended;
    const bool cancelled = pointer->phase == engine::TouchPhase::Canceled;

    engine::CameraComponent* cam = camera.Get();
    // The camera taken at opening may be gone by now; the main one then stands in for this frame.
    if (!cam) cam = engine::CameraComponent::main();
    engine::RaycastHit hit;
    bool didHit = false;
    if (cam) {
        const engine::Ray ray = cam->ScreenPointToRay(pointer->position);
        const DynamicsManager* dynamics = DynamicsManager::Instance();
        // Without a manager, or with a mask of zero, the ray tests all layers.
        const engine::LayerMask mask = dynamics && dynamics->worldMapMask ? dynamics->worldMapMask : engine::kAllLayers;
        didHit = engine::Physics::Raycast(ray.origin, ray.direction, hit, kRayLength, mask);
    }
    touching = didHit && !released && !cancelled;
    LevelNode* node = didHit && hit.collider ? hit.collider->gameObject().GetComponentInParent<LevelNode>() : nullptr;
    // Off the nodes, tracking ends: sliding from a node to bare map and back does nothing until
    // the next press, while sliding straight from one node onto another carries the press over.
    if (didHit && !node) touching = false;

    LevelNode* remembered = levelNode.Get();
    if (remembered && remembered != node) {
        // Slid off the node: release it without starting.
        remembered->ButtonDown(false);
        levelNode = {};
    }
    if (!node) return;
    if (levelNode.Get() != node) {
        // Pressed here, or slid over from elsewhere on the map: this is the node under the pointer.
        levelNode = engine::Handle<LevelNode>(node);
        node->ButtonDown(true);
    }
    if (released || cancelled) {
        node->ButtonDown(false);
        // State is cleared before PlayLevel, so if that closes this menu, CloseMenu finds no node
        // left to release.
        levelNode = {};
        finger_ = -1;
        if (released) node->PlayLevel();
    }
}
