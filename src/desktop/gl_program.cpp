// Shader program building shared by the mesh renderer and the widget painters, and the
// folder of program binaries.
#include "desktop/gl_program.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>
#ifndef __EMSCRIPTEN__
#include <unistd.h>
#endif

#include "desktop/renderer.hpp"
#include "desktop/startup_timeline.hpp"

namespace railsite::desktop {

namespace {

// The program folder: where it is, which driver its binaries are for, and what it gave.
struct ProgramFolder {
    std::filesystem::path path;
    std::string driver;  // vendor, renderer and version: a binary is only good for the same
    ProgramCounts counts;
};
ProgramFolder folder;
CompileAside aside;

std::string programKey(const char* vertex, const char* fragment) {
    std::string key = folder.driver;
    key += '\0';
    key += vertex;
    key += '\0';
    key += fragment;
    return key;
}

#ifndef __EMSCRIPTEN__  // WebGL has no program binaries
// A program file: this mark, the driver's binary format, the lengths of the key (the driver
// and both sources, which must match exactly) and of the binary, then the key and the binary.
constexpr char kMark[8] = {'R', 'S', 'P', 'R', 'O', 'G', '0', '1'};
constexpr std::size_t kHeader = sizeof kMark + 3 * sizeof(std::uint32_t);
constexpr std::uintmax_t kLargestFile = 16u << 20;

std::filesystem::path programFile(const std::string& key) {
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (unsigned char c : key) h = (h ^ c) * 1099511628211ull;
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.bin", static_cast<unsigned long long>(h));
    return folder.path / name;
}

const char* glText(GLenum name) {
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    return text ? text : "";
}

// The program the driver makes of a binary, or 0 when it refuses it.
GLuint programFromBinary(GLenum format, const char* binary, std::uint32_t length) {
    const GLuint program = glCreateProgram();
    glProgramBinary(program, format, binary, static_cast<GLsizei>(length));
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    while (glGetError() != GL_NO_ERROR) {
    }
    if (!ok) {
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// The program the driver makes of the file's binary, or 0 when there is none to be had.
GLuint loadProgram(const std::string& key) {
    const std::filesystem::path file = programFile(key);
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec || size < kHeader || size > kLargestFile) return 0;
    std::vector<char> bytes(static_cast<std::size_t>(size));
    std::ifstream in(file, std::ios::binary);
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return 0;
    if (std::memcmp(bytes.data(), kMark, sizeof kMark) != 0) return 0;
    std::uint32_t format = 0, keyLength = 0, binaryLength = 0;
    std::memcpy(&format, bytes.data() + sizeof kMark, 4);
    std::memcpy(&keyLength, bytes.data() + sizeof kMark + 4, 4);
    std::memcpy(&binaryLength, bytes.data() + sizeof kMark + 8, 4);
    if (keyLength != key.size() || kHeader + std::uintmax_t{keyLength} + binaryLength != size || binaryLength == 0)
        return 0;
    if (std::memcmp(bytes.data() + kHeader, key.data(), key.size()) != 0) return 0;
    return programFromBinary(static_cast<GLenum>(format), bytes.data() + kHeader + keyLength, binaryLength);
}

bool programKept(const std::string& key) {
    std::error_code ec;
    return std::filesystem::exists(programFile(key), ec);
}

// The linked program's binary and its format; empty when the driver gives none.
std::vector<char> binaryOf(GLuint program, GLenum& format) {
    GLint length = 0;
    glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
    std::vector<char> binary(static_cast<std::size_t>(std::max(length, 0)));
    GLsizei written = 0;
    if (length > 0) glGetProgramBinary(program, length, &written, &format, binary.data());
    while (glGetError() != GL_NO_ERROR) {
    }
    binary.resize(static_cast<std::size_t>(std::max(written, 0)));
    return binary;
}

// Writes the linked program's binary beside the others, whole or not at all: another window
// of the game may be reading the folder.
void storeProgram(GLenum format, const std::vector<char>& binary, const std::string& key) {
    if (binary.empty()) return;
    const auto written = static_cast<GLsizei>(binary.size());
    std::error_code ec;
    std::filesystem::create_directories(folder.path, ec);
    if (ec) return;
    const std::filesystem::path file = programFile(key);
    std::filesystem::path partial = file;
    partial += "." + std::to_string(::getpid()) + ".part";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        const std::uint32_t header[3] = {static_cast<std::uint32_t>(format), static_cast<std::uint32_t>(key.size()),
                                         static_cast<std::uint32_t>(written)};
        out.write(kMark, sizeof kMark);
        out.write(reinterpret_cast<const char*>(header), sizeof header);
        out.write(key.data(), static_cast<std::streamsize>(key.size()));
        out.write(binary.data(), written);
        if (!out.flush()) {
            out.close();
            std::filesystem::remove(partial, ec);
            return;
        }
    }
    std::filesystem::rename(partial, file, ec);
    if (ec) std::filesystem::remove(partial, ec);
}
#else
GLuint programFromBinary(GLenum, const char*, std::uint32_t) { return 0; }
GLuint loadProgram(const std::string&) { return 0; }
bool programKept(const std::string&) { return true; }
std::vector<char> binaryOf(GLuint, GLenum&) { return {}; }
void storeProgram(GLenum, const std::vector<char>&, const std::string&) {}
#endif


GLuint compile(const char* what, GLenum kind, const char* source) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        glDeleteShader(s);
        throw GraphicsError(std::string(what) + " does not compile: " + log);
    }
    return s;
}

}  // namespace

