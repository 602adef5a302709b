// The clip recipes and the voice mixer.
#include "desktop/audio_mixer.hpp"
#include "desktop/startup_timeline.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace railsite::desktop {

namespace {

// Makes sound from clip names and mixes the playing sources into one mono stream. Each recipe
// function fills a buffer sample by sample from sines, seeded noise and exponential decays;
// recipeFor() chooses the recipe and synthesize() runs it. The Mixer's constructor starts making
// one clip per recipe, update() ties playing sources to voices, and mix() adds the voices' samples
// up. update() and mix() share the voices, pause and master volume without a lock of their own, so
// the caller has to keep them from overlapping.
constexpr float kTau = 2 * std::numbers::pi_v<float>;

bool has(const std::string& lower, std::string_view word) { return lower.find(word) != std::string::npos; }

// Repeatable noise, so every run sounds (and tests) the same.
struct Noise {
    std::uint32_t state;
    float next() {
        // Relies on unsigned arithmetic wrapping at 2^32.
        state = state * 1664525u + 1013904223u;
        // The top 24 bits, 0 to 16777215, fit a float exactly; divided by 8388608 they span 0 to
        // just under 2, so the result is at least -1 and below 1.
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 23) - 1.0f;
    }
};

struct Synth {
    int rate;
    std::vector<float> out;
    // The length is cut to whole samples: 0.25 s at 44100 Hz gives 11025.
    Synth(int r, float seconds) : rate(r), out(static_cast<std::size_t>(seconds * static_cast<float>(r)), 0.0f) {}
    float t(std::size_t i) const { return static_cast<float>(i) / static_cast<float>(rate); }
    float seconds() const { return static_cast<float>(out.size()) / static_cast<float>(rate); }
    // Short fades at both ends so a one-shot never starts or stops with a click.
    void fadeEnds(float fade) {
        // Capped at half the clip so the two ramps cannot overlap; with n at 0 the loop is skipped
        // and nothing divides by it.
        const auto n = std::min(out.size() / 2, static_cast<std::size_t>(fade * static_cast<float>(rate)));
        for (std::size_t i = 0; i < n; ++i) {
            const float g = static_cast<float>(i) / static_cast<float>(n);
            out[i] *= g;
            out[out.size() - 1 - i] *= g;
        }
    }
};

float harmonics(float f, float t, int count) {
    float s = 0;
    // Harmonic h has 1/h of the strength, so six of them sum to at most 2.45.
    for (int h = 1; h <= count; ++h) s += std::sin(kTau * f * static_cast<float>(h) * t) / static_cast<float>(h);
    return s;
}

std::vector<float> engine(int rate) {
    // A diesel idling: a 50 Hz hum with its harmonics, pulsing 25 times a second. Every
    // frequency is whole, so the one-second clip loops without a seam.
    Synth s(rate, 1.0f);
    Noise n{7};
    float rumble = 0;
    for (std::size_t i = 0; i < s.out.size(); ++i) {
        const float t = s.t(i);
        // A one-pole low-pass: each sample moves 5% of the way to fresh noise, leaving the slow
        // part. The step is per sample, so another rate shifts the cutoff.
        rumble += 0.05f * (n.next() - rumble);
        const float hum =
            0.5f * std::sin(kTau * 50 * t) + 0.3f * std::sin(kTau * 100 * t) + 0.15f * std::sin(kTau * 150 * t);
        // The pulse factor swings between 0.3 and 1.0.
        s.out[i] = 0.35f * (hum * (0.65f + 0.35f * std::sin(kTau * 25 * t)) + 0.6f * rumble);
    }
    return s.out;
}

std::vector<float> horn(int rate) {
    // Two reedy tones a major third apart, as a locomotive horn.
    Synth s(rate, 1.3f);
    for (std::size_t i = 0; i < s.out.size(); ++i) {
        const float t = s.t(i);
        // Rises over the first 40 ms and falls over the last 200 ms: at 1.2 s of 1.3 the release
        // is 0.5.
        const float attack = std::min(1.0f, t / 0.04f), release = std::min(1.0f, (s.seconds() - t) / 0.2f);
        s.out[i] = 0.16f * attack * release * (harmonics(277.2f, t, 6) + harmonics(349.2f, t, 6));
    }
    return s.out;
}

std::vector<float> train(int rate) {
    // Wheels over rail joints: a low rumble and two clacks of a bogie, twice in two seconds.
    Synth s(rate, 2.0f);
    Noise n{11};
    float rumble = 0;
    const float clacks[] = {0.0f, 0.14f, 1.0f, 1.14f};
    for (std::size_t i = 0; i < s.out.size(); ++i) {
        const float t = s.t(i);
        rumble += 0.03f * (n.next() - rumble);
        float clack = 0;
        // Earlier clacks keep ringing under later ones, down to 37% after 25 ms. Each one draws
        // from the generator the rumble also uses, so changing the list changes the noise of both.
        for (float c : clacks)
            if (t >= c)
                clack += std::exp(-(t - c) / 0.025f) * (0.6f * n.next() + 0.4f * std::sin(kTau * 600 * (t - c)));
        s.out[i] = 0.3f * (1.2f * rumble + 0.25f * std::sin(kTau * 40 * t)) + 0.35f * clack;
    }
    return s.out;
}

