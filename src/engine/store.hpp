// The progress store: 32-bit integers under case-sensitive string keys, kept in SQLite in
// the save folder. Every set is its own committed transaction, so a value survives the
// process being killed right after the set.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

struct sqlite3;

namespace rs {

class Trace;

class ProgressStore {
public:
    /// Opens (or creates) the store file. A damaged file is moved aside with one message on
    /// stderr and the store starts empty; a file that cannot be reached (locked, no
    /// permission) is left untouched and this run keeps its progress in memory only.
    explicit ProgressStore(std::filesystem::path file, Trace* trace = nullptr);
    ~ProgressStore();
    ProgressStore(const ProgressStore&) = delete;

    /// The stored value, or `fallback` when the key is absent.
    int getInt(const std::string& key, int fallback) const;
    void setInt(const std::string& key, int value);
    bool hasKey(const std::string& key) const;
    /// Writes everything out at once (each set is already durable; this checkpoints the log).
    void save();

    const std::filesystem::path& file() const { return file_; }
    /// Every stored key and value, for tests and the scenario runner.
    std::map<std::string, int> all() const;
    /// Where a damaged file was moved, when that happened at open.
    const std::optional<std::filesystem::path>& movedAside() const { return movedAside_; }

private:
    enum class OpenResult { Ok, Damaged, Unavailable };
    OpenResult open();
    void moveAside(const std::string& why);

    std::filesystem::path file_;
    Trace* trace_;
    sqlite3* db_ = nullptr;
    std::map<std::string, int> cache_;
    std::optional<std::filesystem::path> movedAside_;
    std::string error_;  // why the last open failed
};

}  // namespace rs
