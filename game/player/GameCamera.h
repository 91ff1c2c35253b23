#pragma once
// Publishes the game camera's position and horizontal axes for other code (floating numbers face
// the camera with them). The axes are recomputed only when the camera turns.
#include <string_view>

#include "content/TypeBuilder.h"
#include "core/Handle.h"
#include "math/Types.h"
#include "services/Singleton.h"

namespace engine {
class CameraComponent;
}

class GameCamera : public Singleton<GameCamera> {
public:
    static inline engine::Vec3 forward{0, 0, 1}, back{0, 0, -1}, left{-1, 0, 0}, right{1, 0, 0};
    static inline engine::Vec3 position{0.0f}, up{0, 1, 0};

    engine::Quat lastRotation{1, 0, 0, 0};

    static void Describe(engine::TypeBuilder<GameCamera>& t) { DescribeSingleton(t); }
    std::string_view TypeName() const override { return "GameCamera"; }

    // The camera component on this object, found on first use.
    engine::CameraComponent* camera();
    void Publish();

protected:
    void OnFrame() override { Publish(); }

private:
    engine::Handle<engine::CameraComponent> camera_;
};
