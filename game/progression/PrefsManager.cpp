/*
 * Reads and writes the player's saved values and turns a missing or unusable one into something
 * the game can work with. Several getters therefore also write: those for the nickname, user id,
 * switches, owned skins and daily allowance can store a first or repaired value while reading.
 * Random draws go through RandomInt, which prefers the generator held by TheRandom and otherwise
 * uses the shared one.
 */
#include "progression/PrefsManager.h"

#include <algorithm>
#include <charconv>
#include <random>
#include <utility>

#include "Engine/PlayerPrefs.h"
#include "arena/data/TarnRandom.h"
#include "progression/AppPrefs.h"
#include "progression/Calendar.h"
#include "progression/Nickname.h"
#include "runtime/Debuger.h"

namespace Vermio {
namespace {

PrefsManager::RandomRange& TheRandom() {
    static PrefsManager::RandomRange random;
    return random;
}

// The skin id is appended to the kind, so each skin has its own level: "magnetkey" and 3 give
// "magnetkey3".
std::string LevelKey(const char* kind, int skinId) { return kind + std::to_string(skinId); }

// 0 (never stored) reads as on, and 1 is stored so the choice is explicit from then on.
bool ReadSwitch(const char* key) {
    const int value = AppPrefs::GetInt(key);
    if (value == 0) {
        AppPrefs::SetInt(key, 1);
        return true;
    }
    // Any stored value other than 0 and 1 reads as off; the Close setters write 2.
    return value == 1;
}

// whole + "." + fraction + "%"; the whole part is truncated and capped at 99.
std::string RankText(float ratio, bool randomFraction) {
    const int whole = std::min(99, static_cast<int>(ratio));
    // The upper bound is exclusive, so the fraction is 0 to 98. It is not padded: whole 12 and
    // fraction 7 give "12.7%".
    const int fraction = randomFraction ? PrefsManager::RandomInt(0, 99) : 0;
    return std::to_string(whole) + "." + std::to_string(fraction) + "%";
}

}  // namespace

void PrefsManager::SetRandom(RandomRange random) { TheRandom() = std::move(random); }

int PrefsManager::RandomInt(int min, int max) {
    const RandomRange& random = TheRandom();
    return random ? random(min, max) : Tarn::TarnRandom::getInstance().Range(min, max);
}

// --- profile

std::string PrefsManager::GetNickName() {
    // With nothing stored, "Guest" passes Clean unchanged and is returned by the comparison below
    // without a write.
    const std::string stored = AppPrefs::GetString(NickName, "Guest");
    // A name stored before the nickname rules existed is cleaned once, here.
    std::string name = Nickname::Clean(stored);
    if (!name.empty() && name == stored) return name;
    // Reached when cleaning leaves nothing. "guest" is then stored, and later reads return it
    // unchanged.
    if (name.empty()) name = "guest";
    AppPrefs::SetString(NickName, name);
    return name;
}

// A name that cleans to nothing is stored as "", which the next GetNickName replaces by "guest".
// Callers that want to refuse it use Nickname::Check first.
void PrefsManager::SetNickName(std::string_view name) { AppPrefs::SetString(NickName, Nickname::Clean(name)); }

unsigned PrefsManager::GetUserID() {
    const int stored = AppPrefs::GetInt(UserID);
    if (stored != 0) return static_cast<unsigned>(stored);
    // Two computers must not share an id (the room seats players by it): a new id comes from
    // the system's entropy, not from the process's seeded generator, which starts alike in
    // every fresh process.
    std::random_device entropy;
    // Both branches cover 10000 to 99999: RandomInt excludes its upper bound, the standard
    // distribution includes it. An installed generator takes precedence, which keeps the id
    // predictable in tests.
    const int id = TheRandom() ? RandomInt(10000, 100000) : std::uniform_int_distribution<int>(10000, 99999)(entropy);
    AppPrefs::SetInt(UserID, id);
    return static_cast<unsigned>(id);
}

// Storing 0 amounts to clearing the id, since GetUserID treats 0 as absent and draws a new one.
void PrefsManager::SetUserID(unsigned id) { AppPrefs::SetInt(UserID, static_cast<int>(id)); }

// --- coins and skins

int PrefsManager::getCoins() { return AppPrefs::GetInt(CoinsNum, DEFAULT_COINS); }
void PrefsManager::setCoins(int coins) { AppPrefs::SetInt(CoinsNum, coins); }
int PrefsManager::getSkinId() { return AppPrefs::GetInt(SkinID); }
void PrefsManager::setSkinId(int skinId) { AppPrefs::SetInt(SkinID, skinId); }

void PrefsManager::AddOwnerSkinID(int skinId) {
    std::string list = AppPrefs::GetString(OwnerSkinIDs);
    // The empty case must not call GetOwnerSkinIDs: that method calls back here when the list is
    // empty, and the two would recurse without end.
    if (!list.empty()) {
        const std::vector<int> owned = GetOwnerSkinIDs();
        if (std::find(owned.begin(), owned.end(), skinId) != owned.end()) return;
    }
    if (!list.empty()) list += ',';
    list += std::to_string(skinId);
    AppPrefs::SetString(OwnerSkinIDs, list);
}

std::vector<int> PrefsManager::GetOwnerSkinIDs() {
    // An empty list is seeded with the selected skin and then read again, so the parser below
    // starts from a non-empty text.
    if (AppPrefs::GetString(OwnerSkinIDs).empty()) AddOwnerSkinID(getSkinId());
    const std::string list = AppPrefs::GetString(OwnerSkinIDs);
    std::vector<int> ids;
    std::string_view rest = list;
    while (true) {
        const std::size_t comma = rest.find(',');
        // Without a comma, find gives npos and substr takes the whole remainder, which is the last
        // entry.
        const std::string_view part = rest.substr(0, comma);
        int id = 0;
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), id);
        // The number must fill the entire entry, so "3x", " 3" and the gap in "1,,2" are skipped
        // with a warning. The stored text itself is not repaired.
        if (error == std::errc() && end == part.data() + part.size() && !part.empty()) ids.push_back(id);
        else Tarn::Debuger::LogWarning(LOG_TAG, "GetOwnerSkinIDs() skipping a bad entry: {0}", std::string(part));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return ids;
}

