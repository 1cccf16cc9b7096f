/*
 * Supplies the default behaviour of a named feature unit. A message is looked up by exact name in
 * the table returned by the virtual GetHandlers(), and reaches OnModuleMessage when that table has
 * no entry for it.
 */
#include "module/BusinessModule.h"

#include "runtime/Debuger.h"
#include "runtime/TypeName.h"

namespace Tarn::Module::Framework {

const std::string& BusinessModule::Name() {
    // typeid sees the dynamic type, so a subclass gets its own name. Called from a base
    // constructor, it would store the base's name for good.
    if (m_name.empty()) m_name = ShortTypeName(typeid(*this));
    return m_name;
}

EventTable& BusinessModule::GetEventTable() {
    if (!m_tblEvent) m_tblEvent = std::make_unique<EventTable>();
    return *m_tblEvent;
}

void BusinessModule::SetEventTable(std::unique_ptr<EventTable> table) { m_tblEvent = std::move(table); }

void BusinessModule::HandleMessage(const std::string& msg, const Args& args) {
    if (const auto* handler = GetHandlers().Find(msg)) {
        std::string error;
        // A handler that rejects its arguments still counts as found, so OnModuleMessage is not
        // tried.
        if (!(*handler)(*this, args, error)) {
            Debuger::LogError("ModuleManager", "HandleMessage() {0}.{1}: {2}", Name(), msg, error);
        }
        return;
    }
    OnModuleMessage(msg, args);
}

void BusinessModule::Release() {
    if (m_tblEvent) {
        m_tblEvent->Clear();
        m_tblEvent.reset();
    }
}

void BusinessModule::Create(const std::any&) {}
void BusinessModule::OnModuleMessage(const std::string&, const Args&) {}
void BusinessModule::Show(std::any) {}

const HandlerTable<BusinessModule>& BusinessModule::Handlers() {
    static const auto table = HandlerTable<BusinessModule>().Add("Show", &BusinessModule::Show);
    return table;
}

void LuaModule::Create(const std::any& args) {
    m_args = args;
    GetEventTable();
}

void LuaModule::Release() { BusinessModule::Release(); }

}  // namespace Tarn::Module::Framework
