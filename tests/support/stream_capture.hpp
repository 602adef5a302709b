// What the code writes to std::cerr or std::cout, caught in a string: captureStderr() starts,
// capturedStderr() ends and returns it (the same for stdout). It works on the streams rather
// than on file descriptors 1 and 2, so it holds wherever the tests run (under node too, where
// redirecting a descriptor loses the writes).
#pragma once

#include <iostream>
#include <sstream>
#include <string>

namespace rstest {

namespace detail {
struct StreamCapture {
    std::ostringstream text;
    std::streambuf* saved = nullptr;

    void start(std::ostream& stream) {
        text.str("");
        saved = stream.rdbuf(text.rdbuf());
    }
    std::string end(std::ostream& stream) {
        if (saved) stream.rdbuf(saved);
        saved = nullptr;
        return text.str();
    }
};
inline StreamCapture& capture(const std::ostream& stream) {
    static StreamCapture err, out;
    return &stream == &std::cerr ? err : out;
}
}  // namespace detail

inline void captureStderr() { detail::capture(std::cerr).start(std::cerr); }
inline std::string capturedStderr() { return detail::capture(std::cerr).end(std::cerr); }
inline void captureStdout() { detail::capture(std::cout).start(std::cout); }
inline std::string capturedStdout() { return detail::capture(std::cout).end(std::cout); }

}  // namespace rstest
