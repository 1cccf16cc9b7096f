// UserManager: the service that holds the logged-in user's record. Login builds the record
// from the preferences (Login) and shares it with AppConfig, which stores part of it.
#pragma once

#include <memory>

#include "module/Module.h"
#include "progression/UserData.h"

namespace Vermio {

class UserManager : public Tarn::Module::Framework::ServiceModule<UserManager> {
public:
    static constexpr const char* LOG_TAG = "UserManager";

    void Init();  // registers the singleton; nothing else

    // The record, shared with AppConfig::Value().mainUserData after login; never null.
    const std::shared_ptr<UserData>& MainUserData() const { return m_mainUserData; }
    void UpdateMainUserData(std::shared_ptr<UserData> data);

    // The login steps: a new record from the stored preferences becomes the main user data of
    // this manager and of AppConfig, and AppConfig::Save writes the file.
    static std::shared_ptr<UserData> CreateUserDataFromPrefs();
    void Login();

    // Coin changes the game makes: the record and "coinsnum" together.
    void AddCoins(int amount);
    // The one place coins are spent: takes `price` only when the balance covers it (a negative
    // price is refused too); false leaves the balance as it was.
    bool TrySpendCoins(int price);

private:
    friend class Tarn::Module::Framework::ServiceModule<UserManager>;
    UserManager() = default;
    std::shared_ptr<UserData> m_mainUserData = std::make_shared<UserData>();
};

}  // namespace Vermio
