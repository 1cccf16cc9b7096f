#include "Engine/PlayerPrefs.h"

#include <sqlite3.h>

#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "Engine/Log.h"
#include "Engine/Paths.h"
#include "services/PathsInternal.h"

namespace fs = std::filesystem;

namespace Engine::PlayerPrefs {
namespace {

constexpr const char* kFileName = "prefs.db";
enum ValueType : int { kInt = 0, kFloat = 1, kString = 2 };

void LogError(const std::string& what) { Log::Error("PlayerPrefs: " + what); }

class Store {
public:
    ~Store() { Close(); }

    bool Open(const fs::path& path, bool memory) {
        Close();
        m_health = Health::Sound;
        if (!memory && OpenAt(path)) {
            // A damaged inner page opens fine and only fails the reads that reach it: check now,
            // so that the first read of this run already sees what can be kept.
            if (QuickCheckPasses()) return true;
            if (Recover()) return true;
        }
        if (!memory) {
            // A file that is not a database (or is damaged) is moved aside, never overwritten:
            // its contents may still be recovered by hand. Other failures (rights, a full
            // disk) leave the file alone.
            if (!IsOpen() && (m_lastError == SQLITE_NOTADB || m_lastError == SQLITE_CORRUPT) && MoveAside(path, 0) &&
                OpenAt(path)) {
                m_health = Health::Recovered;
                return true;
            }
            Close();
            LogError("cannot keep preferences in " + path.string() + "; this run's changes will not be saved");
            m_health = Health::Unreadable;
        }
        return OpenMemory();
    }

    // Called after a read or write failed: when the failure was damage, sets the file aside,
    // carries over what is still readable and reports whether the operation may be retried.
    bool RecoverAfterFailure() {
        if (!m_damaged || m_path.empty()) return false;
        m_damaged = false;
        if (QuickCheckPasses()) return false;  // a passing failure (a lock, a full disk)
        if (Recover()) return true;
        const fs::path path = m_path;
        Close();
        LogError("cannot keep preferences in " + path.string() + "; this run's changes will not be saved");
        m_health = Health::Unreadable;
        return OpenMemory();
    }

    PlayerPrefs::Health StoreHealth() const { return m_health; }

    void Close() {
        for (sqlite3_stmt*& st : m_statements) {
            sqlite3_finalize(st);
            st = nullptr;
        }
        if (m_db) sqlite3_close(m_db);
        m_db = nullptr;
        m_path.clear();
    }

    bool IsOpen() const { return m_db != nullptr; }
    bool Damaged() const { return m_damaged; }
    const fs::path& Path() const { return m_path; }

    // The row for key, or SQLITE_DONE when absent; the statement is reset by the caller.
    sqlite3_stmt* Find(std::string_view key) {
        sqlite3_stmt* st = m_statements[kGet];
        Bind(st, key);
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) return st;
        if (rc != SQLITE_DONE) Report("read", key);
        sqlite3_reset(st);
        return nullptr;
    }

    template <typename BindValue>
    bool Put(std::string_view key, int type, BindValue bindValue) {
        sqlite3_stmt* st = m_statements[kSet];
        Bind(st, key);
        sqlite3_bind_int(st, 2, type);
        bindValue(st, 3);
        return Run(st, "write", key);
    }

    bool Delete(std::string_view key) {
        sqlite3_stmt* st = m_statements[kDelete];
        Bind(st, key);
        return Run(st, "delete", key);
    }

    bool DeleteEverything() { return Run(m_statements[kDeleteAll], "delete all", {}); }

    void Checkpoint() {
        if (m_db && !m_path.empty())
            sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }

private:
    enum Statement { kGet, kSet, kDelete, kDeleteAll, kCount };

