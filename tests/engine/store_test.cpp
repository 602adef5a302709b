// The progress store: integers under keys, durable at each set (even when the process is
// killed), and a damaged file moved aside with one message rather than lost or fatal.
#include "engine/store.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include "engine/trace.hpp"
#include "support/test_app.hpp"
#include "support/stream_capture.hpp"

namespace {

// Checks the progress store against real files in temporary directories, mostly by opening a
// second store on the same path to see what reached the disk. The damage tests break a file, open
// a store over it and compare the file that was moved aside with the bytes read beforehand, which
// is what this helper is for. The trace tests attach a Trace to the store and look at what is
// recorded, and when.
std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ProgressStore, GetWithDefaultSetHasKeyAndSave) {
    rstest::TempDir dir;
    const auto file = dir.path() / "progress.db";
    {
        rs::ProgressStore store(file);
        // Asking with a default does not store it, so hasKey still says no on the next line.
        EXPECT_EQ(store.getInt("Level_No", 7), 7);
        EXPECT_FALSE(store.hasKey("Level_No"));
        store.setInt("Level_No", 4);
        store.setInt("LevelUnlocked2", 1);
        // Zero is a value like any other: the key must stay present and come back as 0, not
        // vanish.
        store.setInt("LevelUnlocked2", 0);
        store.setInt("cash", -250);
        EXPECT_EQ(store.getInt("Level_No", 7), 4);
        EXPECT_TRUE(store.hasKey("LevelUnlocked2"));
        EXPECT_FALSE(store.hasKey("level_no"));  // keys are case-sensitive
        store.save();
    }
    rs::ProgressStore again(file);
    // The first store is closed by now, so the whole map comes from the file; comparing all of it
    // also shows that no extra key was written.
    EXPECT_EQ(again.all(), (std::map<std::string, int>{{"Level_No", 4}, {"LevelUnlocked2", 0}, {"cash", -250}}));
    EXPECT_FALSE(again.movedAside());
}

#ifndef __EMSCRIPTEN__  // no fork on the web
TEST(ProgressStore, AValueSetSurvivesTheProcessBeingKilledRightAfter) {
    rstest::TempDir dir;
    const auto file = dir.path() / "progress.db";
    {
        // Closed before the fork, because an open SQLite connection must not be carried into a
        // child process. The 0 written here also means that a 1 found later can only come from the
        // child.
        rs::ProgressStore store(file);
        store.setInt("IsNext", 0);
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Opens, sets, and dies without closing anything.
        auto* store = new rs::ProgressStore(file);
        // The store is never deleted and SIGKILL cannot be caught, so no destructor gets a chance
        // to write anything late.
        store->setInt("IsNext", 1);
        store->setInt("Level_No", 5);
        ::raise(SIGKILL);
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Rules out a child that ended by itself, for example through _exit(3), which would prove
    // nothing about being killed.
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(WTERMSIG(status), SIGKILL);

    rs::ProgressStore reopened(file);
    // The default of -1 is a value never written here, so a lost key cannot pass for a stored one.
    EXPECT_EQ(reopened.getInt("IsNext", -1), 1);
    EXPECT_EQ(reopened.getInt("Level_No", -1), 5);
    EXPECT_FALSE(reopened.movedAside());
}
#endif

// Makes a sound store of many rows, so that cutting the file loses pages.
void fillStore(const std::filesystem::path& file) {
    rs::ProgressStore store(file);
    // The keys alone come to over 22,000 bytes (400 keys of 54 to 56 characters), well above the
    // 8192 that the truncation case asks for.
    for (int i = 0; i < 400; ++i) store.setInt("LevelUnlocked" + std::string(40, 'x') + std::to_string(i), i);
}

// The name becomes part of the test's name, so it may hold only letters, digits and underscores
// and must be unique. The function leaves a broken file at the path it is given.
struct DamageCase {
    const char* name;
    void (*damage)(const std::filesystem::path&);
};

class DamagedStore : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedStore, IsMovedAsideWithOneMessageAndTheStoreStartsEmpty) {
    rstest::TempDir dir;
    const auto file = dir.path() / "progress.db";
    GetParam().damage(file);
    // Must be read before the store is opened, since opening it moves this file away.
    const std::string damagedBytes = readAll(file);

    rstest::captureStderr();
    rs::ProgressStore store(file);
    const std::string err = rstest::capturedStderr();

