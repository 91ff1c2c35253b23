/*
 * Makes one draw per call, even without a parent, and shows or hides the parent by it.
 */
#include "ui/LayoutToggle.h"

#include "core/GameObject.h"
#include "math/Random.h"

void LayoutToggle::Toggle() {
    const bool on = engine::Random::Shared().Value() < probability;
    if (engine::GameObject* p = parent.Get()) p->SetActive(on);
}
