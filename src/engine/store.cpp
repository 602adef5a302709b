// The progress store on SQLite: one table of key/value integers, WAL journal with
// synchronous=NORMAL, so each committed set survives a killed process.
#include "engine/store.hpp"

#include <sqlite3.h>

#include <chrono>
#include <iostream>

#include "engine/persist.hpp"
#include "engine/trace.hpp"

namespace rs {

namespace {
bool exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
}  // namespace

ProgressStore::ProgressStore(std::filesystem::path file, Trace* trace) : file_(std::move(file)), trace_(trace) {
    OpenResult r = open();
    if (r == OpenResult::Damaged) {
        moveAside(error_);
        r = open();
    }
    if (r != OpenResult::Ok) {
        // Not damaged, only out of reach (locked, no permission, no disk): the file is left
        // as it is, so whatever it holds is there again on the next run.
        std::cerr << "railsite: the progress store " << file_ << " cannot be opened (" << error_
                  << "); progress of this run is not kept\n";
        if (db_) sqlite3_close(db_);
        db_ = nullptr;
        cache_.clear();
    }
}

ProgressStore::~ProgressStore() {
    if (db_) {
        exec(db_, "PRAGMA wal_checkpoint(TRUNCATE)");
        sqlite3_close(db_);
        persistSavedFiles();
    }
}

ProgressStore::OpenResult ProgressStore::open() {
    cache_.clear();
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
    // Only a file SQLite calls corrupt or not a database is damaged; any other failure
    // (busy, no permission, I/O) says nothing about the file and must not move it.
    auto failed = [this] {
        error_ = db_ ? sqlite3_errmsg(db_) : "out of memory";
        const int code = db_ ? (sqlite3_extended_errcode(db_) & 0xff) : SQLITE_NOMEM;
        return code == SQLITE_CORRUPT || code == SQLITE_NOTADB ? OpenResult::Damaged : OpenResult::Unavailable;
    };
    if (sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        return failed();
    sqlite3_busy_timeout(db_, 2000);
    if (!exec(db_, "PRAGMA journal_mode=WAL") || !exec(db_, "PRAGMA synchronous=NORMAL")) return failed();
    if (!exec(db_, "CREATE TABLE IF NOT EXISTS progress (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)"))
        return failed();
    // Reading every row also proves the file is sound before the game relies on it.
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT key, value FROM progress", -1, &st, nullptr) != SQLITE_OK) return failed();
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        cache_[k ? k : ""] = static_cast<int>(sqlite3_column_int64(st, 1));
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return failed();
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr) != SQLITE_OK) return failed();
    rc = sqlite3_step(check);
    const bool sound =
        rc == SQLITE_ROW && std::string(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
    if (rc == SQLITE_ROW && !sound) error_ = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
    sqlite3_finalize(check);
    if (rc != SQLITE_ROW) return failed();
    return sound ? OpenResult::Ok : OpenResult::Damaged;
}

void ProgressStore::moveAside(const std::string& why) {
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
    const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    std::filesystem::path aside = file_;
    aside += ".damaged-" + std::to_string(stamp);
    // An earlier damaged copy from the same second is kept, not overwritten.
    for (int n = 1; std::filesystem::exists(aside); ++n) {
        aside = file_;
        aside += ".damaged-" + std::to_string(stamp) + "-" + std::to_string(n);
    }
    std::error_code ec;
    std::filesystem::rename(file_, aside, ec);
    for (const char* extra : {"-wal", "-shm"}) {
        std::filesystem::path side = file_;
        side += extra;
        std::filesystem::path sideAside = aside;
        sideAside += extra;
        std::error_code ignore;
        if (std::filesystem::exists(side)) std::filesystem::rename(side, sideAside, ignore);
    }
    if (!ec) movedAside_ = aside;
    std::cerr << "railsite: the progress store " << file_ << " is damaged (" << why << "); it was moved to " << aside
              << " and the game starts with no saved progress\n";
}

int ProgressStore::getInt(const std::string& key, int fallback) const {
    auto it = cache_.find(key);
    return it == cache_.end() ? fallback : it->second;
}

void ProgressStore::setInt(const std::string& key, int value) {
    cache_[key] = value;
    // The trace tells of a write once it is committed: a line seen there survives a kill.
    auto traced = [&] {
        if (trace_) trace_->add("store", key + " = " + std::to_string(value));
    };
    if (!db_) return traced();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "INSERT INTO progress(key, value) VALUES(?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                           -1, &st, nullptr) != SQLITE_OK) {
        std::cerr << "railsite: cannot write the progress store: " << sqlite3_errmsg(db_) << "\n";
        return traced();
    }
    sqlite3_bind_text(st, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(st, 2, value);
    if (sqlite3_step(st) != SQLITE_DONE)
        std::cerr << "railsite: cannot write the progress store: " << sqlite3_errmsg(db_) << "\n";
    sqlite3_finalize(st);
    persistSavedFiles();
    traced();
}

bool ProgressStore::hasKey(const std::string& key) const { return cache_.count(key) != 0; }

void ProgressStore::save() {
    if (trace_) trace_->add("store", "save");
    if (db_) exec(db_, "PRAGMA wal_checkpoint(PASSIVE)");
    persistSavedFiles();
}

std::map<std::string, int> ProgressStore::all() const { return cache_; }

}  // namespace rs
