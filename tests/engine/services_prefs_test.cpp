// Preferences: typed round trips, keys, the memory store, and durability across processes
// (a child that exits without closing, and one killed with SIGKILL while writing).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <limits>
#include <random>

#include <sqlite3.h>

#include <fstream>
#include <vector>

#include "Engine/PlayerPrefs.h"
#include "services_support.h"

using namespace Engine;
using VermioTest::TempDir;
namespace fs = std::filesystem;

namespace {

class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(PlayerPrefs::OpenFile(m_dir / "prefs.db")); }
    void TearDown() override { PlayerPrefs::Close(); }
    TempDir m_dir;
};

TEST_F(PrefsTest, ValuesRoundTripByType) {
    const int ints[] = {0, 1, -1, 500, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};
    for (int v : ints) {
        ASSERT_TRUE(PlayerPrefs::SetInt("coinsnum", v));
        EXPECT_EQ(PlayerPrefs::GetInt("coinsnum", 7), v);
    }
    const float floats[] = {0.0f, -0.0f, 0.1f, 3.5e-30f, std::numeric_limits<float>::max(), -1234.5f};
    for (float v : floats) {
        ASSERT_TRUE(PlayerPrefs::SetFloat("volume", v));
        EXPECT_EQ(std::signbit(PlayerPrefs::GetFloat("volume")), std::signbit(v));
        EXPECT_EQ(PlayerPrefs::GetFloat("volume"), v);
    }
    const std::string strings[] = {"",
                                   "Guest",
                                   "蛇王",
                                   "ช่อง",
                                   std::string("a\0b", 3),
                                   std::string(100000, 'x'),
                                   "'); DROP TABLE prefs; --",
                                   "\xff\xfe not utf-8"};
    for (const std::string& v : strings) {
        ASSERT_TRUE(PlayerPrefs::SetString("nickname", v));
        EXPECT_EQ(PlayerPrefs::GetString("nickname", "default"), v);
    }
    EXPECT_TRUE(PlayerPrefs::HasKey("nickname"));  // the hostile text above was a value, not SQL
}

TEST_F(PrefsTest, MissingKeysAndOtherTypesGiveTheDefault) {
    EXPECT_EQ(PlayerPrefs::GetInt("absent", 42), 42);
    EXPECT_EQ(PlayerPrefs::GetFloat("absent", 1.5f), 1.5f);
    EXPECT_EQ(PlayerPrefs::GetString("absent", "none"), "none");
    EXPECT_FALSE(PlayerPrefs::HasKey("absent"));

    PlayerPrefs::SetString("skinid", "3");
    EXPECT_EQ(PlayerPrefs::GetInt("skinid", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetFloat("skinid", -1), -1);
    PlayerPrefs::SetInt("skinid", 3);  // a set of another type replaces the value and its type
    EXPECT_EQ(PlayerPrefs::GetInt("skinid", -1), 3);
    EXPECT_EQ(PlayerPrefs::GetString("skinid", "x"), "x");
}

TEST_F(PrefsTest, DeleteKeyAndDeleteAll) {
    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::SetInt("b", 2);
    EXPECT_TRUE(PlayerPrefs::DeleteKey("a"));
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_TRUE(PlayerPrefs::HasKey("b"));
    EXPECT_TRUE(PlayerPrefs::DeleteKey("never-set"));  // nothing to delete is not a failure
    EXPECT_TRUE(PlayerPrefs::DeleteAll());
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));
}

TEST_F(PrefsTest, ReopeningTheFileKeepsEveryValue) {
    PlayerPrefs::SetInt("userid", 123456);
    PlayerPrefs::SetFloat("speed", 2.25f);
    PlayerPrefs::SetString("ownerskinids", "0,3,7");
    PlayerPrefs::Save();
    PlayerPrefs::Close();
    ASSERT_TRUE(PlayerPrefs::OpenFile(m_dir / "prefs.db"));
    EXPECT_EQ(PlayerPrefs::GetInt("userid"), 123456);
    EXPECT_EQ(PlayerPrefs::GetFloat("speed"), 2.25f);
    EXPECT_EQ(PlayerPrefs::GetString("ownerskinids"), "0,3,7");
}

