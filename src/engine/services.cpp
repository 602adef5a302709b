// Advertising and analytics recorders, the checked link opener and run-wide settings.
#include "engine/services.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstring>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/trace.hpp"

extern char** environ;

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

bool LinkOpener::acceptable(const std::string& url) {
    std::string rest;
    if (url.rfind("https://", 0) == 0) rest = url.substr(8);
    else if (url.rfind("http://", 0) == 0) rest = url.substr(7);
    else return false;
    const std::size_t hostEnd = rest.find_first_of("/?#");
    const std::string host = rest.substr(0, hostEnd);
    if (host.empty() || host[0] == '-' || host[0] == '.') return false;
    for (unsigned char ch : host)
        if (!std::isalnum(ch) && ch != '.' && ch != '-' && ch != ':' && ch != '[' && ch != ']') return false;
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
    std::erase_if(children_, [](pid_t pid) {
        int status = 0;
        return waitpid(pid, &status, WNOHANG) != 0;
    });
}

bool LinkOpener::open(const std::string& url) {
    if (!acceptable(url)) {
        trace_.add("url", "refused: " + url);
        return false;
    }
    trace_.add("url", url);
    if (!launch) return true;
    reap();
    // The link is one argument of the opener; no shell ever sees it.
    pid_t pid = 0;
    const char* argv[] = {"xdg-open", url.c_str(), nullptr};
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) == 0)
        children_.push_back(pid);  // reaped on a later open, so no zombie is left behind
    return true;
}

std::string Settings::text(const std::string& key, const std::string& fallback) const {
    auto it = texts_.find(key);
    return it == texts_.end() ? fallback : it->second;
}

std::string Settings::loadFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) return "cannot read " + file.string();
    nlohmann::json j;
    try {
        in >> j;
    } catch (const nlohmann::json::parse_error& e) {
        return file.string() + ": " + e.what();
    }
    if (!j.is_object()) return file.string() + ": must hold one object of text values";
    for (auto& [k, v] : j.items()) {
        if (!v.is_string()) return file.string() + ": the value of \"" + k + "\" must be a text";
        texts_[k] = v.get<std::string>();
    }
    return "";
}

}  // namespace rs
