// Sound without sound files: every clip name picks one of a few synthesised recipes, and the
// mixer plays the scene's sources from them. The mixer knows no device; audio_device.hpp
// feeds it to SDL.
#pragma once

#include <array>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio.hpp"
#include "engine/ref.hpp"

namespace railsite::desktop {

enum class Recipe { Engine, Horn, Train, Click, Typewriter, Drill, Explosion, Beep, Soft };
inline constexpr int kRecipes = 9;

/// The recipe a clip name asks for, by words in it (any letter case): "horn"; "explosion",
/// "blast", "bomb"; "drill"; "train", "rail"; "engine", "motor"; "click", "button", "tap";
/// "type", "key"; "beep", "alarm". Any other name gets the soft default.
Recipe recipeFor(std::string_view clipName);

/// The samples of a recipe (mono, -1 .. 1). Engine, train and drill loop without a seam.
std::vector<float> synthesize(Recipe recipe, int sampleRate);

class Mixer {
public:
    static constexpr int kMaxVoices = 32;

    /// Synthesises every recipe once, on a thread of its own (the window opens meanwhile; on
    /// the web, with no threads, in the first mix()); the first mix() waits for it.
    explicit Mixer(int sampleRate);
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    /// Sets what plays from now on: these sources (shown, switched on and playing), the
    /// global pause and the master volume. A source keeps its voice from frame to frame; a
    /// new play (its playCount moved on) starts the clip again. Game thread, device locked.
    void update(const std::vector<rs::AudioSource*>& playing, bool paused, float masterVolume);

    /// Writes the next `frames` mono samples into `out`. Audio thread.
    void mix(float* out, int frames);

    int sampleRate() const { return sampleRate_; }
    /// Voices that still have sound to give (for tests and the bench).
    int audibleVoices() const;

private:
    struct Voice {
        bool used = false;
        const rs::AudioSource* source = nullptr;
        std::shared_ptr<rs::Liveness> life;  // tells a new source at a freed address apart
        std::string clipName;
        Recipe recipe = Recipe::Soft;
        unsigned playCount = 0;
        bool loop = false;
        float volume = 1;
        std::size_t position = 0;
        bool finished = false;
        bool touched = false;
    };
    using Clips = std::array<std::vector<float>, kRecipes>;
    Voice* voiceFor(const rs::AudioSource& s);
    /// The synthesised clips, waiting for them the first time. Audio thread.
    const Clips& clips();

    int sampleRate_;
    std::future<Clips> making_;  // until the first mix() takes them (its end waits for the thread)
    Clips clips_;
    std::array<Voice, kMaxVoices> voices_;
    bool paused_ = false;
    float master_ = 1;
};

}  // namespace railsite::desktop