    EXPECT_TRUE(store.all().empty());
    // Has to stop the test on failure, because the next line dereferences the optional.
    ASSERT_TRUE(store.movedAside());
    EXPECT_EQ(readAll(*store.movedAside()), damagedBytes);  // nothing is thrown away
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find(file.string()), std::string::npos) << err;
    EXPECT_NE(err.find("damaged"), std::string::npos) << err;

    // The fresh store works and keeps what is set from now on.
    store.setInt("Level_No", 2);
    // The first store is still open here, so the new value must be visible to a second one without
    // a close or a save.
    rs::ProgressStore again(file);
    EXPECT_EQ(again.getInt("Level_No", 0), 2);
}

// Three kinds of damage: bytes that were never a database, a real database with its header intact
// but its later half gone, and one cut to 60 bytes, inside SQLite's 100-byte header.
INSTANTIATE_TEST_SUITE_P(Damage, DamagedStore,
                         ::testing::Values(DamageCase{"GarbageBytes",
                                                      [](const std::filesystem::path& f) {
                                                          std::ofstream(f, std::ios::binary)
                                                              << std::string(3000, '\x5a') << "not sqlite";
                                                      }},
                                           DamageCase{"TruncatedDatabase",
                                                      [](const std::filesystem::path& f) {
                                                          fillStore(f);
                                                          const auto size = std::filesystem::file_size(f);
                                                          ASSERT_GT(size, 8192u);
                                                          std::filesystem::resize_file(f, size / 2);
                                                      }},
                                           DamageCase{"CutInsideTheHeader",
                                                      [](const std::filesystem::path& f) {
                                                          fillStore(f);
                                                          std::filesystem::resize_file(f, 60);
                                                      }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProgressStore, ADamagedFileMovedAsideTwiceKeepsBothCopies) {
    rstest::TempDir dir;
    const auto file = dir.path() / "progress.db";
    std::ofstream(file, std::ios::binary) << std::string(2000, 'a');
    rstest::captureStderr();
    // The temporary store is closed at the end of this statement; the path is copied out first.
    const auto first = rs::ProgressStore(file).movedAside();
    std::filesystem::remove(file);
    // Different contents from the first file, so the checks below can tell whether the second move
    // overwrote the first copy.
    std::ofstream(file, std::ios::binary) << std::string(2000, 'b');
    const auto second = rs::ProgressStore(file).movedAside();
    rstest::capturedStderr();
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_EQ(readAll(*first), std::string(2000, 'a'));
    EXPECT_EQ(readAll(*second), std::string(2000, 'b'));
}

TEST(ProgressStore, AFileThatCannotBeOpenedIsLeftAlone) {
    rstest::TempDir dir;
    const auto file = dir.path() / "progress.db";
    // SQLite cannot open a folder as a database. That is a failure to open, not damage, so the
    // store must not move it aside.
    std::filesystem::create_directories(file / "keep");  // in the way, but not a damaged store
    rstest::captureStderr();
    rs::ProgressStore store(file);
    const std::string err = rstest::capturedStderr();
    EXPECT_FALSE(store.movedAside());
    EXPECT_TRUE(std::filesystem::exists(file / "keep"));
    EXPECT_NE(err.find(file.string()), std::string::npos) << err;
    // The run goes on, remembering values in memory only.
    store.setInt("Level_No", 3);
    EXPECT_EQ(store.getInt("Level_No", 0), 3);
}

TEST(ProgressStore, TheTraceRecordsStoreWrites) {
    rstest::TempDir dir;
    rs::Trace trace;
    rs::ProgressStore store(dir.path() / "progress.db", &trace);
    store.setInt("Level_No", 4);
    store.save();
    // Exactly two entries also means that opening the store traces nothing.
    ASSERT_EQ(trace.entries().size(), 2u);
    EXPECT_EQ(trace.entries()[0].kind, "store");
    EXPECT_EQ(trace.entries()[0].text, "Level_No = 4");
    EXPECT_EQ(trace.entries()[1].text, "save");
}

TEST(ProgressStore, AWriteIsTracedOnlyOnceItIsCommitted) {
    rstest::TempDir dir;
    const auto file = dir.path() / "progress.db";
    rs::Trace trace;
    rs::ProgressStore store(file, &trace);
    // What another process would find on disk at the moment the trace line appears.
    int onDisk = -1;
    // The sink runs inside setInt, at the moment of the trace line, and reads the file through a
    // second store. That store gets no trace, so it cannot call the sink again.
    trace.sink = [&](const rs::TraceEntry& e) {
        if (e.kind == "store" && e.text != "save") onDisk = rs::ProgressStore(file).getInt("Level_No", -1);
    };
    store.setInt("Level_No", 4);
    // A line traced before the commit would find no such key on disk and leave -1 here.
    EXPECT_EQ(onDisk, 4);
}

}  // namespace
