#include "progression/UserManager.h"

#include <utility>

#include "progression/AppConfig.h"
#include "progression/PrefsManager.h"

namespace Vermio {

void UserManager::Init() { CheckSingleton(); }

void UserManager::UpdateMainUserData(std::shared_ptr<UserData> data) {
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

void UserManager::Login() {
    auto data = CreateUserDataFromPrefs();
    UpdateMainUserData(data);
    AppConfig::Value().mainUserData = std::move(data);
    AppConfig::Save();
}

void UserManager::AddCoins(int amount) {
    m_mainUserData->coinNum += amount;
    PrefsManager::setCoins(m_mainUserData->coinNum);
}

bool UserManager::TrySpendCoins(int price) {
    if (price < 0 || m_mainUserData->coinNum < price) return false;
    m_mainUserData->coinNum -= price;
    PrefsManager::setCoins(m_mainUserData->coinNum);
    return true;
}

}  // namespace Vermio
