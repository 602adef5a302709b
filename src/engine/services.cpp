// Advertising and analytics recorders, the checked link opener and run-wide settings.
#include "engine/services.hpp"

#include <arpa/inet.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#endif

#include <cctype>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/trace.hpp"

#ifndef __EMSCRIPTEN__
extern char** environ;
#endif

namespace rs {

void Ads::request(std::string what) {
    trace_.add("ad", what);
    requests_.push_back(std::move(what));
}

Analytics::Analytics(Trace& trace, std::filesystem::path file) : trace_(trace), file_(std::move(file)) {}

void Analytics::logEvent(const std::string& name) {
    events_.push_back(name);
    trace_.add("event", name);
    std::ofstream out(file_, std::ios::app);
    if (out) out << nlohmann::json{{"event", name}, {"time", trace_.clock ? trace_.clock() : 0.0}}.dump() << "\n";
    if (out) out.flush();
    if (!out && !writeFailed_) {
        // Said once per run; later events are still tried, and kept in memory and the trace.
        writeFailed_ = true;
        std::cerr << "railsite: cannot write analytics events to " << file_.string()
                  << "; analytics events are not being saved\n";
    }
}

void Analytics::whenReady(std::function<void()> f) {
    if (ready_) f();
    else waiting_.push_back(std::move(f));
}

void Analytics::becomeReady() {
    if (ready_) return;
    ready_ = true;
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& f : waiting) f();
}

namespace {

// A host name: dot-separated labels of letters, digits and inner hyphens, 1 to 63 each (a
// final dot, as in "example.com.", is allowed).
bool hostName(std::string host) {
    if (host.size() > 1 && host.back() == '.') host.pop_back();
    if (host.empty() || host.size() > 253) return false;
    std::size_t start = 0;
    bool lastAllDigits = false;
    while (start <= host.size()) {
        std::size_t end = host.find('.', start);
        if (end == std::string::npos) end = host.size();
        const std::string label = host.substr(start, end - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
        lastAllDigits = true;
        for (unsigned char ch : label) {
            if (!std::isalnum(ch) && ch != '-') return false;
            lastAllDigits = lastAllDigits && std::isdigit(ch);
        }
        start = end + 1;
    }
    // "1.2.3.999" is no name; numbers at the end must make an IPv4 address.
    return !lastAllDigits;
}

// host, or host:port, where host is a name, an IPv4 address or a bracketed IPv6 address.
bool authority(const std::string& a) {
    std::string host = a, port;
    if (!a.empty() && a[0] == '[') {
        const std::size_t close = a.find(']');
        if (close == std::string::npos) return false;
        const std::string inner = a.substr(1, close - 1);
        in6_addr v6{};
        if (inner.empty() || inet_pton(AF_INET6, inner.c_str(), &v6) != 1) return false;
        if (close + 1 < a.size()) {
            if (a[close + 1] != ':') return false;
            port = a.substr(close + 2);
            if (port.empty()) return false;
        }
        host.clear();
    } else {
        const std::size_t colon = a.find(':');
        if (colon != std::string::npos) {
            host = a.substr(0, colon);
            port = a.substr(colon + 1);
            if (port.empty()) return false;
        }
        in_addr v4{};
        if (!hostName(host) && inet_pton(AF_INET, host.c_str(), &v4) != 1) return false;
    }
    if (!port.empty()) {
        if (port.size() > 5) return false;
        for (unsigned char ch : port)
            if (!std::isdigit(ch)) return false;
        const long n = std::stol(port);
        if (n < 1 || n > 65535) return false;
    }
    return true;
}

}  // namespace

bool LinkOpener::acceptable(const std::string& url) {
    // The opener gets the link as a C string: a NUL would cut it short of what is checked here.
    if (url.find('\0') != std::string::npos) return false;
    std::string rest;
    if (url.rfind("https://", 0) == 0) rest = url.substr(8);
    else if (url.rfind("http://", 0) == 0) rest = url.substr(7);
    else return false;
    const std::size_t hostEnd = rest.find_first_of("/?#");
    if (!authority(rest.substr(0, hostEnd))) return false;
    // The rest may hold only what a link needs (& and = for queries, %XX escapes): no blanks,
    // quotes, or characters that a shell or an opener script could act on ($ ; | ` ( ) < > ...).
    const std::string tail = hostEnd == std::string::npos ? std::string() : rest.substr(hostEnd);
    for (std::size_t i = 0; i < tail.size(); ++i) {
        const unsigned char ch = static_cast<unsigned char>(tail[i]);
        if (std::isalnum(ch) || std::strchr("-._~/?#+,=&:@", ch)) continue;
        if (ch == '%' && i + 2 < tail.size() && std::isxdigit(static_cast<unsigned char>(tail[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(tail[i + 2]))) {
            i += 2;
            continue;
        }
        return false;
    }
    return true;
}

LinkOpener::~LinkOpener() { reap(); }

void LinkOpener::reap() {
#ifndef __EMSCRIPTEN__
    std::erase_if(children_, [](pid_t pid) {
        int status = 0;
        return waitpid(pid, &status, WNOHANG) != 0;
    });
#endif
}

bool LinkOpener::open(const std::string& url) {
    if (!acceptable(url)) {
        trace_.add("url", "refused: " + url);
        return false;
    }
    trace_.add("url", url);
    if (!launch) return true;
#ifdef __EMSCRIPTEN__
    // In the browser: a new tab on the checked link, with no hold on this page (noopener).
    // The link goes over as text; nothing of it is ever run.
    EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener,noreferrer"); }, url.c_str());
#else
    reap();
    // The link is one argument of the opener; no shell ever sees it.
    pid_t pid = 0;
    const char* argv[] = {"xdg-open", url.c_str(), nullptr};
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) == 0)
        children_.push_back(pid);  // reaped on a later open, so no zombie is left behind
#endif
    return true;
}

std::string Settings::text(const std::string& key, const std::string& fallback) const {
    auto it = texts_.find(key);
    return it == texts_.end() ? fallback : it->second;
}

std::string Settings::loadFile(const std::filesystem::path& file) {
    // All or nothing: a file with a fault changes no setting, so the defaults hold.
    const std::string defaults = "; the default settings are used";
    std::error_code ec;
    std::ifstream in(file, std::ios::binary);
    if (!in || std::filesystem::is_directory(file, ec)) return file.string() + ": cannot be read" + defaults;
    std::string text;
    try {
        std::ostringstream buf;
        buf << in.rdbuf();
        text = buf.str();
    } catch (const std::exception&) {
        return file.string() + ": cannot be read" + defaults;
    }
    if (in.bad()) return file.string() + ": cannot be read" + defaults;
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        return file.string() + ": is not valid JSON (at byte " + std::to_string(e.byte) + ")" + defaults;
    } catch (const nlohmann::json::exception&) {
        return file.string() + ": is not valid JSON (a number out of range)" + defaults;
    }
    if (!j.is_object()) return file.string() + ": must hold one object of text values" + defaults;
    std::map<std::string, std::string> read;
    for (auto& [k, v] : j.items()) {
        if (!v.is_string()) return file.string() + ": the value of \"" + k + "\" must be a text" + defaults;
        read[k] = v.get<std::string>();
    }
    for (auto& [k, v] : read) texts_[k] = std::move(v);
    return "";
}

}  // namespace rs
