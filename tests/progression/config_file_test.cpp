// "AppConfig.data" and the whole-file helpers: the record's bytes, login, keeping the current
// configuration on bad files, and atomic replacement.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include "ProgressionTestSupport.h"
#include "progression/AppConfig.h"
#include "progression/FileUtils.h"
#include "progression/UserManager.h"

using namespace Vermio;
namespace fs = std::filesystem;
using ProgressionTest::LogCapture;

namespace {

// Two lower-case digits per byte, high half first, with a space between bytes and none at the
// ends: 0x0a gives "0a".
std::string Hex(std::span<const std::uint8_t> bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : bytes) {
        if (!out.empty()) out += ' ';
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

class ConfigFileTest : public ProgressionTest::ProgressionFixture {
protected:
    void TearDown() override {
        // AppConfig::Value() is shared by the whole process, so a fresh configuration is put in
        // its place; otherwise a name or switch set by one test would reach the next.
        AppConfig::Value() = AppConfig{};
        ProgressionFixture::TearDown();
    }
};

TEST_F(ConfigFileTest, TheRecordIsWrittenAsTheDocumentedProtocolBuffersMessage) {
    AppConfig config;
    config.mainUserData->id = 12345;
    config.mainUserData->name = "Ann";
    config.mainUserData->defaultSnakeId = 1;
    config.mainUserData->coinNum = 999;  // not part of the file
    config.enableSoundEffect = false;    // false is a zero: not written
    // 0a 0a {08 b9 60: id 12345} {12 03 "Ann"} {20 01: defaultSnakeId 1}, 10 01: enableBgMusic
    EXPECT_EQ(Hex(AppConfig::Encode(config)), "0a 0a 08 b9 60 12 03 41 6e 6e 20 01 10 01");

    // Fields left out of the bytes come back as zero, so coinNum returns as 0 although it was 999
    // before encoding.
    const auto back = AppConfig::Decode(AppConfig::Encode(config));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->mainUserData->id, 12345u);
    EXPECT_EQ(back->mainUserData->name, "Ann");
    EXPECT_EQ(back->mainUserData->level, 0);
    EXPECT_EQ(back->mainUserData->defaultSnakeId, 1);
    EXPECT_EQ(back->mainUserData->coinNum, 0);
    EXPECT_TRUE(back->enableBgMusic);
    EXPECT_FALSE(back->enableSoundEffect);
}

TEST_F(ConfigFileTest, DecodingTakesFieldsPresentAndSkipsUnknownOnes) {
    // level -1 (ten-byte varint), an unknown field 9, and no switches (they read as false).
    const std::vector<std::uint8_t> bytes = {0x0a, 0x0b, 0x18, 0xff, 0xff, 0xff, 0xff, 0xff,
                                             0xff, 0xff, 0xff, 0xff, 0x01, 0x48, 0x07};
    // The inner message is 0x0b = 11 bytes: the tag 18 and ten bytes for -1, which is written as a
    // 64-bit value. After it, 48 is field 9 as a varint, and its value 07 has to be read past.
    const auto config = AppConfig::Decode(bytes);
    ASSERT_TRUE(config);
    EXPECT_EQ(config->mainUserData->level, -1);
    EXPECT_EQ(config->mainUserData->id, 0u);
    // A new AppConfig has the music on, so false shows that a decoded record takes a missing
    // switch as zero and not as the default of the type.
    EXPECT_FALSE(config->enableBgMusic);
    // The length byte promises 0x7f = 127 bytes and only one follows, so the whole record is
    // refused instead of being filled in part.
    EXPECT_FALSE(AppConfig::Decode(std::vector<std::uint8_t>{0x0a, 0x7f, 0x08}));  // truncated
}

TEST_F(ConfigFileTest, LoginBuildsTheUserFromThePreferencesAndSavesTheFile) {
    PrefsManager::SetNickName("Bo");
    PrefsManager::setCoins(2500);
    PrefsManager::SetUnlimitMaxLength(800);
    PrefsManager::SetLimitMaxKill(4);
    // No user id is stored in the preferences, so Login has to draw one, and this fixes the number
    // it gets.
    nextDraw = 55555;
    UserManager::Instance().Login();

    const auto& user = UserManager::Instance().MainUserData();
    EXPECT_EQ(user.get(), AppConfig::Value().mainUserData.get());  // one shared record
    EXPECT_EQ(user->id, 55555u);
    EXPECT_EQ(user->name, "Bo");
    EXPECT_EQ(user->coinNum, 2500);
    EXPECT_EQ(user->UnlimitMaxLength, 800);
    EXPECT_EQ(user->limitMaxKill, 4);
    EXPECT_EQ(user->defaultSnakeId, 1);
    EXPECT_EQ(AppConfig::Path(), (m_dir / "AppConfig.data").string());
    const auto stored = FileUtils::ReadFile(AppConfig::Path());
    ASSERT_TRUE(stored);
    // The file must hold just the encoding of the configuration in memory, so Login has to save
    // after its last change to the record.
    EXPECT_EQ(*stored, AppConfig::Encode(AppConfig::Value()));

    // AddCoins has to change both places, the shared record and the stored preference; they must
    // not drift apart.
    UserManager::Instance().AddCoins(50);
    EXPECT_EQ(user->coinNum, 2550);
    EXPECT_EQ(PrefsManager::getCoins(), 2550);
}

// A stored player whose preferences are then lost: login must not write a "Guest" with a new
// id over the file.
TEST_F(ConfigFileTest, LoginKeepsTheStoredPlayerWhenThePreferencesWereLost) {
    // health is what the store must report after spoil has put something unusable at the path of
    // the database, which has been removed by then.
    struct Case {
        const char* what;
        Engine::PlayerPrefs::Health health;
        std::function<void(const fs::path&)> spoil;
    };
    const Case cases[] = {
        {"a store that is not a database", Engine::PlayerPrefs::Health::Recovered,
         [](const fs::path& db) { ProgressionTest::WriteAll(db, std::string(8192, 'x')); }},
        {"a store that cannot be opened", Engine::PlayerPrefs::Health::Unreadable,
         [](const fs::path& db) { fs::create_directories(db); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case works in a folder of its own, so neither the spoiled store nor the saved file
        // of one case can affect the other. The folder goes away at the end of the round.
        VermioTest::TempDir dir;
        Engine::Paths::SetDataDir(dir.path());
        ASSERT_TRUE(Engine::PlayerPrefs::OpenFile(dir / "prefs.db"));
        PrefsManager::SetNickName("Ayla");
        PrefsManager::SetUserID(24680);
        UserManager::Instance().Login();
        const std::string before = ProgressionTest::ReadAll(dir / "AppConfig.data");
        ASSERT_FALSE(before.empty());

        // The store is closed before its file is removed, so that the next OpenFile really meets
        // the spoiled path and not the database still open.
        Engine::PlayerPrefs::Close();
        fs::remove(dir / "prefs.db");
        c.spoil(dir / "prefs.db");
        // The result is left unchecked because the cases differ in how opening turns out; the
        // health on the next line tells them apart.
        Engine::PlayerPrefs::OpenFile(dir / "prefs.db");
        ASSERT_EQ(Engine::PlayerPrefs::StoreHealth(), c.health);
        UserManager::Instance().Login();

        EXPECT_EQ(UserManager::Instance().MainUserData()->name, "Ayla");
        EXPECT_EQ(UserManager::Instance().MainUserData()->id, 24680u);
        // Comparing the bytes is stricter than comparing name and id: Login may not alter any
        // other field of the stored record either.
        EXPECT_EQ(ProgressionTest::ReadAll(dir / "AppConfig.data"), before);
        Engine::PlayerPrefs::Close();
    }
    // The cases moved the data folder and the store to temporary folders that no longer exist, so
    // both are set back to those of the fixture before its TearDown runs.
    Engine::Paths::SetDataDir(m_dir.path());
    ASSERT_TRUE(Engine::PlayerPrefs::OpenFile(m_dir / "prefs.db"));
}

TEST_F(ConfigFileTest, InitKeepsTheCurrentConfigurationWhenTheFileIsMissingEmptyOrBroken) {
    AppConfig::Value().mainUserData->name = "kept";
    const fs::path file = AppConfig::Path();
    {
        // The capture has its own block, so each one sees only the messages of the Init call
        // beside it.
        LogCapture log;
        AppConfig::Init();  // missing
        EXPECT_TRUE(log.Contains("FileUtils::ReadFile() File is Not Exist: " + file.string(), Engine::LogLevel::Error));
    }
    // Zero bytes are a valid message with every field at zero. Init must therefore not take an
    // empty file as a configuration, or the name would be lost.
    ProgressionTest::WriteAll(file, "");
    AppConfig::Init();
    // The bytes announce a field of 127 bytes but far fewer follow, so decoding fails. The space
    // after \x7f also ends the escape before the letters.
    ProgressionTest::WriteAll(file, "\x0a\x7f garbage");
    {
        LogCapture log;
        AppConfig::Init();
        EXPECT_TRUE(log.Contains("cannot decode", Engine::LogLevel::Error));
    }
    EXPECT_EQ(AppConfig::Value().mainUserData->name, "kept");

    AppConfig other;
    other.mainUserData->name = "from file";
    // The span points into the temporary vector from Encode, which lives until the end of this
    // statement and so through the whole call.
    FileUtils::SaveFile(file.string(), std::span<const std::uint8_t>(AppConfig::Encode(other)));
    AppConfig::Init();
    EXPECT_EQ(AppConfig::Value().mainUserData->name, "from file");
}

TEST_F(ConfigFileTest, ReadingMissingFilesLogsAndGivesNothing) {
    const std::string missing = (m_dir / "nothing.txt").string();
    LogCapture log;
    // ReadFile returns an empty optional for a missing file, while the two string readers return
    // "", which a caller cannot tell from a file that is there but empty.
    EXPECT_FALSE(FileUtils::ReadFile(missing));
    EXPECT_EQ(FileUtils::ReadString(missing), "");
    EXPECT_EQ(FileUtils::ReadStringASCII(missing), "");
    EXPECT_TRUE(log.Contains("FileUtils::ReadFile() File is Not Exist: " + missing, Engine::LogLevel::Error));
    EXPECT_FALSE(FileUtils::ReadFile(m_dir.path().string()));  // a directory is not a file
}

TEST_F(ConfigFileTest, SavingCreatesFoldersAndReadsBack) {
    const std::string file = (m_dir / "a/b/c.txt").string();
    // The result is a count of bytes, not characters: é takes two bytes in UTF-8, which makes 6.
    // The ASCII reader turns each of those two bytes into a question mark.
    EXPECT_EQ(FileUtils::SaveFile(file, std::string_view("héllo")), 6);
    EXPECT_EQ(FileUtils::ReadString(file), "héllo");
    EXPECT_EQ(FileUtils::ReadStringASCII(file), "h??llo");
    // A null buffer still replaces the file: 0 bytes are written, and the read below finds a file
    // that exists and is empty.
    EXPECT_EQ(FileUtils::SaveFile(file, static_cast<const FileUtils::Bytes*>(nullptr)), 0);
    const auto empty = FileUtils::ReadFile(file);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
    EXPECT_EQ(FileUtils::ReadString(file), "");
}

TEST_F(ConfigFileTest, SavingReplacesTheFileInsteadOfRewritingIt) {
    const std::string file = (m_dir / "AppConfig.data").string();
    ASSERT_EQ(FileUtils::SaveFile(file, std::string_view("old contents")), 12);
    // A second name for the old file: were the file truncated and rewritten in place, the
    // link would show the new bytes (or nothing, after a crash in between).
    const fs::path link = m_dir / "old-link";
    fs::create_hard_link(file, link);
    ASSERT_EQ(FileUtils::SaveFile(file, std::string_view("new")), 3);
    EXPECT_EQ(FileUtils::ReadString(file), "new");
    EXPECT_EQ(ProgressionTest::ReadAll(link), "old contents");
    // The word struct is needed because stat is also the name of the function called below.
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: the owner may write, everybody
    // may read.
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    for (const auto& entry : fs::directory_iterator(m_dir.path()))
        EXPECT_FALSE(entry.path().filename().string().starts_with("AppConfig.data.tmp-")) << entry.path();
}

// A leftover is removed only if it is old and its ending has the right form. The fresh file fails
// the first condition; "short" has five characters where the other endings have six, so its age
// does not matter.
TEST_F(ConfigFileTest, StaleTemporaryFilesOfAnEarlierCrashAreRemoved) {
    const std::string file = (m_dir / "AppConfig.data").string();
    const fs::path stale = file + ".tmp-AbC123", fresh = file + ".tmp-XyZ789", other = file + ".tmp-short";
    for (const fs::path& p : {stale, fresh, other}) ProgressionTest::WriteAll(p, "partial");
    // The times are set back by an hour so the files count as left behind without the test having
    // to wait.
    fs::last_write_time(stale, fs::file_time_type::clock::now() - std::chrono::hours(1));
    fs::last_write_time(other, fs::file_time_type::clock::now() - std::chrono::hours(1));
    ASSERT_EQ(FileUtils::SaveFile(file, std::string_view("x")), 1);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(fresh));  // another writer may still be busy with it
    EXPECT_TRUE(fs::exists(other));  // not one of ours
}

TEST_F(ConfigFileTest, AFolderThatCannotBeMadeFailsTheSaveWithItsMessage) {
    ProgressionTest::WriteAll(m_dir / "blocker", "a file where a folder should be");
    const std::string file = (m_dir / "blocker/AppConfig.data").string();
    LogCapture log;
    EXPECT_EQ(FileUtils::SaveFile(file, std::string_view("x")), -1);
    EXPECT_TRUE(log.Contains("FileUtils::SaveFile() CreateDirectory Error! Dir:" + (m_dir / "blocker").string(),
                             Engine::LogLevel::Error));
    // A path that ends in a slash names a folder and no file in it, so the save is refused as
    // well.
    EXPECT_EQ(FileUtils::SaveFile(m_dir.path().string() + "/", std::string_view("x")), -1);  // no file name
}

TEST_F(ConfigFileTest, AFailedRenameKeepsTheOldFileAndLeavesNoTemporaryFile) {
    const fs::path target = m_dir / "dir-in-the-way";
    // Everything up to the rename works here, since the folder around the target is writable; only
    // the last step fails, and the temporary file must then be cleaned up.
    fs::create_directories(target / "inside");  // rename() cannot replace a non-empty directory
    LogCapture log;
    EXPECT_EQ(FileUtils::SaveFile(target.string(), std::string_view("x")), -1);
    EXPECT_TRUE(log.Contains("FileUtils::SaveFile() Path:" + target.string() + ", Error:", Engine::LogLevel::Error));
    EXPECT_TRUE(fs::is_directory(target / "inside"));
    for (const auto& entry : fs::directory_iterator(m_dir.path()))
        EXPECT_FALSE(entry.path().filename().string().find(".tmp-") != std::string::npos) << entry.path();
}

// What the file on disk held at each sync of a save, and which sync it was.
struct SyncRecord {
    FileUtils::SyncOf what;
    // What a reader would find under the final name at the moment of the sync, which places the
    // rename before or after it.
    std::string targetHeld;
};

TEST_F(ConfigFileTest, ASaveSyncsTheFileBeforeTheRenameAndTheFolderAfterIt) {
    const std::string file = (m_dir / "AppConfig.data").string();
    ASSERT_EQ(FileUtils::SaveFile(file, std::string_view("old")), 3);
    std::vector<SyncRecord> syncs;
    // The hook takes the place of the real sync and its result decides whether the save goes on. A
    // failed folder sync is let through, as some file systems cannot sync a folder and this test
    // is about the order.
    FileUtils::SetSyncHook([&](int fd, FileUtils::SyncOf what) {
        syncs.push_back({what, ProgressionTest::ReadAll(file)});
        return ::fsync(fd) == 0 || what == FileUtils::SyncOf::Folder;
    });
    const int written = FileUtils::SaveFile(file, std::string_view("new contents"));
    // Removed before the first ASSERT, which would leave the function at once: the hook refers to
    // local variables and must not outlive them.
    FileUtils::SetSyncHook(nullptr);
    EXPECT_EQ(written, 12);
    ASSERT_EQ(syncs.size(), 2u);
    EXPECT_EQ(syncs[0].what, FileUtils::SyncOf::File);
    EXPECT_EQ(syncs[0].targetHeld, "old");  // the data is on the disk before its name is
    EXPECT_EQ(syncs[1].what, FileUtils::SyncOf::Folder);
    EXPECT_EQ(syncs[1].targetHeld, "new contents");
}

TEST_F(ConfigFileTest, AFailedSyncIsAFailedSave) {
    const std::string file = (m_dir / "AppConfig.data").string();
    for (const FileUtils::SyncOf failing : {FileUtils::SyncOf::File, FileUtils::SyncOf::Folder}) {
        const bool fileFails = failing == FileUtils::SyncOf::File;
        SCOPED_TRACE(fileFails ? "file" : "folder");
        // Runs without a hook, so every round begins with "old" on disk, even after the folder
        // round or any other has left "new" there.
        ASSERT_EQ(FileUtils::SaveFile(file, std::string_view("old")), 3);
        FileUtils::SetSyncHook([&](int, FileUtils::SyncOf what) {
            if (what != failing) return true;
            // SaveFile puts the text for errno into its message, so the hook sets it as a real
            // failed sync would.
            errno = EIO;
            return false;
        });
        LogCapture log;
        const int written = FileUtils::SaveFile(file, std::string_view("new"));
        FileUtils::SetSyncHook(nullptr);
        EXPECT_EQ(written, -1);
        EXPECT_TRUE(log.Contains("FileUtils::SaveFile() Path:" + file + ", Error:" + std::strerror(EIO),
                                 Engine::LogLevel::Error));
        // A failed file sync never replaces the old file; a failed folder sync has renamed it
        // already, and only its survival of a power cut is uncertain.
        EXPECT_EQ(FileUtils::ReadString(file), fileFails ? "old" : "new");
        for (const auto& entry : fs::directory_iterator(m_dir.path()))
            EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
    }
}

}  // namespace
