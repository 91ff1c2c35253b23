/*
 * Drains SDL's input events into an InputState, translating key, button and axis codes and
 * flipping y so that it points up. Poll first settles the screen size and focus, because positions
 * are scaled by that size and a focus loss must release everything before new events are applied.
 * Fingers pass through a small slot table that gives them ids. At most one controller is open at a
 * time, and events from other pads are dropped by instance id.
 */
#include "input/SdlInputSource.h"

#include <SDL.h>

#include "core/Log.h"
#include "input/Gamepad.h"
#include "input/InputState.h"
#include "input/KeyCode.h"

namespace engine {

namespace {

// Works on scancodes, which name positions on the keyboard, not the letters printed there.
// Unmapped keys become None, which InputState::SetKey ignores.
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

// Other buttons give -1, which InputState::SetMouseButton rejects.
int MapButton(uint8_t button) {
    switch (button) {
    case SDL_BUTTON_LEFT: return kMouseLeft;
    case SDL_BUTTON_RIGHT: return kMouseRight;
    case SDL_BUTTON_MIDDLE: return kMouseMiddle;
    default: return -1;
    }
}

// SDL names the face buttons by the Xbox layout; here they become compass positions. The caller
// must test for -1 before casting the result to PadButton.
int MapPadButton(uint8_t button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return static_cast<int>(PadButton::South);
    case SDL_CONTROLLER_BUTTON_B: return static_cast<int>(PadButton::East);
    case SDL_CONTROLLER_BUTTON_X: return static_cast<int>(PadButton::West);
    case SDL_CONTROLLER_BUTTON_Y: return static_cast<int>(PadButton::North);
    case SDL_CONTROLLER_BUTTON_BACK: return static_cast<int>(PadButton::Back);
    case SDL_CONTROLLER_BUTTON_START: return static_cast<int>(PadButton::Start);
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return static_cast<int>(PadButton::LeftShoulder);
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return static_cast<int>(PadButton::RightShoulder);
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return static_cast<int>(PadButton::DPadUp);
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return static_cast<int>(PadButton::DPadDown);
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return static_cast<int>(PadButton::DPadLeft);
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return static_cast<int>(PadButton::DPadRight);
    default: return -1;
    }
}

// SDL's axes run -32768..32767 with y pointing down, triggers 0..32767.
void SetPadAxis(InputState& state, uint8_t axis, int16_t raw) {
    // Full deflection the negative way gives -32768 / 32767, just beyond -1;
    // InputState::SetPadAxis clamps it. The y axes are negated so that pushing a stick up reads
    // positive.
    const float v = static_cast<float>(raw) / 32767.0f;
    switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX: state.SetPadAxis(PadAxis::LeftX, v); break;
    case SDL_CONTROLLER_AXIS_LEFTY: state.SetPadAxis(PadAxis::LeftY, -v); break;
    case SDL_CONTROLLER_AXIS_RIGHTX: state.SetPadAxis(PadAxis::RightX, v); break;
    case SDL_CONTROLLER_AXIS_RIGHTY: state.SetPadAxis(PadAxis::RightY, -v); break;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT: state.SetPadAxis(PadAxis::LeftTrigger, v); break;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: state.SetPadAxis(PadAxis::RightTrigger, v); break;
    default: break;
    }
}

} // namespace

SdlInputSource::SdlInputSource() {
    // Without the subsystem the game plays on without a pad.
    padSubsystem_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!padSubsystem_) Log::WarningF("No game controller support: {}", SDL_GetError());
}

