/*
 * Owns the feature modules by name and lets callers address one before it exists. Messages and
 * event subscriptions for an absent target wait in two side maps keyed by its name. CreateModule
 * then builds the module, hands it the waiting event table, runs Create and replays the cached
 * messages in sending order. Class lookup depends on the domain given to Init, so that call
 * belongs before the first CreateModule.
 */
#include "module/ModuleManager.h"

#include "runtime/Debuger.h"

namespace Tarn::Module::Framework {
namespace {

constexpr const char* LOG_TAG = "ModuleManager";

std::map<std::string, ModuleRegistry::Factory, std::less<>>& Registry() {
    // The local static is built on the first call, so a registration that runs during static
    // initialisation finds a finished map.
    static std::map<std::string, ModuleRegistry::Factory, std::less<>> registry;
    return registry;
}

}  // namespace

void ModuleRegistry::Register(std::string fullName, Factory factory) {
    // Registering a name again replaces its earlier factory.
    Registry()[std::move(fullName)] = std::move(factory);
}

const ModuleRegistry::Factory* ModuleRegistry::Find(std::string_view fullName) {
    const auto it = Registry().find(fullName);
    return it == Registry().end() ? nullptr : &it->second;
}

void ModuleManager::Init(std::string domain) {
    CheckSingleton();
    m_domain = std::move(domain);
}

BusinessModule* ModuleManager::CreateModule(const std::string& name, const std::any& args) {
    if (m_mapModules.contains(name)) {
        Debuger::LogError(LOG_TAG, "CreateModule() The Module<{0}> Has Existed!", name);
        return nullptr;
    }

    std::unique_ptr<BusinessModule> made;
    // With domain "Vermio.Module" and name "HomeModule" the key is "Vermio.Module.HomeModule". A
    // factory that returns null ends in the LuaModule below, just as an unregistered name does.
    if (const auto* factory = ModuleRegistry::Find(m_domain + "." + name)) made = (*factory)();
    if (!made) made = std::make_unique<LuaModule>(name);
    BusinessModule* module = made.get();
    // Stored before Create runs, so a message the module sends to its own name from there is
    // handled at once, ahead of the cached ones.
    m_mapModules.emplace(name, std::move(made));

    // Listeners registered before the module existed stay attached to its events; adopting the
    // table before Create lets the module find them there.
    if (auto pre = m_mapPreListenEvents.find(name); pre != m_mapPreListenEvents.end()) {
        module->SetEventTable(std::move(pre->second));
        m_mapPreListenEvents.erase(pre);
    }

    module->Create(args);

    if (auto cached = m_mapCacheMessage.find(name); cached != m_mapCacheMessage.end()) {
        // Take the list out first: a handler may send further messages to absent targets.
        std::vector<MessageObject> messages = std::move(cached->second);
        m_mapCacheMessage.erase(cached);
        for (const auto& message : messages) module->HandleMessage(message.msg, message.args);
    }
    return module;
}

void ModuleManager::ReleaseModule(BusinessModule* module) {
    if (!module) {
        Debuger::LogError(LOG_TAG, "ReleaseModule() module = null!");
        return;
    }
    // The search goes by Name(), so a module must report the name it was created under. The
    // pointer comparison then turns away a namesake that this manager does not own.
    const auto it = m_mapModules.find(module->Name());
    if (it == m_mapModules.end() || it->second.get() != module) {
        Debuger::LogError(LOG_TAG,
                          std::string("ReleaseModule() 模块不是由ModuleManager创建的！ name = ") + module->Name());
        return;
    }
    // The entry goes before Release() runs, so a message sent to this name meanwhile is cached for
    // a successor instead of reaching a half-released module.
    std::unique_ptr<BusinessModule> owned = std::move(it->second);
    m_mapModules.erase(it);
    owned->Release();
    DeferredRelease::Dispose(std::move(owned));  // a listener of its own event may be releasing it
}

void ModuleManager::ReleaseAll() {
    for (auto& [target, table] : m_mapPreListenEvents) table->Clear();
    m_mapPreListenEvents.clear();
    m_mapCacheMessage.clear();
    // Moving the map to a local keeps the loop valid when a Release() calls back into the manager,
    // which by then finds no modules.
    auto modules = std::move(m_mapModules);
    m_mapModules.clear();
    for (auto& [name, module] : modules) {
        module->Release();
        DeferredRelease::Dispose(std::move(module));
    }
}

BusinessModule* ModuleManager::GetModule(const std::string& name) const {
    const auto it = m_mapModules.find(name);
    return it == m_mapModules.end() ? nullptr : it->second.get();
}

void ModuleManager::ShowModule(const std::string& name, const std::any& arg) {
    // Show has one parameter and the handler table demands an exact argument count, so arg is
    // wrapped even when it is empty.
    SendMessage_Internal(name, "Show", Args{arg});
}

void ModuleManager::SendMessage(const std::string& target, const std::string& msg, const Args& args) {
    SendMessage_Internal(target, msg, args);
}

void ModuleManager::SendMessage_Internal(const std::string& target, const std::string& msg, const Args& args) {
    if (BusinessModule* module = GetModule(target)) {
        module->HandleMessage(msg, args);
        return;
    }
    GetCacheMessageList(target).push_back({target, msg, args});
    Debuger::LogWarning(LOG_TAG, "SendMessage() target不存在！将消息缓存起来! target:{0}, msg:{1}, args:{2}", target,
                        msg, ArgsToText(args));
}

ModuleEvent& ModuleManager::Event(const std::string& target, const std::string& type) {
    if (BusinessModule* module = GetModule(target)) return module->Event(type);
    // The reference outlives the hand-over to a new module, because adoption moves the table's
    // pointer and leaves the events where they are.
    ModuleEvent& event = GetPreEventTable(target).GetEvent(type);
    Debuger::LogWarning(LOG_TAG, "Event() target不存在！将预监听事件! target:{0}, event:{1}", target, type);
    return event;
}

std::size_t ModuleManager::CachedMessageCount(const std::string& target) const {
    const auto it = m_mapCacheMessage.find(target);
    return it == m_mapCacheMessage.end() ? 0 : it->second.size();
}

std::vector<ModuleManager::MessageObject>& ModuleManager::GetCacheMessageList(const std::string& target) {
    return m_mapCacheMessage[target];
}

EventTable& ModuleManager::GetPreEventTable(const std::string& target) {
    auto& table = m_mapPreListenEvents[target];
    // operator[] inserts a null pointer for a new target, so the table must be made before it is
    // dereferenced.
    if (!table) table = std::make_unique<EventTable>();
    return *table;
}

}  // namespace Tarn::Module::Framework