std::vector<float> click(int rate) {
    Synth s(rate, 0.05f);
    Noise n{3};
    for (std::size_t i = 0; i < s.out.size(); ++i) {
        const float t = s.t(i);
        s.out[i] = 0.5f * std::sin(kTau * 1800 * t) * std::exp(-t / 0.006f) + 0.3f * n.next() * std::exp(-t / 0.003f);
    }
    s.fadeEnds(0.002f);
    return s.out;
}

std::vector<float> typewriter(int rate) {
    // A key striking: a bright tick over a dull thunk.
    Synth s(rate, 0.08f);
    Noise n{5};
    for (std::size_t i = 0; i < s.out.size(); ++i) {
        const float t = s.t(i);
        s.out[i] = 0.45f * n.next() * std::exp(-t / 0.008f) + 0.2f * std::sin(kTau * 3000 * t) * std::exp(-t / 0.01f) +
                   0.3f * std::sin(kTau * 180 * t) * std::exp(-t / 0.02f);
    }
    // At 80 ms the thunk is still at about 2% of its level; the fade takes that to zero.
    s.fadeEnds(0.002f);
    return s.out;
}

std::vector<float> drill(int rate) {
    // A rock drill: a buzzing 120 Hz motor hammered 20 times a second; loops like the engine.
    Synth s(rate, 1.0f);
    Noise n{13};
    for (std::size_t i = 0; i < s.out.size(); ++i) {
        const float t = s.t(i);
        // Position within the current blow, from 0 up to 1: at 0.075 s, 1.5 blows in, it is 0.5.
        const float phase = std::fmod(t * 20, 1.0f);
        const float hammer = std::exp(-phase / 0.15f);
        s.out[i] = 0.3f * (0.6f * harmonics(120, t, 8) * (0.4f + 0.6f * hammer) + 0.5f * n.next() * hammer);
    }
    return s.out;
}

std::vector<float> explosion(int rate) {
    // A crack, then a boom falling from 70 to 30 Hz under dying rumble.
    Synth s(rate, 2.2f);
    Noise n{17};
    float low = 0, phase = 0;
    for (std::size_t i = 0; i < s.out.size(); ++i) {
        const float t = s.t(i);
        low += 0.02f * (n.next() - low);
        const float f = 30 + 40 * std::exp(-t / 0.4f);
        // The phase is summed step by step because the frequency moves; sin(kTau * f * t) would
        // bend the pitch by the change in f as well.
        phase += kTau * f / static_cast<float>(rate);
        s.out[i] = 0.6f * n.next() * std::exp(-t / 0.03f) + 2.5f * low * std::exp(-t / 0.6f) +
                   0.5f * std::sin(phase) * std::exp(-t / 0.5f);
    }
    s.fadeEnds(0.001f);
    // Crack, rumble and boom can add up to more than 1 near the start.
    for (float& v : s.out) v = std::clamp(v, -1.0f, 1.0f);
    return s.out;
}

// The envelope spans the whole clip and is zero at both ends, so no fadeEnds() is needed.
std::vector<float> tone(int rate, float freq, float seconds, float level) {
    Synth s(rate, seconds);
    for (std::size_t i = 0; i < s.out.size(); ++i) {
        const float t = s.t(i);
        // A raised-cosine swell: soft at both ends.
        const float env = 0.5f - 0.5f * std::cos(kTau * t / seconds);
        s.out[i] = level * env * std::sin(kTau * freq * t);
    }
    return s.out;
}

std::vector<float> beep(int rate) {
    Synth s(rate, 0.25f);
    for (std::size_t i = 0; i < s.out.size(); ++i) s.out[i] = 0.35f * std::sin(kTau * 1000 * s.t(i));
    s.fadeEnds(0.01f);
    return s.out;
}

}  // namespace

// Matches parts of words, and the first test that fits wins: "train_horn" is a Horn,
// "engine_button" an Engine, and "trail" a Train through "rail". Reordering the tests changes such
// names.
Recipe recipeFor(std::string_view clipName) {
    std::string n(clipName);
    // Taken as unsigned char because tolower is undefined for negative values other than EOF.
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (has(n, "horn")) return Recipe::Horn;
    if (has(n, "explo") || has(n, "blast") || has(n, "bomb")) return Recipe::Explosion;
    if (has(n, "drill")) return Recipe::Drill;
    if (has(n, "train") || has(n, "rail")) return Recipe::Train;
    if (has(n, "engine") || has(n, "motor")) return Recipe::Engine;
    if (has(n, "click") || has(n, "button") || has(n, "tap")) return Recipe::Click;
    if (has(n, "type") || has(n, "key")) return Recipe::Typewriter;
    if (has(n, "beep") || has(n, "alarm")) return Recipe::Beep;
    return Recipe::Soft;
}