SdlInputSource::~SdlInputSource() {
    // The pad has to be closed while its subsystem is still up. The quit is paired with a
    // successful init only, since SDL counts the references.
    if (pad_) SDL_GameControllerClose(static_cast<SDL_GameController*>(pad_));
    if (padSubsystem_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlInputSource::OpenPad(int deviceIndex, InputState& state) {
    // The first pad wins: while one is open, further pads are left alone until ClosePad looks for
    // a successor.
    if (pad_ || !SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (!pad) return;
    pad_ = pad;
    // Device indices shift as pads come and go, so later events are matched by the instance id,
    // which stays with this pad.
    padInstance_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    Log::InfoF("Game controller connected: {}", SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "unnamed");
    state.SetPadConnected(true);
}

void SdlInputSource::ClosePad(int32_t instanceId, InputState& state) {
    if (!pad_ || instanceId != padInstance_) return;
    SDL_GameControllerClose(static_cast<SDL_GameController*>(pad_));
    // Must be cleared before the loop below, since OpenPad returns at once while a pad is open.
    // The state hears of the disconnect first too, so the old pad's buttons are released before a
    // successor reports itself connected.
    pad_ = nullptr;
    padInstance_ = -1;
    Log::Info("Game controller disconnected");
    state.SetPadConnected(false);
    // Another pad still plugged in takes over.
    for (int i = 0; i < SDL_NumJoysticks() && !pad_; ++i) OpenPad(i, state);
}

// Finds the slot of a device finger by touch device and finger id together, as two devices may use
// the same finger id. With allocate set, an unknown finger takes the lowest free slot: if 0 and 2
// are in use, it gets 1. Returns -1 when the finger is unknown and may not be added, or when all
// 16 slots are taken.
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
    // With neither focus, or with a zero size, the last good size in screen_ is kept.
    if (!window) window = SDL_GetMouseFocus();
    if (window) {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        if (w > 0 && h > 0) screen_ = Vec2(static_cast<float>(w), static_cast<float>(h));
    }
    // Until a window size has been seen, screen_ is zero and the state keeps the size it already
    // has.
    if (screen_.x > 0) state.SetScreenSize(screen_);
    const float height = state.screenSize().y;

    // Keys held while the window lost focus would otherwise stay down.
    bool focused = SDL_GetKeyboardFocus() != nullptr;
    // Fires only on the change from focused to unfocused. Freeing the slots matches the cancelled
    // fingers: one still on the glass finds no slot for its next motion and stays ignored until it
    // lands again.
    if (hadFocus_ && !focused) {
        state.ReleaseAll();
        for (FingerSlot& s : slots_) s.used = false;
    }
    hadFocus_ = focused;

    SDL_PumpEvents();
    SDL_Event events[64];
    int n;
    // Removes just the input range from the queue, up to 64 events at a time; 150 waiting events
    // take batches of 64, 64 and 22. Events outside the range stay queued for the shell.
    while ((n = SDL_PeepEvents(events, 64, SDL_GETEVENT, SDL_KEYDOWN, SDL_MULTIGESTURE)) > 0) {
        for (int i = 0; i < n; ++i) {
            const SDL_Event& e = events[i];
            switch (e.type) {
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                // After ReleaseAll a repeat would count as a fresh press, so repeats are dropped
                // here.
                if (!e.key.repeat) state.SetKey(MapKey(e.key.keysym.scancode), e.type == SDL_KEYDOWN);
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break; // the finger already reports it
                // SDL measures y from the top: at height 720, y 100 becomes 620.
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
                // Finger positions come as fractions of the window, so y 0.25 at height 720
                // becomes 540.
                Vec2 p(e.tfinger.x * state.screenSize().x, (1.0f - e.tfinger.y) * height);
                // Only a landing may claim a slot; a motion or lift of an untracked finger gives
                // -1 and is skipped.
                int id = SlotFor(e.tfinger.touchId, e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
                if (id < 0) break;
                if (e.type == SDL_FINGERDOWN)
                    state.fingers().Down(id, p);
                else if (e.type == SDL_FINGERMOTION)
                    state.fingers().Move(id, p);
                else {
                    state.fingers().Up(id, p);
                    // Freed after Up, so the id can serve the next finger that lands.
                    slots_[static_cast<size_t>(id)].used = false;
                }
                break;
            }
            // For an added device, which is a device index; for a removed one it is the instance
            // id.
            case SDL_CONTROLLERDEVICEADDED: OpenPad(e.cdevice.which, state); break;
            case SDL_CONTROLLERDEVICEREMOVED: ClosePad(e.cdevice.which, state); break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                // With no pad open padInstance_ is -1, which matches no device.
                if (e.cbutton.which == padInstance_)
                    if (const int b = MapPadButton(e.cbutton.button); b >= 0)
                        state.SetPadButton(static_cast<PadButton>(b), e.type == SDL_CONTROLLERBUTTONDOWN);
                break;
            case SDL_CONTROLLERAXISMOTION:
                if (e.caxis.which == padInstance_) SetPadAxis(state, e.caxis.axis, e.caxis.value);
                break;
            default: break; // other devices
            }
        }
    }
}

} // namespace engine