    bool OpenAt(const fs::path& path) {
        m_lastError = SQLITE_OK;
        m_damaged = false;
        std::error_code ec;
        if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
        if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                            nullptr) != SQLITE_OK) {
            LogError("cannot open " + path.string() + ": " + (m_db ? sqlite3_errmsg(m_db) : "out of memory"));
            Close();
            return false;
        }
        // Two game instances may share one data folder: wait briefly for the other's write.
        sqlite3_busy_timeout(m_db, 2000);
        // WAL with synchronous=FULL: each set is a transaction whose log record is fsynced
        // before the call returns. NORMAL would already survive a killed process (the data
        // is in the OS cache), but a power cut or kernel crash could then roll back the last
        // sets - the coins just paid for, a record just reached. A set is an occasional event
        // (a purchase, a result, a setting), and one WAL fsync is cheap next to that loss.
        if (!Exec("PRAGMA journal_mode=WAL") || !Exec("PRAGMA synchronous=FULL") ||
            !Exec("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)"
                  " WITHOUT ROWID") ||
            !Prepare()) {
            Close();
            return false;
        }
        m_path = path;
        return true;
    }

    bool OpenMemory() {
        if (sqlite3_open_v2(":memory:", &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                            nullptr) != SQLITE_OK ||
            !Exec("CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID") ||
            !Prepare()) {
            LogError("cannot create the in-memory store");
            Close();
            return false;
        }
        return true;
    }

    // False only for a file found damaged; a check that cannot run (another instance holds a
    // lock) proves nothing and passes.
    bool QuickCheckPasses() {
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(m_db, "PRAGMA quick_check(1)", -1, &st, nullptr);
        bool damaged = rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB;
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(st);
            if (rc == SQLITE_ROW) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
                damaged = !text || std::string_view(text) != "ok";
            } else {
                damaged = rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB;
            }
        }
        sqlite3_finalize(st);
        return !damaged;
    }

    struct Row {
        std::string key;
        int type;
        int valueType;
        std::string value;
    };

    // Every row that can still be read: a damaged page stops a scan, so the table is read from
    // both ends and whatever lies on the damaged pages themselves is lost.
    std::vector<Row> Salvage() {
        std::map<std::string, Row> rows;
        for (const char* sql : {"SELECT key, type, value FROM prefs ORDER BY key ASC",
                                "SELECT key, type, value FROM prefs ORDER BY key DESC"}) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) == SQLITE_OK) {
                while (sqlite3_step(st) == SQLITE_ROW) {
                    const auto* key = static_cast<const char*>(sqlite3_column_blob(st, 0));
                    Row row{std::string(key ? key : "", static_cast<std::size_t>(sqlite3_column_bytes(st, 0))),
                            sqlite3_column_int(st, 1),
                            sqlite3_column_type(st, 2),
                            {}};
                    const auto* value = static_cast<const char*>(sqlite3_column_blob(st, 2));
                    row.value.assign(value ? value : "", static_cast<std::size_t>(sqlite3_column_bytes(st, 2)));
                    if (row.valueType == SQLITE_INTEGER) row.value = std::to_string(sqlite3_column_int64(st, 2));
                    if (row.valueType == SQLITE_FLOAT) {
                        const double d = sqlite3_column_double(st, 2);
                        row.value.assign(reinterpret_cast<const char*>(&d), sizeof d);
                    }
                    rows.try_emplace(row.key, std::move(row));
                }
            }
            sqlite3_finalize(st);
        }
        std::vector<Row> result;
        for (auto& [key, row] : rows) result.push_back(std::move(row));
        return result;
    }

    bool Restore(const std::vector<Row>& rows) {
        if (!Exec("BEGIN")) return false;
        sqlite3_stmt* st = m_statements[kSet];
        for (const Row& row : rows) {
            Bind(st, row.key);
            sqlite3_bind_int(st, 2, row.type);
            if (row.valueType == SQLITE_INTEGER) {
                sqlite3_bind_int64(st, 3, std::stoll(row.value));
            } else if (row.valueType == SQLITE_FLOAT) {
                double d = 0;
                std::memcpy(&d, row.value.data(), sizeof d);
                sqlite3_bind_double(st, 3, d);
            } else {
                sqlite3_bind_blob(st, 3, row.value.data(), static_cast<int>(row.value.size()), SQLITE_TRANSIENT);
            }
            if (!Run(st, "restore", row.key)) {
                Exec("ROLLBACK");
                return false;
            }
        }
        return Exec("COMMIT");
    }

    // The open file is damaged: keeps it aside, starts a sound file in its place holding every
    // value that could still be read, and says so once.
    bool Recover() {
        const fs::path path = m_path;
        const std::vector<Row> rows = Salvage();
        Close();
        if (!MoveAside(path, rows.size() + 1) || !OpenAt(path)) return false;
        if (!Restore(rows)) {
            LogError("cannot write the recovered values to " + path.string());
            Close();
            return false;
        }
        m_health = Health::Recovered;
        return true;
    }

    // found: the number of values salvaged plus one, or 0 when nothing could be read at all.
    static bool MoveAside(const fs::path& path, std::size_t found) {
        std::error_code ec;
        if (!fs::exists(path, ec)) return false;
        const auto stamp =
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                .count();
        const fs::path aside = path.string() + ".broken-" + std::to_string(stamp);
        fs::rename(path, aside, ec);
        if (ec) {
            LogError("cannot move the unreadable store " + path.string() + " aside: " + ec.message());
            return false;
        }
        for (const char* suffix : {"-wal", "-shm"}) {
            std::error_code ignored;
            fs::rename(path.string() + suffix, aside.string() + suffix, ignored);
        }
        if (found == 0)
            LogError("the store " + path.string() + " was unreadable; kept as " + aside.string() + ", starting empty");
        else
            LogError("the store " + path.string() + " was damaged; kept as " + aside.string() + ", starting with the " +
                     std::to_string(found - 1) + " values still readable");
        return true;
    }

    bool Exec(const char* sql) {
        char* message = nullptr;
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
        m_lastError = sqlite3_errcode(m_db);
        LogError(std::string(sql) + ": " + (message ? message : sqlite3_errmsg(m_db)));
        sqlite3_free(message);
        return false;
    }

    bool Prepare() {
        static constexpr const char* kSql[kCount] = {
            "SELECT type, value FROM prefs WHERE key = ?1",
            ("INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3)"
             " ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value"),
            "DELETE FROM prefs WHERE key = ?1",
            "DELETE FROM prefs",
        };
        for (int i = 0; i < kCount; ++i) {
            if (sqlite3_prepare_v3(m_db, kSql[i], -1, SQLITE_PREPARE_PERSISTENT, &m_statements[i], nullptr) !=
                SQLITE_OK) {
                m_lastError = sqlite3_errcode(m_db);
                LogError(std::string("cannot prepare a statement: ") + sqlite3_errmsg(m_db));
                return false;
            }
        }
        return true;
    }

    static void Bind(sqlite3_stmt* st, std::string_view key) {
        sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    }

    bool Run(sqlite3_stmt* st, const char* what, std::string_view key) {
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        if (rc == SQLITE_DONE) return true;
        Report(what, key);
        return false;
    }

    void Report(const char* what, std::string_view key) {
        const int rc = sqlite3_errcode(m_db);
        if (rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB) m_damaged = true;
        LogError(std::string(what) + " of \"" + std::string(key) + "\" failed: " + sqlite3_errmsg(m_db));
    }

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_statements[kCount] = {};
    fs::path m_path;
    int m_lastError = SQLITE_OK;
    bool m_damaged = false;  // a read or write met a damaged file since the last check
    PlayerPrefs::Health m_health = PlayerPrefs::Health::Sound;
};