void keepProgramsIn(const std::filesystem::path& path) {
    folder = ProgramFolder{};
#ifndef __EMSCRIPTEN__  // WebGL has no program binaries
    GLint formats = 0;
    if (!path.empty()) glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    if (formats <= 0) return;
    folder.path = path;
    folder.driver = std::string(glText(GL_VENDOR)) + "\n" + glText(GL_RENDERER) + "\n" + glText(GL_VERSION);
#else
    (void)path;
#endif
}

ProgramCounts programCounts() { return folder.counts; }

namespace {

// Compiles and links in the current context; throws GraphicsError naming `what`.
GLuint linkFromSources(const char* what, const char* vertex, const char* fragment, bool retrievable) {
    const GLuint vs = compile(what, GL_VERTEX_SHADER, vertex);
    GLuint fs = 0;
    try {
        fs = compile(what, GL_FRAGMENT_SHADER, fragment);
    } catch (...) {
        glDeleteShader(vs);
        throw;
    }
    const GLuint program = glCreateProgram();
#ifndef __EMSCRIPTEN__
    if (retrievable) glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
#else
    (void)retrievable;
#endif
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        glDeleteProgram(program);
        throw GraphicsError(std::string(what) + " does not link: " + log);
    }
    return program;
}

// Compiles the program in the context for compiling and keeps its binary in the folder;
// the binary, or nothing when there is no such context or its driver gives none.
std::vector<char> linkAside(const char* what, const char* vertex, const char* fragment, const std::string& key,
                            GLenum& format) {
    if (!aside.enter || !aside.enter()) return {};
    std::vector<char> binary;
    try {
        const GLuint program = linkFromSources(what, vertex, fragment, true);
        binary = binaryOf(program, format);
        glDeleteProgram(program);
    } catch (...) {
        aside.leave();
        throw;
    }
    aside.leave();
    storeProgram(format, binary, key);
    return binary;
}

}  // namespace

void compileAside(CompileAside a) { aside = std::move(a); }

void prepareProgram(const char* what, const char* vertex, const char* fragment) {
    if (folder.path.empty() || !aside.enter) return;
    const std::string key = programKey(vertex, fragment);
    if (programKept(key)) return;
    GLenum format = 0;
    if (!linkAside(what, vertex, fragment, key, format).empty()) markStartup(what, "compiled aside for later");
}

GLuint buildProgram(const char* what, const char* vertex, const char* fragment) {
    const bool kept = !folder.path.empty();
    std::string key;
    if (kept) {
        key = programKey(vertex, fragment);
        if (const GLuint program = loadProgram(key)) {
            ++folder.counts.loaded;
            markStartup(what, "loaded from its binary");
            return program;
        }
        GLenum format = 0;
        const std::vector<char> binary = linkAside(what, vertex, fragment, key, format);
        if (!binary.empty()) {
            if (const GLuint program = programFromBinary(format, binary.data(), static_cast<std::uint32_t>(binary.size()))) {
                ++folder.counts.linked;
                markStartup(what, "compiled aside and loaded");
                return program;
            }
        }
    }
    const GLuint program = linkFromSources(what, vertex, fragment, kept);
    ++folder.counts.linked;
    if (kept) {
        GLenum format = 0;
        storeProgram(format, binaryOf(program, format), key);
    }
    markStartup(what, "compiled and linked");
    return program;
}

void setSampling(GLint minFilter, GLint magFilter, GLint wrap) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

}  // namespace railsite::desktop