// --- power-up levels

int PrefsManager::GetMagnetLevel(int skinId) { return AppPrefs::GetInt(LevelKey(MagnetKey, skinId)); }
// Levels are stored as given, without a check against the 0..10 range; Shop clamps them where it
// computes a duration or a row.
void PrefsManager::SetMagnetLevel(int skinId, int level) { AppPrefs::SetInt(LevelKey(MagnetKey, skinId), level); }
int PrefsManager::GetMagnifierLevel(int skinId) { return AppPrefs::GetInt(LevelKey(MagnifierKey, skinId)); }
void PrefsManager::SetMagnifierLevel(int skinId, int level) { AppPrefs::SetInt(LevelKey(MagnifierKey, skinId), level); }
int PrefsManager::GetMulLevel(int skinId) { return AppPrefs::GetInt(LevelKey(MulKey, skinId)); }
void PrefsManager::SetMulLevel(int skinId, int level) { AppPrefs::SetInt(LevelKey(MulKey, skinId), level); }
int PrefsManager::GetSpeedUpLevel(int skinId) { return AppPrefs::GetInt(LevelKey(SpeedUpKey, skinId)); }
void PrefsManager::SetSpeedUpLevel(int skinId, int level) { AppPrefs::SetInt(LevelKey(SpeedUpKey, skinId), level); }

// --- records

