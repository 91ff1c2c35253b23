#pragma once
// An unlockable, selectable cosmetic part with an identifier (its preference key: 1 unlocked, 0
// locked). Every part counts as unlocked; the stored flag is kept for the menus that show it.
#include <string>
#include <string_view>

#include "content/TypeBuilder.h"
#include "core/Component.h"
#include "math/Types.h"

class Body;

class BodyPart : public engine::Component {
public:
    std::string id;
    bool unlocked = false;

    static void Describe(engine::TypeBuilder<BodyPart>& t) { DescribePart(t); }
    template <typename T> static void DescribePart(engine::TypeBuilder<T>& t) { t.Field("id", &BodyPart::id); }
    std::string_view TypeName() const override { return "BodyPart"; }

    const std::string& Id() const { return id; }
    virtual bool IsUnlocked() { return true; }
    static bool IsUnlocked(std::string_view /*id*/) { return true; }
    virtual void Unlock();
    virtual void Lock();
    virtual bool Select() { return false; }
    engine::Color GetGibsColor() const { return engine::Color{1, 0, 0, 1}; }
    // Stops the part's animation controller.
    void StopAnimations();
    // A body of a random identifier among the known bodies, shadows off, on the "UI" layer, named
    // "RandomBodyPart"; nullptr when none can be built.
    static Body* CreateRandom();

protected:
    void OnStart() override { FirstActive(); }
    virtual void FirstActive();
};
