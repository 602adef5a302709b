// Sound: which recipe a clip name picks, and how the mixer follows the scene's sources.
#include "desktop/audio_mixer.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/game_object.hpp"
#include "support/test_app.hpp"

using railsite::desktop::Mixer;
using railsite::desktop::Recipe;
using railsite::desktop::recipeFor;
using railsite::desktop::synthesize;

namespace {

// Sets how many floats play() asks for: 0.1 s is 800 samples and 1 s is 8000.
constexpr int kRate = 8000;

// Root mean square of the samples, so it scales in step with the volume: {0.5, -0.5} gives 0.5,
// and halving both gives 0.25. An empty buffer counts as silence, which avoids a division by zero.
float loudness(const std::vector<float>& s) {
    double sum = 0;
    for (float v : s) sum += double(v) * v;
    return s.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / static_cast<double>(s.size())));
}

// A loaded scene with one looping source and one that plays once, next to a mixer that is told
// about sources only through update(). The tests hand both sources over without calling play()
// first, so they count on them playing once load() returns.
struct Site {
    std::unique_ptr<rstest::TestApp> app = rstest::TestApp::fromContent({
        {"scenes.json", R"({ "scenes": [ { "name": "S", "file": "s.json" } ] })"},
        {"s.json", R"({ "objects": [
            { "name": "Engine", "components": [ { "type": "AudioSource", "clip": "Truck_Engine", "loop": true, "volume": 0.5 } ] },
            { "name": "Beep", "components": [ { "type": "AudioSource", "clip": "beep" } ] } ] })"},
    });
    // Declared after app, so it is destroyed first, while the scene's sources still exist.
    Mixer mixer{kRate};
    Site() { app->load(); }
    // The name must be an object in the scene that has an AudioSource; neither lookup is checked
    // for null.
    rs::AudioSource& source(const char* name) { return *app->scene().findPath(name)->getComponent<rs::AudioSource>(); }
    // Each call moves the mixer on, so two calls in a row hear consecutive stretches of sound.
    std::vector<float> play(float seconds) {
        std::vector<float> out(static_cast<std::size_t>(seconds * kRate));
        mixer.mix(out.data(), static_cast<int>(out.size()));
        return out;
    }
};

}  // namespace

TEST(Recipes, ClipNamesPickTheirRecipeByTheWordsInThem) {
    // Case does not matter, and "Train_Horn" shows that horn wins over train when a name holds
    // both. A name with no known word, or an empty one, falls back to Soft.
    const struct {
        const char* clip;
        Recipe recipe;
    } cases[] = {
        {"horn", Recipe::Horn},
        {"Train_Horn", Recipe::Horn},
        {"engine", Recipe::Engine},
        {"TruckMotor", Recipe::Engine},
        {"train", Recipe::Train},
        {"RunningTrain", Recipe::Train},
        {"click", Recipe::Click},
        {"ButtonSound", Recipe::Click},
        {"typewriter", Recipe::Typewriter},
        {"key_type", Recipe::Typewriter},
        {"drill", Recipe::Drill},
        {"Explosion", Recipe::Explosion},
        {"blast2", Recipe::Explosion},
        {"beep", Recipe::Beep},
        {"Alarm", Recipe::Beep},
        {"", Recipe::Soft},
        {"win_jingle", Recipe::Soft},
    };
    for (const auto& c : cases) EXPECT_EQ(recipeFor(c.clip), c.recipe) << c.clip;
}

TEST(Recipes, EveryRecipeSoundsWithinRange) {
    // The cast below needs the Recipe values to run from 0 to kRecipes - 1 without gaps.
    for (int r = 0; r < railsite::desktop::kRecipes; ++r) {
        SCOPED_TRACE(r);
        const auto samples = synthesize(static_cast<Recipe>(r), kRate);
        ASSERT_GT(samples.size(), 100u);
        EXPECT_GT(loudness(samples), 0.01f);
        for (float v : samples) ASSERT_LE(std::abs(v), 1.0f);
    }
}

TEST(Mixer, PlaysWhatIsPlayingAtItsVolumeUnderTheMasterVolume) {
    Site site;
    // The engine clip is a one-second loop: each second sounds the same.
    site.mixer.update({&site.source("Engine")}, false, 1);
    const float full = loudness(site.play(1.0f));
    EXPECT_GT(full, 0.01f);

    site.mixer.update({&site.source("Engine")}, false, 0.5f);
    EXPECT_NEAR(loudness(site.play(1.0f)), full * 0.5f, full * 0.01f);

    // The list is the whole set of sources to be heard, so leaving the engine out stops it.
    site.mixer.update({}, false, 1);
    EXPECT_EQ(loudness(site.play(0.1f)), 0) << "a source no longer playing falls silent";
}

TEST(Mixer, GlobalPauseHoldsEverySoundWhereItWas) {
    Site site;
    site.mixer.update({&site.source("Beep")}, false, 1);
    const auto first = site.play(0.1f);
    site.mixer.update({&site.source("Beep")}, true, 1);
    // This silent second is longer than the beep, so a position that moved on during the pause
    // would leave nothing to hear afterwards.
    EXPECT_EQ(loudness(site.play(1.0f)), 0);
    EXPECT_EQ(site.mixer.audibleVoices(), 0);
    site.mixer.update({&site.source("Beep")}, false, 1);
    const auto rest = site.play(0.1f);
    EXPECT_GT(loudness(rest), 0.01f) << "the beep goes on after the pause, it did not run out during it";
}

TEST(Mixer, AOneShotEndsAndANewPlayStartsItAgain) {
    Site site;
    auto& beep = site.source("Beep");
    site.mixer.update({&beep}, false, 1);
    site.play(1.0f);  // longer than the beep
    EXPECT_EQ(site.mixer.audibleVoices(), 0);
    EXPECT_EQ(loudness(site.play(0.1f)), 0);

    beep.play();
    // The source is the same one that ran out above, so the mixer has to notice the new play()
    // rather than a new pointer.
    site.mixer.update({&beep}, false, 1);
    EXPECT_EQ(site.mixer.audibleVoices(), 1);
    EXPECT_GT(loudness(site.play(0.1f)), 0.01f);
}

TEST(Mixer, MoreSourcesThanVoicesLeavesTheRestSilent) {
    Site site;
    std::vector<rs::AudioSource*> many;
    // Eight sources more than there are voices, each on its own object and playing before the
    // update.
    for (int i = 0; i < Mixer::kMaxVoices + 8; ++i) {
        auto& o = site.app->scene().addRoot("Extra" + std::to_string(i));
        many.push_back(&o.addComponent<rs::AudioSource>());
        many.back()->play();
    }
    site.mixer.update(many, false, 1);
    EXPECT_EQ(site.mixer.audibleVoices(), Mixer::kMaxVoices);
    for (float v : site.play(0.05f)) ASSERT_LE(std::abs(v), 1.0f) << "a crowd is clipped, never wrapped";
}
