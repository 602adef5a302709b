// The folder of program binaries: a program linked once is loaded from it the next time and
// draws the same; a damaged or foreign file is linked again from the sources and replaced.
#include "desktop/gl_program.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "desktop/gl_window.hpp"
#include "desktop/renderer.hpp"
#include "support/test_app.hpp"

namespace gd = railsite::desktop;
using rstest::GlWindow;

namespace {

// One triangle over the whole window in the colour of uColor.
const char* kVertex = R"(#version 300 es
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
    gl_Position = vec4(p, 0.0, 1.0);
})";
// The name uColor is used twice more: drawWith() sets it, and one damage case searches the program
// file for it. Rename it in those places too.
const char* kFragment = R"(#version 300 es
precision mediump float;
uniform vec4 uColor;
out vec4 colour;
void main() { colour = uColor; })";

// Draws with the program and says what the middle of the window shows.
std::array<unsigned char, 4> drawWith(const GlWindow& w, GLuint program) {
    // The vertex shader makes its corners from gl_VertexID, so an empty vertex array is enough and
    // no buffer is needed.
    GLuint vao = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glViewport(0, 0, GlWindow::kSize, GlWindow::kSize);
    // Clearing to black makes a program that draws nothing show up as zeros instead of an earlier
    // picture.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(program);
    glUniform4f(glGetUniformLocation(program, "uColor"), 0.2f, 0.6f, 1.0f, 1.0f);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    // Unbinding lets the caller's glDeleteProgram take effect at once; a program still in use
    // would just be marked for deletion.
    glUseProgram(0);
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &vao);
    return w.centre();
}

// With the error code, a folder that does not exist gives an empty list instead of an exception.
// The order of the entries is unspecified, so callers take one by position only after checking
// that there is just one.
std::vector<std::filesystem::path> filesIn(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) files.push_back(e.path());
    return files;
}

