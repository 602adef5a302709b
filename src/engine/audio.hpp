// Sound: the run-wide mixer state (global pause, master volume) and audio sources.
#pragma once

#include <string>

#include "engine/assets.hpp"
#include "engine/component.hpp"
#include "engine/registry.hpp"

namespace rs {

/// Run-wide audio state. The front end mixes what the sources play.
class AudioSystem {
public:
    /// Global pause: every source falls silent while set.
    bool paused = false;
    /// Master volume, 0 .. 1; a run-wide setting that outlives scene loads.
    float masterVolume = 1.0f;
};

/// A sound source on a scene object. Switching it on (or showing its object) plays its
/// clip when `playOnEnable` is set, as scene content usually wants for one-shot effects.
class AudioSource : public Component {
public:
    AudioClip clip;
    bool loop = false;
    bool playOnEnable = true;
    float volume = 1.0f;

    /// Starts the clip from its beginning.
    void play();
    void stop() { playing_ = false; }
    bool isPlaying() const { return playing_; }
    /// Scaled-time seconds since the last play (the front end uses it to mix).
    double startedAt() const { return startedAt_; }
    /// Bumped on every play, so the front end can restart its voice.
    unsigned playCount() const { return playCount_; }

    void onEnable() override;
    void onDisable() override { playing_ = false; }

    static void describe(TypeBuilder<AudioSource>& t);

private:
    bool playing_ = false;
    double startedAt_ = 0;
    unsigned playCount_ = 0;
};

}  // namespace rs
