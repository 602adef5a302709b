// The SDL audio device that plays the mixer. Without a sound card the usual driver cannot
// open a device; the game then plays on silently through SDL's dummy driver.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "desktop/audio_mixer.hpp"

namespace railsite::desktop {

class AudioDevice {
public:
    /// Opens the device and starts it; never stops the game (see silent()).
    AudioDevice();
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    /// Hands this frame's playing sources and the run-wide pause and volume to the mixer.
    void update(const std::vector<rs::AudioSource*>& playing, const rs::AudioSystem& system);
    /// Nothing can be heard: the dummy driver, or no device at all.
    bool silent() const { return silent_; }
    const std::string& driver() const { return driver_; }

private:
    static void fill(void* self, Uint8* stream, int bytes);
    bool open();

    std::unique_ptr<Mixer> mixer_;
    SDL_AudioDeviceID device_ = 0;
    bool silent_ = true;
    std::string driver_;
};

}  // namespace railsite::desktop
