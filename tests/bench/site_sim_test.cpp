// railsite_bench_site run as the real program: the counters it prints show the work the
// workload describes (toggles every 0.3 s, pings every 0.5 s, one enter and one leave a leg
// for every mover), scaled copies multiply them, and bad options are refused with one line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <map>
#include <sstream>

#include "support/program_command.hpp"
#include "support/test_app.hpp"

extern char** environ;

namespace {

struct Outcome {
    int status = -1;
    std::map<std::string, long> counts;
    std::string errors;
};

std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

Outcome runSiteSim(const std::vector<std::string>& args, const rstest::TempDir& dir) {
    std::vector<std::string> argv = rstest::programCommand(RAILSITE_SITE_SIM_BINARY);
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    const auto outFile = dir.path() / "stdout.txt", errFile = dir.path() / "stderr.txt";
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Outcome run;
    pid_t pid = 0;
    if (posix_spawn(&pid, cargv[0], &files, nullptr, cargv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&files);
    std::istringstream out(slurp(outFile));
    std::string name;
    long n = 0;
    while (out >> name >> n) run.counts[name] = n;
    run.errors = slurp(errFile);
    return run;
}

TEST(SiteSim, PrintsTheCountersOfTheWork) {
    // 300 frames of 1/60 s are 5 s: 16 waits of 0.3 s, 10 calls 0.5 s apart, 250 physics
    // ticks, which are five legs of 1 s, each crossing its box once.
    struct Case {
        std::vector<std::string> args;
        long frames, toggles, pings, enters, leaves;
    };
    const Case cases[] = {
        {{"--frames", "300"}, 300, 200 * 16, 100 * 10, 100 * 5, 100 * 5},
        {{"--frames", "300", "--scale", "3"}, 300, 3 * 200 * 16, 3 * 100 * 10, 3 * 100 * 5, 3 * 100 * 5},
        {{"--frames", "0"}, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        rstest::TempDir dir;
        const Outcome run = runSiteSim(c.args, dir);
        ASSERT_EQ(run.status, 0) << run.errors;
        const std::map<std::string, long> want{
            {"frames", c.frames}, {"toggles", c.toggles}, {"pings", c.pings}, {"enters", c.enters}, {"leaves", c.leaves}};
        EXPECT_EQ(run.counts, want);
        // Nothing but the timing line on stderr: no content fault, no console line.
        EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
    }
}

TEST(SiteSim, RefusesBadOptionsWithOneLineNamingThem) {
    struct Case {
        std::vector<std::string> args;
        std::string named;
    };
    const Case cases[] = {
        {{"--scale", "0"}, "--scale wants a whole number from 1"},
        {{"--frames", "ten"}, "--frames wants a whole number from 0"},
        {{"--frames"}, "--frames needs a value"},
        {{"--speed", "2"}, "unknown option '--speed'"},
        {{"--content", "/nonexistent/site"}, "/nonexistent/site holds no scenes.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        rstest::TempDir dir;
        const Outcome run = runSiteSim(c.args, dir);
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.counts.empty());
        EXPECT_NE(run.errors.find(c.named), std::string::npos) << run.errors;
    }
}

}  // namespace
