// Advertising and analytics recorders, the checked link opener and run-wide settings.
#include "engine/services.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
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
    if (rest.empty() || rest[0] == '/' || rest[0] == '-') return false;
    for (unsigned char ch : url)
        if (ch <= 0x20 || ch == 0x7f || ch == '"' || ch == '\'' || ch == '`' || ch == '\\') return false;
    const std::size_t hostEnd = rest.find_first_of("/?#");
    const std::string host = rest.substr(0, hostEnd);
    if (host.empty() || host.find('@') != std::string::npos) return false;
    for (unsigned char ch : host)
        if (!std::isalnum(ch) && ch != '.' && ch != '-' && ch != ':' && ch != '[' && ch != ']') return false;
    return true;
}

bool LinkOpener::open(const std::string& url) {
    if (!acceptable(url)) {
        trace_.add("url", "refused: " + url);
        return false;
    }
    trace_.add("url", url);
    if (!launch) return true;
    // The link is one argument of the opener; no shell ever sees it.
    pid_t pid = 0;
    const char* argv[] = {"xdg-open", url.c_str(), nullptr};
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) == 0) {
        // Reap it later without blocking the game; xdg-open returns quickly.
        int status = 0;
        waitpid(pid, &status, WNOHANG);
    }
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
