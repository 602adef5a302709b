// The test application itself: a scene built in code loads and plays frames.
#include <gtest/gtest.h>

#include "support/test_app.hpp"

TEST(TestApp, LoadsASceneBuiltInCodeAndPlaysFrames) {
    rstest::TestApp app({[](rs::Scene& s) { s.addRoot("Thing"); }});
    app.load();
    app.run(1.0);
    EXPECT_NE(app.scene().find("Thing"), nullptr);
    EXPECT_NEAR(app.engine().time(), 1.0, 1e-4);
}
