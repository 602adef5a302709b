// The command line: help and version, usage errors, `check` and `sim` run in-process.
#include <gtest/gtest.h>

#include "app/capture.hpp"
#include "app/commands.hpp"
#include "support/test_app.hpp"

namespace {

// Each test hands arguments to the program's own entry point through cli() and checks the exit
// status together with the text sent to each stream. The tests expect status 0 for success, 1 for
// faulty content or a failed scenario and 2 for a wrong command line. Those for `check` and `sim`
// first write a small content folder into a temporary directory, so they need no game content.
struct CliResult {
    int status;
    std::string out, err;
};

CliResult cli(std::vector<std::string> args) {
    // Created before the run so that both streams already write into strings. The result copies
    // those strings before the destructor gives std::cout and std::cerr their own buffers back.
    rstest::CaptureOutput capture;
    const int status = railsite::runCommandLine(args);
    return {status, capture.out(), capture.err()};
}

// Without a line break find() returns npos, and substr() then gives the whole text.
std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

TEST(CommandLine, HelpAndVersionPrintToStdoutAndSucceed) {
    // The test creates no folder "x", so the third case also checks that --help is answered
    // without content to check.
    for (auto args : {std::vector<std::string>{"--help"}, {"sim", "--help"}, {"check", "x", "--help"}}) {
        const CliResult r = cli(args);
        EXPECT_EQ(r.status, 0);
        // A reverse search from position 0 can match only at the very start, so a result of 0
        // means that the line begins with this text.
        EXPECT_EQ(firstLine(r.out).rfind("Usage: railsite", 0), 0u) << r.out;
        EXPECT_EQ(r.err, "");
    }
    const CliResult v = cli({"--version"});
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(firstLine(v.out), std::string("railsite ") + RAILSITE_VERSION);
    EXPECT_EQ(v.err, "");
}

TEST(CommandLine, AWrongCommandLineNamesTheProblemAndExits2) {
    // Each pair holds the arguments and the expected problem, without the ending that all of them
    // share. Several values sit just outside a range: levels 0 and 12 around 1 to 11, and 3600.5
    // above 3600. A level with too many digits is expected to be reported as not a whole number,
    // not as out of range.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--bogus"}, "railsite: unrecognized option '--bogus'"},
        {{"check", "--quiet"}, "railsite: unrecognized option '--quiet'"},
        {{"--content"}, "railsite: option '--content' requires a folder"},
        {{"sim", "a.scn", "--content"}, "railsite: option '--content' requires a folder"},
        {{"--level", "three"}, "railsite: option '--level' requires a whole number"},
        {{"--level", "12"}, "railsite: option '--level' requires a level number from 1 to 11, not 12"},
        {{"--level", "0"}, "railsite: option '--level' requires a level number from 1 to 11, not 0"},
        {{"--level", "99999999999"}, "railsite: option '--level' requires a whole number"},
        // Times that overflowed into a screenshot after one frame.
        {{"--after", "inf"}, "railsite: option '--after' requires a number of seconds from 0 to 3600"},
        {{"--after", "1e20"}, "railsite: option '--after' requires a number of seconds from 0 to 3600"},
        {{"--after", "nan"}, "railsite: option '--after' requires a number of seconds from 0 to 3600"},
        {{"--after", "3600.5"}, "railsite: option '--after' requires a number of seconds from 0 to 3600"},
        {{"--after", "-1"}, "railsite: option '--after' requires a number of seconds from 0 to 3600"},
        {{"stray"}, "railsite: unexpected argument 'stray'"},
        {{"check", "one", "two"}, "railsite: check takes at most one content folder"},
        {{"sim"}, "railsite: sim needs at least one scenario file"},
        {{"sim", "--quiet"}, "railsite: sim needs at least one scenario file"},
    };
    for (const auto& [args, line] : cases) {
        SCOPED_TRACE(line);
        const CliResult r = cli(args);
        EXPECT_EQ(r.status, 2);
        // One line: the problem, then the pointer to --help.
        EXPECT_EQ(r.err, std::string(line) + " (try 'railsite --help')\n");
        EXPECT_EQ(r.out, "");
    }
}

TEST(CommandLine, CheckNamesTheFileAndObjectOfEachFault) {
    rstest::TempDir dir;
    dir.write("good/scenes.json", R"({"scenes": [{"name": "S", "file": "s.json"}]})");
    dir.write("good/s.json", R"({"objects": [{"name": "Crate", "components": [{"type": "MeshRenderer"}]}]})");
    const CliResult good = cli({"check", (dir.path() / "good").string()});
    EXPECT_EQ(good.status, 0) << good.err;

    // The first two faults are expected with the object's path and the component. The third is a
    // trailing comma on the second line of the JSON, where only the file and line are checked, so
    // the rest of the message may change freely.
    const std::pair<const char*, const char*> broken[] = {
        {R"({"objects": [{"name": "Site", "children": [{"name": "Crate", "components": [{"type": "NoSuchPart"}]}]}]})",
         "s.json: object 'Site/Crate', NoSuchPart: is not a known component type"},
        {R"({"objects": [{"name": "Crate", "components": [{"type": "Text", "fontSize": "big"}]}]})",
         "s.json: object 'Crate', Text.fontSize: must be a whole number"},
        {"{\"objects\": [\n  {\"name\": \"Crate\",}\n]}", "s.json:2:"},
    };
    for (const auto& [scene, fault] : broken) {
        SCOPED_TRACE(fault);
        dir.write("bad/scenes.json", R"({"scenes": [{"name": "S", "file": "s.json"}]})");
        dir.write("bad/s.json", scene);
        const CliResult r = cli({"check", (dir.path() / "bad").string()});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(fault), std::string::npos) << r.err;
    }
}

TEST(CommandLine, SimRunsScenarioFilesAgainstTheGivenContent) {
    rstest::TempDir dir;
    dir.write("content/scenes.json", R"({"scenes": [{"name": "S", "file": "s.json"}]})");
    dir.write("content/s.json", R"({"objects": [{"name": "Crate"}]})");
    const auto pass = dir.write("pass.scn", "load S\nexpect shown Crate\n");
    // Both scenarios load the same scene, in which Crate exists, so "shown" holds and "missing"
    // fails on the file's second line.
    const auto fail = dir.write("fail.scn", "load S\nexpect missing Crate\n");

    const CliResult ok = cli({"sim", "--content", (dir.path() / "content").string(), pass.string()});
    EXPECT_EQ(ok.status, 0) << ok.out;
    EXPECT_EQ(rstest::lastLine(ok.out), "1 passed, 0 failed");

    const CliResult quiet = cli({"sim", "--quiet", "--content", (dir.path() / "content").string(), pass.string(),
                                 fail.string()});
    // One failed scenario is enough for status 1, even though the other passed.
    EXPECT_EQ(quiet.status, 1);
    // Compared whole, so that --quiet must leave out the passing file and keep the failure and the
    // totals.
    EXPECT_EQ(quiet.out, "FAIL " + fail.string() + ":2: expected no object at Crate \u2014 saw one, shown\n" +
                             "1 passed, 1 failed\n");
}

}  // namespace
