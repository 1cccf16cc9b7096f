/*
 * Builds the player's record from the preferences at login and keeps the coin balance in step with
 * its stored copy afterwards. Login first repairs a lost identity, then creates the record, shares
 * it with AppConfig and saves the file. Coin changes go to the record first and from there to the
 * preferences.
 */
#include "progression/UserManager.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "Engine/PlayerPrefs.h"
#include "progression/AppConfig.h"
#include "progression/AppPrefs.h"
#include "progression/FileUtils.h"
#include "progression/PrefsManager.h"
#include "runtime/Debuger.h"

namespace Vermio {

void UserManager::Init() { CheckSingleton(); }

void UserManager::UpdateMainUserData(std::shared_ptr<UserData> data) {
    // A null record is ignored, which keeps the promise that MainUserData is never null.
    if (data) m_mainUserData = std::move(data);
}

std::shared_ptr<UserData> UserManager::CreateUserDataFromPrefs() {
    auto data = std::make_shared<UserData>();
    data->id = PrefsManager::GetUserID();
    data->name = PrefsManager::GetNickName();
    data->UnlimitMaxLength = PrefsManager::GetUnlimitMaxLength();
    data->UnlimitMaxKill = PrefsManager::GetUnlimitMaxKill();
    data->limitMaxLength = PrefsManager::GetLimitMaxLength();
    data->limitMaxKill = PrefsManager::GetLimitMaxKill();
    data->defaultSnakeId = 1;
    data->coinNum = PrefsManager::getCoins();
    return data;
}

namespace {
// The stored file keeps the player's id and nickname too: when the preferences lost them
// (a damaged store started again, or none can be kept this run), they come back from there
// instead of being drawn anew and written over the file.
void RestoreIdentityFromConfigFile() {
    // The error code overload does not throw; a path that cannot be checked counts as absent.
    std::error_code ec;
    if (!std::filesystem::exists(AppConfig::Path(), ec)) return;
    const auto bytes = FileUtils::ReadFile(AppConfig::Path());
    if (!bytes || bytes->empty()) return;
    const auto stored = AppConfig::Decode(*bytes);
    if (!stored || !stored->mainUserData) return;
    const UserData& user = *stored->mainUserData;
    // Only what the preferences lack is filled in: a nickname key that exists or a nonzero id wins
    // over the file.
    if (!user.name.empty() && !AppPrefs::HasKey(PrefsManager::NickName)) PrefsManager::SetNickName(user.name);
    if (user.id != 0 && AppPrefs::GetInt(PrefsManager::UserID) == 0) PrefsManager::SetUserID(user.id);
}
}  // namespace

void UserManager::Login() {
    using Engine::PlayerPrefs::Health;
    const Health health = Engine::PlayerPrefs::StoreHealth();
    // This has to come before the record is built, since CreateUserDataFromPrefs reads the id and
    // nickname that are restored here.
    if (health != Health::Sound) RestoreIdentityFromConfigFile();
    auto data = CreateUserDataFromPrefs();
    UpdateMainUserData(data);
    // Both holders point to the same object, so a later coin change is seen through either one.
    AppConfig::Value().mainUserData = std::move(data);
    if (health == Health::Unreadable) {
        Tarn::Debuger::LogWarning(LOG_TAG, "Login() the preferences cannot be stored; {0} is left as it is",
                                  AppConfig::FILE_NAME);
        return;
    }
    AppConfig::Save();
}

void UserManager::AddCoins(int amount) {
    m_mainUserData->coinNum += amount;
    PrefsManager::setCoins(m_mainUserData->coinNum);
}

bool UserManager::TrySpendCoins(int price) {
    // A negative price would raise the balance when subtracted. With 30 coins a price of 30 passes
    // and leaves 0, while 31 is refused.
    if (price < 0 || m_mainUserData->coinNum < price) return false;
    m_mainUserData->coinNum -= price;
    PrefsManager::setCoins(m_mainUserData->coinNum);
    return true;
}

}  // namespace Vermio
