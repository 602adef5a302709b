// The progress store under a killed process: a child writes the store without pause and is
// killed at a random moment, again and again. After every kill the file must pass SQLite's
// full integrity check and hold every write whose trace line the child got out.
//
// The test runs a few dozen kills; RAILSITE_KILL_ROUNDS=1000 (and RAILSITE_KILL_SEED) make
// a long run by hand.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "engine/store.hpp"
#include "engine/trace.hpp"
#include "support/test_app.hpp"

namespace {

constexpr int kKeys = 40;

long envNumber(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

// The child: every write's trace line goes straight to the pipe, unbuffered, as a
// scenario's trace goes to its output. Values only grow, key by key.
[[noreturn]] void writeForever(const std::filesystem::path& file, int out) {
    rs::Trace trace;
    trace.keep = false;
    trace.sink = [out](const rs::TraceEntry& e) {
        if (e.kind != "store" || e.text == "save") return;
        const std::string line = e.text + "\n";
        if (::write(out, line.data(), line.size()) < 0) ::_exit(4);
    };
    rs::ProgressStore store(file, &trace);
    int next = 0;
    for (auto& [k, v] : store.all()) next = std::max(next, v + 1);
    for (long n = 0;; ++n) {
        store.setInt("key" + std::to_string(n % kKeys), next++);
        if (n % 97 == 96) store.save();
    }
}

std::string readAll(int fd) {
    std::string text;
    char buf[4096];
    ssize_t got;
    while ((got = ::read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(got));
    return text;
}

// The last value traced for each key; a line cut short by the kill is left out.
std::map<std::string, int> tracedValues(const std::string& text) {
    std::map<std::string, int> last;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (in.eof()) break;  // no newline: the kill came in the middle of it
        const auto eq = line.find(" = ");
        if (eq == std::string::npos) continue;
        last[line.substr(0, eq)] = std::stoi(line.substr(eq + 3));
    }
    return last;
}

std::string integrityCheck(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    // Opened as the game opens it: a reader of a log-mode file may need to make its index.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        else
            result = std::string("cannot check: ") + sqlite3_errmsg(db);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return result;
}

TEST(ProgressStoreKills, EveryTracedWriteSurvivesAKillAtARandomMoment) {
    const long rounds = envNumber("RAILSITE_KILL_ROUNDS", 40);
    const auto seed = static_cast<unsigned>(envNumber("RAILSITE_KILL_SEED", 12));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> microseconds(0, 25000);
    rstest::TempDir dir;
    const auto file = dir.path() / "progress.db";
    long traced = 0;
    for (long round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round) + " of seed " + std::to_string(seed));
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            writeForever(file, fds[1]);
        }
        ::close(fds[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(microseconds(random)));
        ::kill(child, SIGKILL);
        const std::string text = readAll(fds[0]);
        ::close(fds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself, status " << status;

        const auto expected = tracedValues(text);
        if (!std::filesystem::exists(file)) {
            // Killed before the file was first made: then nothing was traced either.
            ASSERT_TRUE(expected.empty());
            continue;
        }
        ASSERT_EQ(integrityCheck(file), "ok");
        rs::ProgressStore reopened(file);
        ASSERT_FALSE(reopened.movedAside());
        for (auto& [key, value] : expected) {
            traced++;
            // Later writes may have been committed without their line getting out, never fewer.
            ASSERT_GE(reopened.getInt(key, -1), value) << key << " lost its traced write";
        }
    }
    std::cout << rounds << " kills, " << traced << " traced values checked, 0 lost\n";
}

}  // namespace
