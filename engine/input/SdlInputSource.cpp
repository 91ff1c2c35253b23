#include "input/SdlInputSource.h"

#include <SDL.h>

#include "input/InputState.h"
#include "input/KeyCode.h"

namespace engine {

namespace {

KeyCode MapKey(SDL_Scancode code) {
    switch (code) {
    case SDL_SCANCODE_W: return KeyCode::W;
    case SDL_SCANCODE_A: return KeyCode::A;
    case SDL_SCANCODE_S: return KeyCode::S;
    case SDL_SCANCODE_D: return KeyCode::D;
    case SDL_SCANCODE_UP: return KeyCode::UpArrow;
    case SDL_SCANCODE_DOWN: return KeyCode::DownArrow;
    case SDL_SCANCODE_LEFT: return KeyCode::LeftArrow;
    case SDL_SCANCODE_RIGHT: return KeyCode::RightArrow;
    case SDL_SCANCODE_R: return KeyCode::R;
    case SDL_SCANCODE_ESCAPE:
    case SDL_SCANCODE_AC_BACK: return KeyCode::Escape;
    case SDL_SCANCODE_SPACE: return KeyCode::Space;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return KeyCode::Return;
    case SDL_SCANCODE_TAB: return KeyCode::Tab;
    default: return KeyCode::None;
    }
}

int MapButton(uint8_t button) {
    switch (button) {
    case SDL_BUTTON_LEFT: return kMouseLeft;
    case SDL_BUTTON_RIGHT: return kMouseRight;
    case SDL_BUTTON_MIDDLE: return kMouseMiddle;
    default: return -1;
    }
}

} // namespace

int SdlInputSource::SlotFor(int64_t touchId, int64_t fingerId, bool allocate) {
    for (size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].used && slots_[i].touchId == touchId && slots_[i].fingerId == fingerId)
            return static_cast<int>(i);
    if (!allocate) return -1;
    for (size_t i = 0; i < slots_.size(); ++i)
        if (!slots_[i].used) {
            slots_[i] = {true, touchId, fingerId};
            return static_cast<int>(i);
        }
    return -1;
}

void SdlInputSource::Poll(InputState& state) {
    SDL_Window* window = SDL_GetKeyboardFocus();
    if (!window) window = SDL_GetMouseFocus();
    if (window) {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        if (w > 0 && h > 0) screen_ = Vec2(static_cast<float>(w), static_cast<float>(h));
    }
    if (screen_.x > 0) state.SetScreenSize(screen_);
    const float height = state.screenSize().y;

    // Keys held while the window lost focus would otherwise stay down.
    bool focused = SDL_GetKeyboardFocus() != nullptr;
    if (hadFocus_ && !focused) {
        state.ReleaseAll();
        for (FingerSlot& s : slots_) s.used = false;
    }
    hadFocus_ = focused;

    SDL_PumpEvents();
    SDL_Event events[64];
    int n;
    while ((n = SDL_PeepEvents(events, 64, SDL_GETEVENT, SDL_KEYDOWN, SDL_MULTIGESTURE)) > 0) {
        for (int i = 0; i < n; ++i) {
            const SDL_Event& e = events[i];
            switch (e.type) {
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                if (!e.key.repeat) state.SetKey(MapKey(e.key.keysym.scancode), e.type == SDL_KEYDOWN);
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break; // the finger already reports it
                state.SetMousePosition(Vec2(static_cast<float>(e.motion.x), height - static_cast<float>(e.motion.y)));
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID) break;
                state.SetMousePosition(Vec2(static_cast<float>(e.button.x), height - static_cast<float>(e.button.y)));
                state.SetMouseButton(MapButton(e.button.button), e.type == SDL_MOUSEBUTTONDOWN);
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break; // the mouse already reports it
                Vec2 p(e.tfinger.x * state.screenSize().x, (1.0f - e.tfinger.y) * height);
                int id = SlotFor(e.tfinger.touchId, e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
                if (id < 0) break;
                if (e.type == SDL_FINGERDOWN)
                    state.fingers().Down(id, p);
                else if (e.type == SDL_FINGERMOTION)
                    state.fingers().Move(id, p);
                else {
                    state.fingers().Up(id, p);
                    slots_[static_cast<size_t>(id)].used = false;
                }
                break;
            }
            default: break; // other devices
            }
        }
    }
}

} // namespace engine
