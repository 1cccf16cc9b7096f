// ModuleManager: creates and tracks the business modules and routes messages and event
// subscriptions to them by name. A target that does not exist yet is tolerated: messages are
// cached and event listeners collected until a module of that name is created.
#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "module/BusinessModule.h"
#include "module/Module.h"
#include "module/ModuleEvent.h"
#include "runtime/Args.h"

namespace Tarn::Module::Framework {

// Business module classes by full name ("Vermio.Module.HomeModule"), each with a factory.
class ModuleRegistry {
public:
    using Factory = std::function<std::unique_ptr<BusinessModule>()>;

    static void Register(std::string fullName, Factory factory);
    template <typename T>
    static void Register(std::string fullName) {
        Register(std::move(fullName), [] { return std::make_unique<T>(); });
    }
    static const Factory* Find(std::string_view fullName);
};

class ModuleManager : public ServiceModule<ModuleManager> {
public:
    struct MessageObject {
        std::string target;
        std::string msg;
        Args args;
    };

    void Init(std::string domain);  // the namespace in which module classes are looked up

    BusinessModule* CreateModule(const std::string& name, const std::any& args = {});
    template <typename T>
    T* CreateModule(const std::any& args = {}) {
        BusinessModule* module = CreateModule(ShortTypeName<T>(), args);
        return module ? &dynamic_cast<T&>(*module) : nullptr;
    }
    void ReleaseModule(BusinessModule* module);
    void ReleaseAll();
    BusinessModule* GetModule(const std::string& name) const;
    template <typename T>
    T* GetModule(const std::string& name) const {
        return dynamic_cast<T*>(GetModule(name));
    }

    void ShowModule(const std::string& name, const std::any& arg = {});
    void SendMessage(const std::string& target, const std::string& msg, const Args& args = {});
    ModuleEvent& Event(const std::string& target, const std::string& type);

    const std::string& Domain() const { return m_domain; }
    std::size_t CachedMessageCount(const std::string& target) const;

private:
    friend class ServiceModule<ModuleManager>;
    ModuleManager() = default;

    void SendMessage_Internal(const std::string& target, const std::string& msg, const Args& args);
    std::vector<MessageObject>& GetCacheMessageList(const std::string& target);
    EventTable& GetPreEventTable(const std::string& target);

    std::map<std::string, std::unique_ptr<BusinessModule>> m_mapModules;
    std::map<std::string, std::vector<MessageObject>> m_mapCacheMessage;
    std::map<std::string, std::unique_ptr<EventTable>> m_mapPreListenEvents;
    std::string m_domain;
};

}  // namespace Tarn::Module::Framework
