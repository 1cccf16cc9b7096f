// PrefsManager: names, defaults and encodings of everything the game keeps between runs.
// Every value goes through AppPrefs (stored as "_" + key), except "savecount", which is stored
// under its bare name. Setters write through at once; nothing is cached here.
//
//   key                        type    absent means
//   "nickname"                 string  "Guest" (returned, not stored); stored "" -> "guest"
//   "userid"                   int     0 -> a new id 10000..99999 is drawn and stored
//   "coinsnum"                 int     500
//   "skinid"                   int     0
//   "ownerskinids"             string  "" (ids in decimal joined by ","; empty -> the selected skin)
//   "magnetkey"+skin ...       int     0  (also "magnifierkey", "mulkey", "speedUpkey"; 0..10)
//   "unlimitmaxlength" ...     int     0  (also "unlimitmaxkill", "limitmaxlength", "limitmaxkill")
//   "bgmusic", "gamesound",
//   "oplefthand"               int     0 -> 1 is stored (1 on / yes, 2 off / no)
//   "TodayADGoldTimes"         int     5  (reset to 5 on a new day of the month, see "snakeDay")
//   "snakeDay"                 int     1
//   "LastLoginYear"            int     the current year
//   "LastLoginDate"            int     the current day of the year
//   "TaskData_..."             int     0  (task state, see TaskData)
//   "savecount" (bare)         int     10
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Vermio {

class PrefsManager {
public:
    static constexpr const char* LOG_TAG = "PrefsManager";

    // --- keys
    static constexpr const char* NickName = "nickname";
    static constexpr const char* UserID = "userid";
    static constexpr const char* CoinsNum = "coinsnum";
    static constexpr const char* SkinID = "skinid";
    static constexpr const char* OwnerSkinIDs = "ownerskinids";
    static constexpr const char* MagnetKey = "magnetkey";
    static constexpr const char* MagnifierKey = "magnifierkey";
    static constexpr const char* MulKey = "mulkey";
    static constexpr const char* SpeedUpKey = "speedUpkey";
    static constexpr const char* UnLimitMaxLength = "unlimitmaxlength";
    static constexpr const char* UnLimitMaxKill = "unlimitmaxkill";
    static constexpr const char* LimitMaxLength = "limitmaxlength";
    static constexpr const char* LimitMaxKill = "limitmaxkill";
    static constexpr const char* UnLimitLengthRank = "unlimitlengthrank";  // declared, never used
    static constexpr const char* UnLimitKillRank = "unlimitkillrank";      // declared, never used
    static constexpr const char* LimitLengthRank = "limitmaxrank";         // declared, never used
    static constexpr const char* LimitKillRank = "limitkillrank";          // declared, never used
    static constexpr const char* UnLimitBestScore = "bestScore";           // declared, never used
    static constexpr const char* LimitBestScore = "limitbestscore";        // declared, never used
    static constexpr const char* BgMusic = "bgmusic";
    static constexpr const char* GameSound = "gamesound";
    static constexpr const char* OpLeftHand = "oplefthand";
    static constexpr const char* TodayADGoldTimes = "TodayADGoldTimes";
    static constexpr const char* SnakeDay = "snakeDay";
    static constexpr const char* LastLoginYear = "LastLoginYear";
    static constexpr const char* LastLoginDate = "LastLoginDate";
    static constexpr const char* SaveCount = "savecount";  // stored under its bare name

    static constexpr int DEFAULT_COINS = 500;
    static constexpr int AD_GOLD_TIMES_PER_DAY = 5;
    static constexpr int DEFAULT_SAVE_COUNT = 10;

    // --- profile
    static std::string GetNickName();                // cleaned by the nickname rules (Nickname.h)
    static void SetNickName(std::string_view name);  // stores Nickname::Clean(name)
    static unsigned GetUserID();
    static void SetUserID(unsigned id);

    // --- coins and skins
    static int getCoins();
    static void setCoins(int coins);
    static int getSkinId();
    static void setSkinId(int skinId);
    static void AddOwnerSkinID(int skinId);     // nothing when it is owned already
    static std::vector<int> GetOwnerSkinIDs();  // never empty: the selected skin counts as owned

    // --- power-up levels per skin (0..10)
    static int GetMagnetLevel(int skinId);
    static void SetMagnetLevel(int skinId, int level);
    static int GetMagnifierLevel(int skinId);
    static void SetMagnifierLevel(int skinId, int level);
    static int GetMulLevel(int skinId);
    static void SetMulLevel(int skinId, int level);
    static int GetSpeedUpLevel(int skinId);
    static void SetSpeedUpLevel(int skinId, int level);

    // --- records and their rank texts ("12.34%"; the fraction is random)
    static int GetUnlimitMaxLength();
    static void SetUnlimitMaxLength(int length);
    static int GetUnlimitMaxKill();
    static void SetUnlimitMaxKill(int kills);
    static int GetLimitMaxLength();
    static void SetLimitMaxLength(int length);
    static int GetLimitMaxKill();
    static void SetLimitMaxKill(int kills);
    static std::string GetUnlimitLengthRank(int length);
    static std::string GetLimitLengthRank(int length);
    static std::string GetUnlimitKillRank(int kills);
    static std::string GetLimitKillRank(int kills);

    // --- settings
    static void OpenBgMusic();
    static void CloseBgMusic();
    static bool IsBgMusicOpen();
    static void OpenGameSound();
    static void CloseGameSound();
    static bool IsGameSoundOpen();
    static void SetOpLeftHand(bool isLeft);
    static bool IsOpLeftHand();

    // --- free-gold videos left today (5 a day, restored on a new day of the month)
    static int getTodayADGoldTimes();
    static void setTodayADGoldTimes(int times);

    // --- skin-list marker (bare key)
    static int GetSaveCount();
    static void SetSaveCount(int count);

    // Draws for the user id and the rank fractions: an int in [min, max). The game's shared
    // generator (TarnRandom) by default; tests install a fixed one. nullptr restores the default.
    using RandomRange = std::function<int(int min, int max)>;
    static void SetRandom(RandomRange random);
    static int RandomInt(int min, int max);
};

}  // namespace Vermio
