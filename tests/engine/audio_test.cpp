// Audio: sources that play when switched on, and the run-wide pause and master volume.
#include "engine/audio.hpp"

#include <gtest/gtest.h>

#include "support/test_app.hpp"

namespace {

// Shows, hides and switches two audio sources and checks when they play. Both sit on objects
// hidden from the start, one left to play by itself when shown and one with playOnEnable off. The
// fixture's builder keeps a raw pointer to each as the first scene is built. The last test loads
// the second scene and from then on asks only the engine's audio state, not those pointers.
class Audio : public ::testing::Test {
protected:
    Audio()
        : app({[this](rs::Scene& s) {
                   auto& horn = s.addRoot("Horn");
                   horn.setActive(false);
                   playing = &horn.addComponent<rs::AudioSource>();
                   playing->clip.name = "horn";
                   auto& quiet = s.addRoot("Quiet");
                   quiet.setActive(false);
                   silent = &quiet.addComponent<rs::AudioSource>();
                   silent->playOnEnable = false;
               },
               [](rs::Scene& s) { s.addRoot("Other"); }}) {
        app.load();
    }
    rs::AudioSource* playing = nullptr;
    rs::AudioSource* silent = nullptr;
    rstest::TestApp app;
};

TEST_F(Audio, SourcePlaysWhenItsObjectIsShownIfPlayOnEnable) {
    EXPECT_FALSE(playing->isPlaying());
    playing->gameObject().setActive(true);
    EXPECT_TRUE(playing->isPlaying());
    EXPECT_EQ(playing->playCount(), 1u);
    EXPECT_EQ(app.traced("sound"), (std::vector<std::string>{"Horn plays horn"}));

    silent->gameObject().setActive(true);
    EXPECT_FALSE(silent->isPlaying());
    silent->play();
    EXPECT_TRUE(silent->isPlaying());
}

TEST_F(Audio, HidingStopsASourceAndShowingAgainPlaysItFromTheStart) {
    playing->gameObject().setActive(true);
    playing->gameObject().setActive(false);
    EXPECT_FALSE(playing->isPlaying());
    playing->gameObject().setActive(true);
    EXPECT_TRUE(playing->isPlaying());
    // Two plays, since hiding ended the first and showing began a second; a source that merely
    // resumed would still count 1.
    EXPECT_EQ(playing->playCount(), 2u);
}

TEST_F(Audio, SwitchingTheSourceOnPlaysIt) {
    // Switched off before its object is shown, so that showing alone cannot start it and the play
    // checked below comes from setEnabled.
    playing->setEnabled(false);
    playing->gameObject().setActive(true);
    EXPECT_FALSE(playing->isPlaying());
    playing->setEnabled(true);
    EXPECT_TRUE(playing->isPlaying());
}

TEST_F(Audio, PauseAndMasterVolumeAreRunWideAndOutliveSceneLoads) {
    EXPECT_FALSE(app.engine().audio().paused);
    EXPECT_EQ(app.engine().audio().masterVolume, 1.0f);
    app.engine().audio().paused = true;
    app.engine().audio().masterVolume = 0;
    app.engine().loadSceneNow(1);
    EXPECT_TRUE(app.engine().audio().paused);
    EXPECT_EQ(app.engine().audio().masterVolume, 0.0f);
}

}  // namespace
