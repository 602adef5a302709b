// Opening SDL audio with the fallback to the dummy driver, and the audio-thread callback.
#include "desktop/audio_device.hpp"

#include <iostream>

namespace railsite::desktop {

namespace {
constexpr int kSampleRate = 44100;
}

// The mixer must exist before open(), which starts the callback that reads it.
AudioDevice::AudioDevice() : mixer_(std::make_unique<Mixer>(kSampleRate)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        if (open()) return;
        // Shut down so that the second SDL_InitSubSystem chooses a driver anew and sees the hint.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    // Copied now, since the second try can replace SDL's error text.
    const std::string why = SDL_GetError();
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && open()) {
        std::cerr << "railsite: no sound device (" << why << "); playing on without sound\n";
        silent_ = true;
        return;
    }
    std::cerr << "railsite: no sound (" << SDL_GetError() << "); playing on without sound\n";
    silent_ = true;
}

bool AudioDevice::open() {
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = &AudioDevice::fill;
    // The callback finds this object through the raw pointer, so the object must stay at its
    // address while the device is open.
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the device wants.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) return false;
    const char* name = SDL_GetCurrentAudioDriver();
    driver_ = name ? name : "";
    silent_ = driver_ == "dummy" || driver_ == "disk";
    // SDL opens devices paused; the callback begins to run from here.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

AudioDevice::~AudioDevice() {
    // Closing comes first: it ends the callback before mixer_ is destroyed.
    if (device_) SDL_CloseAudioDevice(device_);
    if (SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioDevice::update(const std::vector<rs::AudioSource*>& playing, const rs::AudioSystem& system) {
    if (!device_) return;
    // The lock holds off the callback while the mixer's state changes.
    SDL_LockAudioDevice(device_);
    mixer_->update(playing, system.paused, system.masterVolume);
    SDL_UnlockAudioDevice(device_);
}

void AudioDevice::fill(void* self, Uint8* stream, int bytes) {
    auto* device = static_cast<AudioDevice*>(self);
    // SDL counts bytes, the mixer samples: 4096 bytes are 1024 mono floats.
    device->mixer_->mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(sizeof(float)));
}

}  // namespace railsite::desktop
