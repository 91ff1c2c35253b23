#pragma once
// The look every menu shares, laid over what its content authored: panels and buttons take the
// interface atlas's rounded shapes (as the HUD, the perk cards and the consent question do) in the
// colours they were given. It is applied when a menu is created, so a button or panel added to any
// menu's content takes the look without naming a sprite; an image that names its own sprite, and
// full-screen dims, stay as they are.
namespace engine {
class GameObject;
} // namespace engine

namespace MenuStyle {

constexpr float kPanelCorner = 28.0f;  // canvas units: the rounded corners of a menu's panels
constexpr float kButtonCorner = 18.0f; // canvas units: the rounded corners of its buttons

// Restyles the images under `root` (inactive ones too).
void Apply(engine::GameObject& root);

} // namespace MenuStyle