struct Shared {
    std::mutex mutex;
    Store store;
    bool chosen = false;  // OpenFile or UseMemoryStore was called
    unsigned dataDirGeneration = 0;
};

Shared& TheShared() {
    static Shared shared;
    return shared;
}

// The open store; opens the data directory's file on first use and after the folder changed.
Store& Ready(Shared& s) {
    if (!s.chosen && (!s.store.IsOpen() || s.dataDirGeneration != Paths::DataDirGeneration())) {
        s.dataDirGeneration = Paths::DataDirGeneration();
        s.store.Open(Paths::DataFile(kFileName), false);
    }
    return s.store;
}

// Runs use(store) under the lock with the store ready; `closed` when no store could open.
// A use that meets a damaged file is retried once on the recovered store.
template <typename Use, typename Result>
Result WithStore(Result closed, Use use) {
    Shared& s = TheShared();
    std::lock_guard lock(s.mutex);
    Store& store = Ready(s);
    if (!store.IsOpen()) return closed;
    Result result = use(store);
    if (store.Damaged() && store.RecoverAfterFailure() && store.IsOpen()) result = use(store);
    return result;
}

template <typename Read>
auto Get(std::string_view key, int type, Read read, decltype(read(nullptr)) fallback) {
    return WithStore(fallback, [&](Store& store) {
        sqlite3_stmt* row = store.Find(key);
        if (!row) return fallback;
        auto result = sqlite3_column_int(row, 0) == type ? read(row) : fallback;
        sqlite3_reset(row);
        return result;
    });
}