int PrefsManager::GetUnlimitMaxLength() { return AppPrefs::GetInt(UnLimitMaxLength); }
// Overwrites the record unconditionally; comparing with the previous best is up to the caller,
// here and in the other record setters.
void PrefsManager::SetUnlimitMaxLength(int length) { AppPrefs::SetInt(UnLimitMaxLength, length); }
int PrefsManager::GetUnlimitMaxKill() { return AppPrefs::GetInt(UnLimitMaxKill); }
void PrefsManager::SetUnlimitMaxKill(int kills) { AppPrefs::SetInt(UnLimitMaxKill, kills); }
int PrefsManager::GetLimitMaxLength() { return AppPrefs::GetInt(LimitMaxLength); }
void PrefsManager::SetLimitMaxLength(int length) { AppPrefs::SetInt(LimitMaxLength, length); }
int PrefsManager::GetLimitMaxKill() { return AppPrefs::GetInt(LimitMaxKill); }
void PrefsManager::SetLimitMaxKill(int kills) { AppPrefs::SetInt(LimitMaxKill, kills); }

// Half a percent per 100 of length: 1234 gives 6.17, so the text starts with "6." and a random
// fraction follows. From 19800 on, the whole part stays at 99. Length 0 draws no fraction and
// gives "0.0%".
std::string PrefsManager::GetUnlimitLengthRank(int length) {
    return RankText(static_cast<float>(length) / 100.0f * 0.5f, length != 0);
}

// Same scheme at 0.8 percent per 100: 1050 gives 8.4, so the whole part is 8.
std::string PrefsManager::GetLimitLengthRank(int length) {
    return RankText(static_cast<float>(length) / 100.0f * 0.8f, length != 0);
}

std::string PrefsManager::GetUnlimitKillRank(int kills) {
    if (kills == 0) return "0%";
    // The division is between integers, so the whole part rises by one per 50 kills: 49 gives 0
    // and 120 gives 2.
    return RankText(static_cast<float>(kills / 50), true);
}

std::string PrefsManager::GetLimitKillRank(int kills) {
    if (kills == 0) return "0%";
    return RankText(static_cast<float>(kills) / 100.0f * 0.8f, true);
}

// --- settings

void PrefsManager::OpenBgMusic() { AppPrefs::SetInt(BgMusic, 1); }
// Off is stored as 2, not 0, because ReadSwitch takes 0 for "never stored" and would switch the
// music on again.
void PrefsManager::CloseBgMusic() { AppPrefs::SetInt(BgMusic, 2); }
bool PrefsManager::IsBgMusicOpen() { return ReadSwitch(BgMusic); }
void PrefsManager::OpenGameSound() { AppPrefs::SetInt(GameSound, 1); }
void PrefsManager::CloseGameSound() { AppPrefs::SetInt(GameSound, 2); }
bool PrefsManager::IsGameSoundOpen() { return ReadSwitch(GameSound); }
void PrefsManager::SetOpLeftHand(bool isLeft) { AppPrefs::SetInt(OpLeftHand, isLeft ? 1 : 2); }
// A choice never made reads as left-handed, and that is then stored.
bool PrefsManager::IsOpLeftHand() { return ReadSwitch(OpLeftHand); }

// --- free gold

int PrefsManager::getTodayADGoldTimes() {
    // The rollover happens on reading: a stored day other than today's refills the allowance
    // first. A missing day reads as 1, so a first run on the 1st skips the refill but still gets 5
    // from the default below.
    const int today = Calendar::Now().day;
    if (AppPrefs::GetInt(SnakeDay, 1) != today) {
        AppPrefs::SetInt(TodayADGoldTimes, AD_GOLD_TIMES_PER_DAY);
        AppPrefs::SetInt(SnakeDay, today);
    }
    return AppPrefs::GetInt(TodayADGoldTimes, AD_GOLD_TIMES_PER_DAY);
}

// Leaves the stored day alone. Call getTodayADGoldTimes first, as Shop does; otherwise a pending
// rollover would overwrite this count at the next read.
void PrefsManager::setTodayADGoldTimes(int times) { AppPrefs::SetInt(TodayADGoldTimes, times); }

// --- skin-list marker

int PrefsManager::GetSaveCount() { return Engine::PlayerPrefs::GetInt(SaveCount, DEFAULT_SAVE_COUNT); }
// Goes straight to PlayerPrefs because this key carries no "_" prefix; AppPrefs would address a
// different entry.
void PrefsManager::SetSaveCount(int count) { Engine::PlayerPrefs::SetInt(SaveCount, count); }

}  // namespace Vermio