std::string read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void write(const std::filesystem::path& file, const std::string& bytes) {
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before the next build reads it.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace

struct ProgramFolder : ::testing::Test {
    rstest::TempDir dir;
    // Made before SetUp() and destroyed after TearDown(), so its context exists for the whole
    // test, including the GL query in SetUp().
    GlWindow window;
    std::filesystem::path programs;

    void SetUp() override {
        ASSERT_NE(window.gl, nullptr) << SDL_GetError();
        // OpenGL ES 3.0 allows a driver to offer no binary formats. Nothing could be kept then, so
        // the tests are skipped instead of failing.
        GLint formats = 0;
        glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
        if (formats <= 0) GTEST_SKIP() << "this driver writes no program binaries";
        programs = dir.path() / "programs";
        gd::keepProgramsIn(programs);
    }
    // The folder setting lives outside the fixture and would otherwise carry over into later
    // tests.
    void TearDown() override { gd::keepProgramsIn({}); }
};

TEST_F(ProgramFolder, AProgramLinkedOnceIsLoadedTheNextTimeAndDrawsTheSame) {
    const GLuint linked = gd::buildProgram("the test shader", kVertex, kFragment);
    const auto fromSources = drawWith(window, linked);
    glDeleteProgram(linked);
    ASSERT_EQ(filesIn(programs).size(), 1u);

    const GLuint loaded = gd::buildProgram("the test shader", kVertex, kFragment);
    // Counted since SetUp() named the folder: the first build linked, the second loaded and did
    // not link again.
    EXPECT_EQ(gd::programCounts().linked, 1);
    EXPECT_EQ(gd::programCounts().loaded, 1);
    EXPECT_EQ(drawWith(window, loaded), fromSources);
    // Blue is set to 1.0. Without this check two black pictures would count as equal.
    EXPECT_GT(fromSources[2], 200) << "the triangle was drawn";
    glDeleteProgram(loaded);
}

TEST_F(ProgramFolder, ADamagedOrForeignFileIsLinkedAgainAndReplaced) {
    const GLuint first = gd::buildProgram("the test shader", kVertex, kFragment);
    const auto expected = drawWith(window, first);
    glDeleteProgram(first);
    ASSERT_EQ(filesIn(programs).size(), 1u);
    const std::filesystem::path file = filesIn(programs).front();
    // The undamaged bytes stay in memory, so every case starts from a good file and not from the
    // one before.
    const std::string good = read(file);

    // Several cases edit fixed offsets, such as 12 for the key length and 20 for the driver, so a
    // new file layout means new offsets here. The driver case flips a bit instead of writing a set
    // value, which guarantees a difference.
    const struct {
        const char* what;
        std::function<std::string(std::string)> damage;
    } cases[] = {
        {"empty", [](std::string) { return std::string(); }},
        {"cut short in the header", [](std::string b) { return b.substr(0, 10); }},
        {"cut short in the binary", [](std::string b) { return b.substr(0, b.size() - 7); }},
        {"longer than it says", [](std::string b) { return b + "more"; }},
        {"another mark", [](std::string b) { return b.replace(0, 1, "X"); }},
        {"a key length past the end", [](std::string b) { return b.replace(12, 2, "\xff\xff"); }},
        {"for other sources", [](std::string b) { b[b.find("uColor")] = 'x'; return b; }},
        {"for another driver", [](std::string b) { b.replace(20, 1, 1, static_cast<char>(b.at(20) ^ 1)); return b; }},
        {"a binary the driver refuses", [](std::string b) { for (std::size_t i = b.size() - 32; i < b.size(); ++i) b[i] = '\x5a'; return b; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write(file, c.damage(good));
        gd::keepProgramsIn(programs);  // counts from zero
        const GLuint program = gd::buildProgram("the test shader", kVertex, kFragment);
        EXPECT_EQ(gd::programCounts().loaded, 0);
        EXPECT_EQ(gd::programCounts().linked, 1);
        // Refusing the file must not be visible to the caller: the program linked in its place
        // draws the same.
        EXPECT_EQ(drawWith(window, program), expected);
        glDeleteProgram(program);

        // Written afresh: the next build loads it.
        const GLuint again = gd::buildProgram("the test shader", kVertex, kFragment);
        EXPECT_EQ(gd::programCounts().loaded, 1);
        glDeleteProgram(again);
        // Also shows that the new file took the old one's place instead of being added beside it.
        EXPECT_EQ(filesIn(programs).size(), 1u) << "no partial files left behind";
    }
}

// Programs not in the folder are compiled in a context of their own and loaded here from the
// binary; one prepared for later is compiled there only and loaded when it is built. Without
// that context they are compiled here; a fault there is reported with the caller's context
// current again.
TEST_F(ProgramFolder, ProgramsCompiledAsideDrawTheSameAndAPreparedOneIsLoadedWhenBuilt) {
    // Created on first entry and without object sharing, so a program made there has no meaning in
    // the window's context. What crosses over is its binary.
    SDL_GLContext side = nullptr;
    // Counts attempts to enter, refused ones included, which shows when a compile was asked for.
    int entered = 0;
    bool refuse = false;
    gd::compileAside(gd::CompileAside{[&] {
                                          ++entered;
                                          if (refuse) return false;
                                          if (!side) side = SDL_GL_CreateContext(window.window);
                                          return side && SDL_GL_MakeCurrent(window.window, side) == 0;
                                      },
                                      [&] { SDL_GL_MakeCurrent(window.window, window.gl); }});
    // The colour from drawWith() in bytes: 0.2 * 255 = 51, 0.6 * 255 = 153, 1.0 * 255 = 255. The
    // check allows 1 for rounding and leaves out alpha.
    const std::array<unsigned char, 4> expected{51, 153, 255, 255};
    const auto expectColour = [&](GLuint program, const char* what) {
        const auto got = drawWith(window, program);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], expected[c], 1) << what << ", channel " << c;
        glDeleteProgram(program);
    };

    expectColour(gd::buildProgram("the test shader", kVertex, kFragment), "compiled aside");
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(SDL_GL_GetCurrentContext(), window.gl);
    EXPECT_EQ(filesIn(programs).size(), 1u);

    // The added comment changes the source text but not the drawing, so this counts as a different
    // program with a file of its own.
    const std::string later = std::string(kFragment) + "\n// made later\n";
    gd::prepareProgram("the later shader", kVertex, later.c_str());
    EXPECT_EQ(entered, 2);
    EXPECT_EQ(filesIn(programs).size(), 2u);
    // Preparing wrote the file but loaded nothing in this context; the load is counted when the
    // program is built below.
    EXPECT_EQ(gd::programCounts().loaded, 0);
    gd::prepareProgram("the later shader", kVertex, later.c_str());
    EXPECT_EQ(entered, 2) << "a program already kept is not compiled again";
    expectColour(gd::buildProgram("the later shader", kVertex, later.c_str()), "prepared, then built");
    EXPECT_EQ(gd::programCounts().loaded, 1);
    EXPECT_EQ(entered, 2);

    refuse = true;
    const std::string here = std::string(kFragment) + "\n// compiled here\n";
    expectColour(gd::buildProgram("the shader compiled here", kVertex, here.c_str()), "no context aside");
    // Compiling here after a refusal still keeps the program for next time.
    EXPECT_EQ(filesIn(programs).size(), 3u);
    // Lets the broken shader below go through the side context again, where its fault has to be
    // raised.
    refuse = false;

    EXPECT_THROW(gd::buildProgram("the broken shader", kVertex, "#version 300 es\nnot glsl"), gd::GraphicsError);
    EXPECT_EQ(SDL_GL_GetCurrentContext(), window.gl);

    // The functions refer to this test's local variables, so they have to be dropped before it
    // returns.
    gd::compileAside({});
    if (side) SDL_GL_DeleteContext(side);
    SDL_GL_MakeCurrent(window.window, window.gl);
}

TEST_F(ProgramFolder, NoFolderKeepsNothing) {
    gd::keepProgramsIn({});
    const GLuint program = gd::buildProgram("the test shader", kVertex, kFragment);
    glDeleteProgram(program);
    // SetUp() had already named this folder, so naming one must not create it; it appears when a
    // program is written.
    EXPECT_FALSE(std::filesystem::exists(programs));
    EXPECT_EQ(gd::programCounts().linked, 1);
}
