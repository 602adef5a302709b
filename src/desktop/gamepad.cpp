// Opening game controllers and reading their sticks, triggers and buttons.
#include "desktop/gamepad.hpp"

#include <algorithm>
#include <cmath>

namespace railsite::desktop {

// The dead zone is taken from the length of the whole stick vector, not from each axis, so the
// direction is kept. A push to 0.5 gives (0.5 - 0.2) / 0.8 = 0.375, and a corner, where the raw
// length can pass 1, is capped at 1. The early return also keeps a centred stick from dividing by
// a zero length.
glm::vec2 stickFromAxes(Sint16 x, Sint16 y) {
    glm::vec2 v(static_cast<float>(x) / 32767.0f, -static_cast<float>(y) / 32767.0f);
    const float len = glm::length(v);
    if (len <= kStickDeadZone) return glm::vec2(0);
    const float scaled = std::min((len - kStickDeadZone) / (1 - kStickDeadZone), 1.0f);
    return v / len * scaled;
}

// Rescaled so the value starts from 0 at the edge of the dead zone instead of jumping: 0.525 gives
// 0.475 / 0.95 = 0.5. Negative readings clamp to 0.
float triggerFromAxis(Sint16 v) {
    const float t = std::clamp(static_cast<float>(v) / 32767.0f, 0.0f, 1.0f);
    return t <= kTriggerDeadZone ? 0 : (t - kTriggerDeadZone) / (1 - kTriggerDeadZone);
}

// Acts on changes between `last_` and `pad`. The focus moves before X is looked at, so when both
// come in one frame the press lands on the newly focused widget.
void PadFocus::update(const Pad& pad, const std::vector<rs::Widget*>& drawn,
                      const std::function<void(const char*, const rs::Widget&, float)>& observer) {
    std::vector<rs::Widget*> focusable;
    for (rs::Widget* w : drawn) {
        if (!w->isActiveAndEnabled()) continue;
        auto* b = dynamic_cast<rs::Button*>(w);
        if ((b && b->interactable) || dynamic_cast<rs::HoldButton*>(w)) focusable.push_back(w);
    }
    // A focused widget that is no longer drawn, enabled or interactable is not found here: a step
    // then starts from the first or last entry, and without a step the focus is dropped.
    const auto at = std::find(focusable.begin(), focusable.end(), focus_.tryGet());
    const bool inFocus = at != focusable.end();
    // Signed, and `n` is added before stepping back, so the remainder never goes negative: with 3
    // entries, back from 0 gives (0 + 3 - 1) % 3 = 2.
    const long n = static_cast<long>(focusable.size());
    if (n > 0 && pad.focusNext && !last_.focusNext)
        focus_ = rs::Ref<rs::Widget>(focusable[inFocus ? static_cast<std::size_t>((at - focusable.begin() + 1) % n) : 0]);
    else if (n > 0 && pad.focusPrev && !last_.focusPrev)
        focus_ = rs::Ref<rs::Widget>(
            focusable[static_cast<std::size_t>(inFocus ? (at - focusable.begin() + n - 1) % n : n - 1)]);
    else if (!inFocus)
        focus_ = nullptr;

    if (pad.press && !last_.press) {
        if (auto* b = dynamic_cast<rs::Button*>(focus_.tryGet())) {
            if (observer) observer("press", *b, 0);
            b->press();
        } else if (auto* h = dynamic_cast<rs::HoldButton*>(focus_.tryGet())) {
            if (observer) observer("hold", *h, 0);
            h->pressDown();
            // Kept apart from the focus, so the release reaches this button even if the D-pad has
            // moved on while X was down.
            held_ = rs::Ref<rs::HoldButton>(h);
        }
    } else if (!pad.press && last_.press) {
        if (rs::HoldButton* h = held_.tryGet()) {
            if (observer) observer("release", *h, 0);
            h->release();
        }
        held_ = nullptr;
    }
    // Must come last: the tests above need the previous frame's state, or a held button would act
    // again every frame.
    last_ = pad;
}

Gamepads::Gamepads() {
    // Without the subsystem (no permission on the devices) the game is played without a pad.
    subsystem_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!subsystem_) return;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) openDevice(i);
}

Gamepads::~Gamepads() {
    // Controllers are closed before the subsystem they belong to is shut down.
    for (auto* c : open_) SDL_GameControllerClose(c);
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void Gamepads::openDevice(int index) {
    if (!SDL_IsGameController(index)) return;
    SDL_GameController* c = SDL_GameControllerOpen(index);
    if (!c) return;
    if (std::find(open_.begin(), open_.end(), c) == open_.end()) open_.push_back(c);
}

void Gamepads::handle(const SDL_Event& e) {
    if (!subsystem_) return;
    if (e.type == SDL_CONTROLLERDEVICEADDED) {
        // For an added device `which` is a device index; for a removed one it is an instance id,
        // hence the lookup below.
        openDevice(e.cdevice.which);
    } else if (e.type == SDL_CONTROLLERDEVICEREMOVED) {
        SDL_GameController* gone = SDL_GameControllerFromInstanceID(e.cdevice.which);
        auto it = std::find(open_.begin(), open_.end(), gone);
        if (it != open_.end()) {
            SDL_GameControllerClose(*it);
            open_.erase(it);
        }
    }
}

Pad Gamepads::read() const {
    Pad p;
    if (open_.empty()) return p;
    // The list is in opening order, so when the front controller is removed the next one takes
    // over.
    SDL_GameController* c = open_.front();
    const auto axis = [c](SDL_GameControllerAxis a) { return SDL_GameControllerGetAxis(c, a); };
    const auto button = [c](SDL_GameControllerButton b) { return SDL_GameControllerGetButton(c, b) != 0; };
    p.left = stickFromAxes(axis(SDL_CONTROLLER_AXIS_LEFTX), axis(SDL_CONTROLLER_AXIS_LEFTY));
    p.right = stickFromAxes(axis(SDL_CONTROLLER_AXIS_RIGHTX), axis(SDL_CONTROLLER_AXIS_RIGHTY));
    p.throttleTrigger = triggerFromAxis(axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    p.brakeTrigger = triggerFromAxis(axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    p.reverse = button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
    p.crouch = button(SDL_CONTROLLER_BUTTON_A);
    p.back = button(SDL_CONTROLLER_BUTTON_B) || button(SDL_CONTROLLER_BUTTON_BACK);
    // Either direction counts as one button, so rolling from right to down without letting go
    // moves the focus once.
    p.focusNext = button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) || button(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    p.focusPrev = button(SDL_CONTROLLER_BUTTON_DPAD_LEFT) || button(SDL_CONTROLLER_BUTTON_DPAD_UP);
    p.press = button(SDL_CONTROLLER_BUTTON_X);
    return p;
}

}  // namespace railsite::desktop
