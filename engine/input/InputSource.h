#pragma once
// Where input comes from: the SDL event queue, or a script (tests, autoplay). A poll writes every
// event since the previous poll into the state, in the order they happened.
namespace engine {

class InputState;

class InputSource {
public:
    virtual ~InputSource() = default;
    virtual void Poll(InputState& state) = 0;
};

} // namespace engine
