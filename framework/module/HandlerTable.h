// HandlerTable<Base>: a class's operations addressed by exact name, for calls that arrive as a
// name plus boxed arguments (module messages, notifications). Each class builds one table, once,
// starting from its base class's table, so inherited handlers stay reachable.
//
//   static const HandlerTable<BusinessModule>& Handlers() {
//       static const auto table = HandlerTable<BusinessModule>(BusinessModule::Handlers())
//                                     .Add("ReStart", &HostModule::ReStart);
//       return table;
//   }
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "runtime/Args.h"
#include "runtime/TypeName.h"

namespace Tarn {

template <typename Base>
class HandlerTable {
public:
    // Calls the handler; returns false with a reason when the arguments do not fit it.
    using Invoker = std::function<bool(Base& self, const Args& args, std::string& error)>;

    HandlerTable() = default;
    HandlerTable(const HandlerTable&) = default;

    template <typename C, typename... P>
    HandlerTable& Add(std::string name, void (C::*method)(P...)) {
        static_assert(std::is_base_of_v<Base, C>, "handlers belong to the table's class family");
        m_handlers[std::move(name)] = [method](Base& self, const Args& args, std::string& error) {
            return Call<C, P...>(static_cast<C&>(self), method, args, error, std::index_sequence_for<P...>{});
        };
        return *this;
    }

    const Invoker* Find(std::string_view name) const {
        const auto it = m_handlers.find(name);
        return it == m_handlers.end() ? nullptr : &it->second;
    }
    bool Has(std::string_view name) const { return Find(name) != nullptr; }

private:
    template <typename C, typename... P, std::size_t... I>
    static bool Call(C& self, void (C::*method)(P...), const Args& args, std::string& error,
                     std::index_sequence<I...>) {
        if (args.size() != sizeof...(P)) {
            error = "expects " + std::to_string(sizeof...(P)) + " argument(s), got " + std::to_string(args.size());
            return false;
        }
        std::tuple<std::optional<std::remove_cvref_t<P>>...> values{AnyAs<std::remove_cvref_t<P>>(args[I])...};
        const bool converted[] = {std::get<I>(values).has_value()..., true};
        const std::type_info* types[] = {&typeid(std::remove_cvref_t<P>)..., nullptr};
        for (std::size_t i = 0; i < sizeof...(P); ++i) {
            if (converted[i]) continue;
            error = "argument " + std::to_string(i) + " is not a " + QualifiedTypeName(*types[i]);
            return false;
        }
        (self.*method)(*std::get<I>(values)...);
        return true;
    }

    std::map<std::string, Invoker, std::less<>> m_handlers;
};

}  // namespace Tarn