std::vector<float> synthesize(Recipe recipe, int rate) {
    switch (recipe) {
        case Recipe::Engine:
            return engine(rate);
        case Recipe::Horn:
            return horn(rate);
        case Recipe::Train:
            return train(rate);
        case Recipe::Click:
            return click(rate);
        case Recipe::Typewriter:
            return typewriter(rate);
        case Recipe::Drill:
            return drill(rate);
        case Recipe::Explosion:
            return explosion(rate);
        case Recipe::Beep:
            return beep(rate);
        case Recipe::Soft:
            return tone(rate, 660, 0.25f, 0.2f);
    }
    // Reached only by a value outside the enumerators.
    return tone(rate, 660, 0.25f, 0.2f);
}

Mixer::Mixer(int sampleRate) : sampleRate_(sampleRate) {
    // Captures the rate by value and hands the clips back through the future, so the task touches
    // no member of the Mixer.
    making_ = std::async(kAlongsideTheStart, [sampleRate] {
        Clips clips;
        // A clip's index is its Recipe value, which mix() relies on; a new enumerator needs
        // kRecipes raised with it.
        for (int r = 0; r < kRecipes; ++r)
            clips[static_cast<std::size_t>(r)] = synthesize(static_cast<Recipe>(r), sampleRate);
        return clips;
    });
}

const Mixer::Clips& Mixer::clips() {
    // get() leaves the future invalid, so this branch runs once and later calls go straight to
    // clips_.
    if (making_.valid()) clips_ = making_.get();
    return clips_;
}

Mixer::Voice* Mixer::voiceFor(const rs::AudioSource& s) {
    Voice* empty = nullptr;
    for (auto& v : voices_) {
        if (v.used && v.source == &s && v.life == s.liveness()) return &v;
        // Only noted, not taken yet: the source's own voice may sit in a later slot.
        if (!v.used && !empty) empty = &v;
    }
    if (!empty) return nullptr;  // more sources at once than voices: the extra ones stay silent
    *empty = Voice{};
    empty->used = true;
    empty->source = &s;
    empty->life = s.liveness();
    // At a count of 0 the unsigned field wraps to its largest value, which still differs.
    empty->playCount = s.playCount() - 1;  // forces a start below
    return empty;
}

void Mixer::update(const std::vector<rs::AudioSource*>& playing, bool paused, float masterVolume) {
    paused_ = paused;
    master_ = std::clamp(masterVolume, 0.0f, 1.0f);
    for (auto& v : voices_) v.touched = false;
    for (const rs::AudioSource* s : playing) {
        Voice* v = voiceFor(*s);
        // Voices of sources that are gone are released only after this loop, so a source turned
        // away here can get one at the next update.
        if (!v) continue;
        v->touched = true;
        if (v->clipName != s->clip.name) {
            v->clipName = s->clip.name;
            v->recipe = recipeFor(v->clipName);
            // Makes the count differ, so the new clip starts from its beginning.
            v->playCount = s->playCount() - 1;
        }
        // An unchanged count leaves position and finished alone, so a one-shot that has ended
        // stays silent while its source is still listed.
        if (v->playCount != s->playCount()) {
            v->playCount = s->playCount();
            v->position = 0;
            v->finished = false;
        }
        v->loop = s->loop;
        v->volume = std::clamp(s->volume, 0.0f, 1.0f);
    }
    // A source that stopped, was switched off or hidden, or is gone lets its voice go.
    for (auto& v : voices_)
        if (v.used && !v.touched) v = Voice{};
}

void Mixer::mix(float* out, int frames) {
    std::fill(out, out + frames, 0.0f);
    const Clips& made = clips();
    // Positions stand still here, so sound resumes where it stopped; the buffer is already silent.
    if (paused_ || master_ <= 0) return;
    for (auto& v : voices_) {
        if (!v.used || v.finished || v.volume <= 0) continue;
        const std::vector<float>& clip = made[static_cast<std::size_t>(v.recipe)];
        // A looping voice on an empty clip would otherwise go back to 0 and read past the end.
        if (clip.empty()) continue;
        const float gain = v.volume * master_;
        for (int i = 0; i < frames; ++i) {
            // Checked before each read, so a loop wraps in mid-block. A one-shot is marked
            // finished only when a frame past its end is wanted: 12000 samples in blocks of 4000
            // finish on the fourth call.
            if (v.position >= clip.size()) {
                if (!v.loop) {
                    v.finished = true;
                    break;
                }
                v.position = 0;
            }
            out[i] += clip[v.position++] * gain;
        }
    }
    // Limits the sum rather than each voice: two at 0.7 make 1.4, written as 1.
    for (int i = 0; i < frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

// Volume plays no part, so a voice at volume 0 still counts.
int Mixer::audibleVoices() const {
    int n = 0;
    for (const auto& v : voices_)
        if (v.used && !v.finished && !paused_) ++n;
    return n;
}

}  // namespace railsite::desktop
