// Audio sources: play records the clip in the trace; the front end mixes what plays.
#include "engine/audio.hpp"

#include "engine/engine.hpp"
#include "engine/game_object.hpp"

namespace rs {

void AudioSource::play() {
    playing_ = true;
    startedAt_ = engine().time();
    ++playCount_;
    engine().trace().add("sound", gameObject().path() + " plays " + (clip.name.empty() ? "(no clip)" : clip.name));
}

void AudioSource::onEnable() {
    if (playOnEnable) play();
}

void AudioSource::describe(TypeBuilder<AudioSource>& t) {
    t.field("clip", &AudioSource::clip);
    t.field("loop", &AudioSource::loop);
    t.field("playOnEnable", &AudioSource::playOnEnable);
    t.field("volume", &AudioSource::volume);
    t.method("play", &AudioSource::play);
    t.method("stop", &AudioSource::stop);
}

RAILSITE_COMPONENT(AudioSource)

}  // namespace rs