template <typename BindValue>
bool Set(std::string_view key, int type, BindValue bindValue) {
    return WithStore(false, [&](Store& store) { return store.Put(key, type, bindValue); });
}

}  // namespace

int GetInt(std::string_view key, int defaultValue) {
    return Get(
        key, kInt, [](sqlite3_stmt* st) { return sqlite3_column_int(st, 1); }, defaultValue);
}

bool SetInt(std::string_view key, int value) {
    return Set(key, kInt, [value](sqlite3_stmt* st, int i) { sqlite3_bind_int(st, i, value); });
}

float GetFloat(std::string_view key, float defaultValue) {
    return Get(
        key, kFloat, [](sqlite3_stmt* st) { return static_cast<float>(sqlite3_column_double(st, 1)); }, defaultValue);
}

bool SetFloat(std::string_view key, float value) {
    return Set(key, kFloat, [value](sqlite3_stmt* st, int i) { sqlite3_bind_double(st, i, value); });
}

std::string GetString(std::string_view key, std::string_view defaultValue) {
    return Get(
        key, kString,
        [](sqlite3_stmt* st) {
            const auto* text = static_cast<const char*>(sqlite3_column_blob(st, 1));
            return std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(st, 1)));
        },
        std::string(defaultValue));
}

bool SetString(std::string_view key, std::string_view value) {
    return Set(key, kString, [value](sqlite3_stmt* st, int i) {
        // A blob keeps every byte as given, also text that is not valid UTF-8.
        sqlite3_bind_blob(st, i, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
    });
}

bool HasKey(std::string_view key) {
    return WithStore(false, [&](Store& store) {
        sqlite3_stmt* row = store.Find(key);
        if (row) sqlite3_reset(row);
        return row != nullptr;
    });
}

bool DeleteKey(std::string_view key) {
    return WithStore(false, [&](Store& store) { return store.Delete(key); });
}

bool DeleteAll() {
    return WithStore(false, [](Store& store) { return store.DeleteEverything(); });
}

void Save() {
    Shared& s = TheShared();
    std::lock_guard lock(s.mutex);
    Ready(s).Checkpoint();
}

bool OpenFile(const fs::path& path) {
    Shared& s = TheShared();
    std::lock_guard lock(s.mutex);
    s.chosen = true;
    return s.store.Open(path, false) && !s.store.Path().empty();
}

void UseMemoryStore() {
    Shared& s = TheShared();
    std::lock_guard lock(s.mutex);
    s.chosen = true;
    s.store.Open({}, true);
}

void Close() {
    Shared& s = TheShared();
    std::lock_guard lock(s.mutex);
    s.store.Close();
    s.chosen = false;
}

Health StoreHealth() {
    Shared& s = TheShared();
    std::lock_guard lock(s.mutex);
    return Ready(s).StoreHealth();
}

fs::path StorePath() {
    Shared& s = TheShared();
    std::lock_guard lock(s.mutex);
    return s.store.Path();
}

}  // namespace Engine::PlayerPrefs
