// The base class of the game's behaviour scripts, with the helpers scripts use most:
// timed sequences, delayed calls by name, time, scene loading, the store and services.
#pragma once

#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/game_object.hpp"
#include "engine/ref.hpp"
#include "engine/registry.hpp"
#include "engine/sequence.hpp"

namespace rs {

class ProgressStore;
class Ads;
class Analytics;
class AudioSystem;
class Input;
class Settings;

/// A behaviour script on a scene object. Hooks are those of Component.
class Script : public Component {
public:
    /// Starts a new run of a timed sequence; it runs at once up to its first wait.
    void startSequence(Sequence s);
    /// `co_await wait(2.5f)`: resume after that many scaled seconds.
    static Wait wait(float seconds) { return Wait{seconds}; }
    /// Runs the method registered under this name after `delay` scaled seconds.
    void invoke(const std::string& method, float delay);

    /// Frame delta time in scaled seconds (0 while the time scale is 0).
    float deltaTime() const;
    float timeScale() const;
    void setTimeScale(float scale);

    /// Requests a scene load by name or build index; it happens at the end of the frame.
    void loadScene(const std::string& name);
    void loadScene(int buildIndex);

    ProgressStore& store() const;
    Ads& ads() const;
    Analytics& analytics() const;
    AudioSystem& audio() const;
    Input& input() const;
    Settings& settings() const;
    /// Writes a line to the debug console.
    void debugLog(const std::string& line) const;
    void quitApplication() const;
    /// Opens a web link in the desktop's browser; only http and https links are accepted.
    void openURL(const std::string& url) const;

    /// First object in the scene with this name that is shown, or nullptr.
    GameObject* find(const std::string& name) const;
    /// Every object shown in the scene whose tag equals `tag` exactly.
    std::vector<GameObject*> findWithTag(const std::string& tag) const;

    /// A handle to this script as its own class.
    template <class T>
    Ref<T> self() {
        return Ref<T>(static_cast<T*>(this));
    }
};

}  // namespace rs