TEST_F(PrefsTest, MemoryStoreStartsEmptyAndWritesNothing) {
    PlayerPrefs::SetInt("coinsnum", 900);
    PlayerPrefs::UseMemoryStore();
    EXPECT_TRUE(PlayerPrefs::StorePath().empty());
    EXPECT_FALSE(PlayerPrefs::HasKey("coinsnum"));
    PlayerPrefs::SetInt("coinsnum", 5);
    EXPECT_EQ(PlayerPrefs::GetInt("coinsnum"), 5);
    PlayerPrefs::OpenFile(m_dir / "prefs.db");
    EXPECT_EQ(PlayerPrefs::GetInt("coinsnum"), 900);
}

TEST_F(PrefsTest, AFileThatIsNotADatabaseIsKeptAsideAndTheStoreStartsEmpty) {
    PlayerPrefs::Close();
    const auto file = m_dir / "broken.db";
    VermioTest::WriteFile(file, std::string(4096, 'z'));
    VermioTest::LogCapture log;
    ASSERT_TRUE(PlayerPrefs::OpenFile(file));
    EXPECT_TRUE(log.Contains("unreadable", LogLevel::Error));
    EXPECT_TRUE(PlayerPrefs::SetInt("coinsnum", 1));
    EXPECT_EQ(PlayerPrefs::GetInt("coinsnum"), 1);
    int aside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m_dir.path()))
        if (entry.path().filename().string().starts_with("broken.db.broken-")) {
            ++aside;
            EXPECT_EQ(VermioTest::ReadFile(entry.path()), std::string(4096, 'z'));
        }
    EXPECT_EQ(aside, 1);
}

// ---- a damaged page inside a valid file ---------------------------------------------------

// A store deep enough to have inner pages below its root, then one such page overwritten: the
// file still opens, but every read that passes through the page fails.
class DamagedPrefsTest : public ::testing::Test {
protected:
    static constexpr int kKeys = 1500;
    static std::string Key(int i) { return "key" + std::to_string(10000 + i); }
    static std::string Value(int i) { return std::to_string(i) + std::string(300, 'v'); }

