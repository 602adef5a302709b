// Random play: the same seed plays the same game, and a content fault stops it naming the
// seed and the event to replay.
#include "app/monkey.hpp"

#include <gtest/gtest.h>

#include "support/stream_capture.hpp"
#include "support/test_app.hpp"

namespace {

struct Played {
    int status;
    std::string out, err;
};

railsite::MonkeyOptions optionsFor(const std::filesystem::path& content, std::uint64_t seed, long events) {
    railsite::MonkeyOptions options;
    options.contentDir = content;
    options.seed = seed;
    options.events = events;
    return options;
}

Played play(const std::filesystem::path& content, std::uint64_t seed, long events) {
    const railsite::MonkeyOptions options = optionsFor(content, seed, events);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = railsite::runMonkey(options);
    return {status, testing::internal::GetCapturedStdout(), testing::internal::GetCapturedStderr()};
}

// The same, catching the streams rather than descriptors 1 and 2, which holds under node too
// (there a redirected descriptor loses the writes); what the crash and fault reports write
// straight to descriptor 2 is not caught.
Played playCatchingStreams(const std::filesystem::path& content, std::uint64_t seed, long events) {
    const railsite::MonkeyOptions options = optionsFor(content, seed, events);
    rstest::captureStdout();
    rstest::captureStderr();
    const int status = railsite::runMonkey(options);
    std::string out = rstest::capturedStdout();
    return {status, std::move(out), rstest::capturedStderr()};
}

TEST(Monkey, TheSameSeedPlaysTheSameGame) {
    const Played a = playCatchingStreams(RAILSITE_SOURCE_CONTENT, 5, 800);
    const Played b = playCatchingStreams(RAILSITE_SOURCE_CONTENT, 5, 800);
    EXPECT_EQ(a.status, 0) << a.err;
    EXPECT_NE(a.out.find("monkey: 800 events, "), std::string::npos) << a.out;
    EXPECT_EQ(a.out, b.out) << "the counts of frames, loads, restarts and kills differ";
    const Played c = playCatchingStreams(RAILSITE_SOURCE_CONTENT, 6, 800);
    EXPECT_NE(a.out, c.out) << "another seed plays another game";
}

TEST(Monkey, AContentFaultStopsItNamingTheSeedAndTheEvent) {
    rstest::TempDir dir;
    dir.write("content/scenes.json", R"({"scenes": [{"name": "S", "file": "s.json"}]})");
    dir.write("content/s.json", R"({"objects": [{"name": "Ok", "components": [{"type": "Button",
        "onClick": [{"target": "Nowhere", "method": "SetActive", "arg": true}]}]}]})");
    const Played p = play(dir.path() / "content", 9, 100);
    EXPECT_EQ(p.status, 1);
    EXPECT_NE(p.err.find("monkey: content fault: "), std::string::npos) << p.err;
    EXPECT_NE(p.err.find("\"Nowhere\""), std::string::npos) << p.err;
    EXPECT_NE(p.err.find("at event 0 of seed 9 (replay: railsite monkey --seed 9 --events 100)"), std::string::npos)
        << p.err;
}

}  // namespace
