#pragma once
// The game's icons in the interface atlas, painted from vector shapes: the HUD's symbols ("Health",
// "Shield", "Ammo", "Reload", "Pause", "Arrow"), the currencies ("Coin", "Gem", "Energy"), the sticks ("StickBase", "StickKnob", "StickZone")
// and one icon per perk, named "Perk_" followed by the perk's member name ("Perk_FIRE_RATE";
// "Perk_COUNT" is the empty slot's).
namespace InterfaceIcons {

// Adds them to the shared atlas; repeated calls change nothing.
void Register();

} // namespace InterfaceIcons