    void SetUp() override {
        ASSERT_TRUE(PlayerPrefs::OpenFile(m_file));
        ASSERT_TRUE(PlayerPrefs::SetString(Key(0), Value(0)));
        PlayerPrefs::Close();
        // The rest in one transaction (one set per transaction would sync 1500 times).
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(m_file.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO prefs VALUES (?1, 2, ?2)", -1, &st, nullptr), SQLITE_OK);
        for (int i = 1; i < kKeys; ++i) {
            const std::string key = Key(i), value = Value(i);
            sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_blob(st, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
            ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        ASSERT_EQ(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);  // the last connection folds the log into the file
        ASSERT_FALSE(fs::exists(m_file.string() + "-wal"));
    }
    void TearDown() override { PlayerPrefs::Close(); }

    // Overwrites the header of an inner page below the table's root (page 2), the middle one
    // of them, so that values on both sides of it stay readable.
    void DamageAnInnerPage() const {
        std::fstream f(m_file, std::ios::in | std::ios::out | std::ios::binary);
        const auto pages = static_cast<long>(fs::file_size(m_file) / kPage);
        std::vector<long> inner;
        for (long page = 3; page <= pages; ++page) {
            char type = 0;
            f.seekg((page - 1) * kPage);
            f.read(&type, 1);
            if (type == 0x02) inner.push_back(page);  // an inner page of a key-ordered tree
        }
        ASSERT_GE(inner.size(), 3u) << "the fixture needs inner pages below the root";
        f.seekp((inner[inner.size() / 2] - 1) * kPage);
        f.write(std::string(16, '\xee').data(), 16);
    }

    int Readable() const {
        int found = 0;
        for (int i = 0; i < kKeys; ++i) found += PlayerPrefs::GetString(Key(i)) == Value(i);
        return found;
    }

    std::vector<fs::path> Aside() const {
        std::vector<fs::path> aside;
        for (const auto& entry : fs::directory_iterator(m_dir.path()))
            if (entry.path().filename().string().starts_with("prefs.db.broken-") &&
                !entry.path().string().ends_with("-wal") && !entry.path().string().ends_with("-shm"))
                aside.push_back(entry.path());
        return aside;
    }

    static constexpr long kPage = 4096;
    TempDir m_dir;
    fs::path m_file = m_dir / "prefs.db";
};

TEST_F(DamagedPrefsTest, ADamagedPageFoundOnOpenIsSetAsideAndTheReadableValuesKept) {
    DamageAnInnerPage();
    VermioTest::LogCapture log;
    ASSERT_TRUE(PlayerPrefs::OpenFile(m_file));
    EXPECT_EQ(PlayerPrefs::StoreHealth(), PlayerPrefs::Health::Recovered);
    ASSERT_EQ(Aside().size(), 1u);
    EXPECT_EQ(log.Count("was damaged"), 1);

    // Both ends of the table survive; only what lay below the damaged page is gone.
    EXPECT_EQ(PlayerPrefs::GetString(Key(0)), Value(0));
    EXPECT_EQ(PlayerPrefs::GetString(Key(kKeys - 1)), Value(kKeys - 1));
    const int kept = Readable();
    EXPECT_GT(kept, kKeys / 2);
    EXPECT_LT(kept, kKeys);

    // The new file is sound: writes work, nothing more fails, and the next run finds no damage.
    EXPECT_TRUE(PlayerPrefs::SetInt("coinsnum", 777));
    EXPECT_FALSE(log.Contains("failed"));
    PlayerPrefs::Close();
    ASSERT_TRUE(PlayerPrefs::OpenFile(m_file));
    EXPECT_EQ(PlayerPrefs::StoreHealth(), PlayerPrefs::Health::Sound);
    EXPECT_EQ(PlayerPrefs::GetInt("coinsnum"), 777);
    EXPECT_EQ(Readable(), kept);
    EXPECT_EQ(Aside().size(), 1u);
}

TEST_F(DamagedPrefsTest, DamageMetByAReadAfterOpeningIsRecoveredThere) {
    ASSERT_TRUE(PlayerPrefs::OpenFile(m_file));
    ASSERT_EQ(PlayerPrefs::StoreHealth(), PlayerPrefs::Health::Sound);
    {
        // Another connection writes and folds its log back, so the store's cached pages are
        // stale and its next reads come from the (then damaged) file.
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(m_file.c_str(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other,
                               "INSERT INTO prefs VALUES ('_other', 0, 1);"
                               "PRAGMA wal_checkpoint(TRUNCATE);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(other);
    }
    DamageAnInnerPage();
    VermioTest::LogCapture log;
    const int kept = Readable();
    EXPECT_EQ(PlayerPrefs::StoreHealth(), PlayerPrefs::Health::Recovered);
    EXPECT_EQ(Aside().size(), 1u);
    EXPECT_EQ(log.Count("was damaged"), 1);
    EXPECT_GT(kept, kKeys / 2);
    EXPECT_LT(kept, kKeys);
    EXPECT_EQ(Readable(), kept);  // the values read after the recovery stay
    EXPECT_TRUE(PlayerPrefs::SetInt("coinsnum", 5));
    EXPECT_EQ(PlayerPrefs::GetInt("coinsnum"), 5);
    EXPECT_EQ(log.Count("was damaged"), 1);  // said once
}

TEST(PrefsUnreadable, AStoreThatCannotBeKeptSaysSoAndStillAnswers) {
    TempDir dir;
    fs::create_directories(dir / "prefs.db");  // in the file's place: cannot be opened, not damaged
    ASSERT_FALSE(PlayerPrefs::OpenFile(dir / "prefs.db"));
    EXPECT_EQ(PlayerPrefs::StoreHealth(), PlayerPrefs::Health::Unreadable);
    EXPECT_TRUE(PlayerPrefs::SetInt("coinsnum", 3));
    EXPECT_EQ(PlayerPrefs::GetInt("coinsnum"), 3);
    EXPECT_TRUE(fs::is_directory(dir / "prefs.db"));
    PlayerPrefs::Close();
}

TEST(PrefsDataDir, OpensInTheDataDirectoryAndFollowsItWhenItChanges) {
    TempDir first, second;
    PlayerPrefs::Close();
    Paths::SetDataDir(first.path());
    PlayerPrefs::SetInt("coinsnum", 1);
    EXPECT_EQ(PlayerPrefs::StorePath(), first / "prefs.db");
    Paths::SetDataDir(second.path());
    EXPECT_FALSE(PlayerPrefs::HasKey("coinsnum"));
    EXPECT_EQ(PlayerPrefs::StorePath(), second / "prefs.db");
    PlayerPrefs::Close();
    Paths::SetDataDir({});
}

// ---- other processes ----------------------------------------------------------------------

// Runs body in a child process that ends with _exit (no destructors, no Close); returns its
// exit status.
template <typename Body>
int InChild(Body body) {
    PlayerPrefs::Close();  // the child opens its own connection
    const pid_t pid = fork();
    if (pid == 0) _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

TEST(PrefsProcesses, ValuesSetByAProcessThatExitsWithoutClosingSurviveIt) {
    TempDir dir;
    const auto file = dir / "prefs.db";
    const int status = InChild([&] {
        if (!PlayerPrefs::OpenFile(file)) return 3;
        const bool ok = PlayerPrefs::SetInt("coinsnum", 1500) && PlayerPrefs::SetFloat("f", 0.75f) &&
                        PlayerPrefs::SetString("nickname", "小蛇");
        return ok ? 0 : 4;
    });
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    ASSERT_TRUE(PlayerPrefs::OpenFile(file));
    EXPECT_EQ(PlayerPrefs::GetInt("coinsnum"), 1500);
    EXPECT_EQ(PlayerPrefs::GetFloat("f"), 0.75f);
    EXPECT_EQ(PlayerPrefs::GetString("nickname"), "小蛇");
    PlayerPrefs::Close();
}

TEST(PrefsProcesses, EveryValueReportedStoredSurvivesSigkill) {
    TempDir dir;
    const auto file = dir / "prefs.db";
    std::mt19937 random(20240501);  // the kill moments vary, the test repeats
    int lastReported = -1;
    for (int round = 0; round < 6; ++round) {
        PlayerPrefs::Close();
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            close(pipeFds[0]);
            if (!PlayerPrefs::OpenFile(file)) _exit(3);
            for (int i = lastReported + 1;; ++i) {
                // Each key's value, and the running total, must be there after the kill.
                if (!PlayerPrefs::SetInt("k" + std::to_string(i), i) || !PlayerPrefs::SetInt("last", i)) _exit(4);
                if (write(pipeFds[1], &i, sizeof i) != sizeof i) _exit(5);
            }
        }
        close(pipeFds[1]);
        const int reportsBeforeKill = std::uniform_int_distribution<int>(1, 25)(random);
        const int extraMicros = std::uniform_int_distribution<int>(0, 3000)(random);
        int value = 0, reports = 0;
        while (reports < reportsBeforeKill && read(pipeFds[0], &value, sizeof value) == sizeof value) {
            lastReported = value;
            ++reports;
        }
        usleep(static_cast<useconds_t>(extraMicros));  // lands inside a later set, at a varying point
        kill(pid, SIGKILL);
        while (read(pipeFds[0], &value, sizeof value) == sizeof value) lastReported = value;  // reported before death
        close(pipeFds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself in round " << round;
        ASSERT_EQ(reports, reportsBeforeKill);

        ASSERT_TRUE(PlayerPrefs::OpenFile(file));
        for (int i = 0; i <= lastReported; ++i)
            ASSERT_EQ(PlayerPrefs::GetInt("k" + std::to_string(i), -1), i) << "round " << round;
        EXPECT_GE(PlayerPrefs::GetInt("last", -1), lastReported);
    }
    PlayerPrefs::Close();
}

}  // namespace
