// Captures what the command line and the scenario runner print, for tests that run them in-process.
#pragma once

#include <iostream>
#include <sstream>
#include <string>

namespace rstest {

/// Sends std::cout and std::cerr into strings until destroyed.
class CaptureOutput {
public:
    CaptureOutput() : savedOut_(std::cout.rdbuf(out_.rdbuf())), savedErr_(std::cerr.rdbuf(err_.rdbuf())) {}
    ~CaptureOutput() {
        std::cout.rdbuf(savedOut_);
        std::cerr.rdbuf(savedErr_);
    }
    CaptureOutput(const CaptureOutput&) = delete;
    std::string out() const { return out_.str(); }
    std::string err() const { return err_.str(); }

private:
    std::ostringstream out_, err_;
    std::streambuf* savedOut_;
    std::streambuf* savedErr_;
};

/// The last line of a text (without its line break).
inline std::string lastLine(const std::string& text) {
    std::string t = text;
    while (!t.empty() && t.back() == '\n') t.pop_back();
    const auto nl = t.rfind('\n');
    return nl == std::string::npos ? t : t.substr(nl + 1);
}

}  // namespace rstest
