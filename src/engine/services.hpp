// Platform services the game calls at fixed points: advertising, analytics, links,
// run-wide settings. In this build they record every request; nothing leaves the machine.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace rs {

class Trace;

/// Banners and interstitials. Each request is recorded, in order, as
/// "show top-left banner", "show top-right banner", "hide top-left banner",
/// "hide top-right banner", "show interstitial".
class Ads {
public:
    explicit Ads(Trace& trace) : trace_(trace) {}
    void showTopLeftBanner() { request("show top-left banner"); topLeft_ = true; }
    void showTopRightBanner() { request("show top-right banner"); topRight_ = true; }
    void hideTopLeftBanner() { request("hide top-left banner"); topLeft_ = false; }
    void hideTopRightBanner() { request("hide top-right banner"); topRight_ = false; }
    void showInterstitial() { request("show interstitial"); }

    const std::vector<std::string>& requests() const { return requests_; }
    bool topLeftShown() const { return topLeft_; }
    bool topRightShown() const { return topRight_; }

private:
    void request(std::string what);
    Trace& trace_;
    std::vector<std::string> requests_;
    bool topLeft_ = false, topRight_ = false;
};

/// Named events. Each is recorded and appended as one JSON line to analytics.jsonl in the
/// save folder. The service reports "ready" once, on the first frame of the run.
class Analytics {
public:
    Analytics(Trace& trace, std::filesystem::path file);
    void logEvent(const std::string& name);
    /// Runs `f` when the service is ready (at once if it already is).
    void whenReady(std::function<void()> f);
    /// Called by the engine on the first frame.
    void becomeReady();
    bool ready() const { return ready_; }
    const std::vector<std::string>& events() const { return events_; }

private:
    Trace& trace_;
    std::filesystem::path file_;
    std::vector<std::string> events_;
    std::vector<std::function<void()>> waiting_;
    bool ready_ = false;
    bool writeFailed_ = false;  // a write failed and was reported (once per run)
};

/// Opens web links in the desktop's browser. Only http:// and https:// links with a plain host
/// and no blanks, quotes or shell metacharacters are accepted; the link is passed as one
/// argument to the opener, never through a shell. Headless runs only record the request.
class LinkOpener {
public:
    explicit LinkOpener(Trace& trace) : trace_(trace) {}
    ~LinkOpener();
    LinkOpener(const LinkOpener&) = delete;
    /// True when the link was accepted.
    bool open(const std::string& url);
    /// Whether a link is a well-formed http(s) link that may be opened.
    static bool acceptable(const std::string& url);
    /// Set by the desktop front end: really launch the desktop's opener.
    bool launch = false;

private:
    void reap();
    Trace& trace_;
    std::vector<int> children_;  // openers started and not yet reaped
};

/// Run-wide settings: link addresses and other values with defaults, overridable from
/// settings.json in the save folder.
class Settings {
public:
    /// The value under `key`, or `fallback`.
    std::string text(const std::string& key, const std::string& fallback) const;
    void setText(const std::string& key, std::string value) { texts_[key] = std::move(value); }
    /// Reads overrides from a JSON object file of text values; returns an error message or "".
    /// A file with any fault (unreadable, not JSON, a value that is no text) changes nothing.
    std::string loadFile(const std::filesystem::path& file);

private:
    std::map<std::string, std::string> texts_;
};

}  // namespace rs
