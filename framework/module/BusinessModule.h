// BusinessModule: a named, user-facing feature unit (login, home, single-player, ...).
// Created by name through the ModuleManager, shown and messaged by name, exposes named events.
//
// Messages are dispatched through the class's handler table: a subclass that answers messages
// declares
//     static const HandlerTable<BusinessModule>& Handlers();      // its table, base entries first
//     const HandlerTable<BusinessModule>& GetHandlers() const override { return Handlers(); }
// A message without a handler goes to OnModuleMessage.
#pragma once

#include <any>
#include <memory>
#include <string>

#include "module/HandlerTable.h"
#include "module/Module.h"
#include "module/ModuleEvent.h"
#include "runtime/Args.h"

namespace Tarn::Module::Framework {

class BusinessModule : public Module {
public:
    BusinessModule() = default;
    explicit BusinessModule(std::string name) : m_name(std::move(name)) {}

    // The module's name; the class's short name unless one was given.
    const std::string& Name();

    ModuleEvent& Event(std::string_view type) { return GetEventTable().GetEvent(type); }
    EventTable& GetEventTable();                            // created empty on first call
    void SetEventTable(std::unique_ptr<EventTable> table);  // replaces the table
    bool HasEventTable() const { return m_tblEvent != nullptr; }

    // Calls the handler named msg with args as its parameters, else OnModuleMessage.
    void HandleMessage(const std::string& msg, const Args& args);

    void Release() override;                                                 // clears and drops the event table
    virtual void Create(const std::any& args);                               // does nothing
    virtual void OnModuleMessage(const std::string& msg, const Args& args);  // ignores the message
    virtual void Show(std::any arg);                                         // does nothing

    static const HandlerTable<BusinessModule>& Handlers();
    virtual const HandlerTable<BusinessModule>& GetHandlers() const { return Handlers(); }

    std::string Title;

private:
    std::string m_name;
    std::unique_ptr<EventTable> m_tblEvent;
};

// Stands in for a requested module name for which no class is registered.
class LuaModule : public BusinessModule {
public:
    explicit LuaModule(std::string name) : BusinessModule(std::move(name)) {}
    void Create(const std::any& args) override;
    void Release() override;
    const std::any& CreationArgs() const { return m_args; }

private:
    std::any m_args;
};

}  // namespace Tarn::Module::Framework
