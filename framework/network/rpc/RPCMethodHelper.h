// Typed RPC handlers: how decoded argument values (RPCArgs.h) reach a C++ handler whose
// parameters are the call's arguments followed by the sender's endpoint.
//
// Parameter types a handler may take, each fed only by a value of exactly that type:
// std::int32_t (Int), std::uint32_t (UInt), std::int64_t (Long), std::uint64_t (ULong),
// std::int16_t (Short), std::uint16_t (UShort), double, float, std::uint8_t (Byte), bool,
// std::string (String), Bytes (ByteArray); std::any takes anything; std::optional<T> takes a T
// or no value. A missing value passes as empty for std::string and Bytes (they are the
// reference types of the call) and is an error for the number types.
//
//   RPCMethodHelper          a bound handler of no typed argument: method(target)
//   RPCMethodHelperT<T...>   a bound handler of one to ten typed arguments
//   RPCHandlerTable          a class's own handlers by name (see RPCService::Handlers)
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "network/IPUtils.h"
#include "network/rpc/RPCArgs.h"

namespace Tarn::Network::RPCLite {

class RPCService;

inline constexpr int MAX_RPC_HANDLER_ARGS = 10;

namespace Detail {

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <typename T>
const char* TypeName() {
    if constexpr (std::is_same_v<T, std::int32_t>) return "Int";
    else if constexpr (std::is_same_v<T, std::uint32_t>) return "UInt";
    else if constexpr (std::is_same_v<T, std::int64_t>) return "Long";
    else if constexpr (std::is_same_v<T, std::uint64_t>) return "ULong";
    else if constexpr (std::is_same_v<T, std::int16_t>) return "Short";
    else if constexpr (std::is_same_v<T, std::uint16_t>) return "UShort";
    else if constexpr (std::is_same_v<T, double>) return "Double";
    else if constexpr (std::is_same_v<T, float>) return "Float";
    else if constexpr (std::is_same_v<T, std::uint8_t>) return "Byte";
    else if constexpr (std::is_same_v<T, bool>) return "Bool";
    else if constexpr (std::is_same_v<T, std::string>) return "String";
    else if constexpr (std::is_same_v<T, Bytes>) return "ByteArray";
    else return "value";
}

std::string ValueTypeName(const std::any& value);  // the RPC type of a decoded value, "none" for none

// Converts args[index] (missing beyond the end) to T; false with a reason on a mismatch.
template <typename T>
bool Convert(const RPCArgs& args, std::size_t index, T& out, std::string& error) {
    static const std::any none;
    const std::any& value = index < args.size() ? args[index] : none;
    if constexpr (std::is_same_v<T, std::any>) {
        out = value;
        return true;
    } else if constexpr (IsOptional<T>::value) {
        if (!value.has_value()) {
            out.reset();
            return true;
        }
        typename T::value_type inner{};
        if (!Convert(args, index, inner, error)) return false;
        out = std::move(inner);
        return true;
    } else {
        static_assert(std::is_same_v<T, std::string> || std::is_same_v<T, Bytes> || std::is_arithmetic_v<T>,
                      "an RPC handler parameter must be an RPC value type (see RPCMethodHelper.h)");
        if (const T* exact = std::any_cast<T>(&value)) {
            out = *exact;
            return true;
        }
        if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, Bytes>) {
            if (!value.has_value()) {
                out = T{};
                return true;
            }
        }
        error = "argument " + std::to_string(index) + " is " + ValueTypeName(value) + ", expects " + TypeName<T>();
        return false;
    }
}

// Converts the first sizeof...(T) values and calls f(values..., target).
template <typename... T, typename F, std::size_t... I>
bool CallWith(const RPCArgs& args, const IPEndPoint& target, std::string& error, F&& f, std::index_sequence<I...>) {
    std::tuple<T...> values;
    if (!(Convert(args, I, std::get<I>(values), error) && ...)) return false;
    f(std::get<I>(values)..., target);
    return true;
}

template <typename T>
using Plain = std::remove_cvref_t<T>;

template <typename... P>
struct SplitTarget;  // P... = typed parameters, then the sender's endpoint
template <typename Last>
struct SplitTarget<Last> {
    static_assert(std::is_same_v<Plain<Last>, IPEndPoint>,
                  "an RPC handler's last parameter is the sender's IPEndPoint");
    template <template <typename...> class Into, typename... Done>
    using Apply = Into<Done...>;
};
template <typename First, typename Second, typename... Rest>
struct SplitTarget<First, Second, Rest...> {
    template <template <typename...> class Into, typename... Done>
    using Apply = typename SplitTarget<Second, Rest...>::template Apply<Into, Done..., Plain<First>>;
};

template <typename F>
struct CallableTraits : CallableTraits<decltype(&std::remove_cvref_t<F>::operator())> {};
template <typename R, typename... P>
struct CallableTraits<R (*)(P...)> {
    using Split = SplitTarget<P...>;
};
template <typename R, typename C, typename... P>
struct CallableTraits<R (C::*)(P...)> {
    using Split = SplitTarget<P...>;
};
template <typename R, typename C, typename... P>
struct CallableTraits<R (C::*)(P...) const> {
    using Split = SplitTarget<P...>;
};

}  // namespace Detail

// A handler bound by name from outside the service.
class RPCMethodHelper {
public:
    using Method = std::function<void(const IPEndPoint& target)>;

    RPCMethodHelper() = default;
    RPCMethodHelper(std::string name, Method method) : name(std::move(name)), method(std::move(method)) {}
    virtual ~RPCMethodHelper() = default;

    // Calls the handler with the first typed values of args and target; false with a reason
    // when they do not fit.
    virtual bool Invoke(const RPCArgs& args, const IPEndPoint& target, std::string& error) {
        (void)args;
        (void)error;
        if (method) method(target);
        return true;
    }

    std::string name;
    Method method;
};

template <typename... T>
class RPCMethodHelperT : public RPCMethodHelper {
    static_assert(sizeof...(T) >= 1 && sizeof...(T) <= MAX_RPC_HANDLER_ARGS, "one to ten typed arguments");

public:
    using TypedMethod = std::function<void(T..., const IPEndPoint& target)>;

    RPCMethodHelperT(std::string name, TypedMethod method) : typedMethod(std::move(method)) {
        this->name = std::move(name);
    }

    bool Invoke(const RPCArgs& args, const IPEndPoint& target, std::string& error) override {
        if (!typedMethod) return true;
        return Detail::CallWith<T...>(args, target, error, typedMethod, std::index_sequence_for<T...>{});
    }

    TypedMethod typedMethod;
};

// A class's own handlers, addressed by exact name. Each class builds its table once, from its
// base class's table so that inherited handlers stay reachable:
//
//   const RPCHandlerTable& Handlers() const override {
//       static const RPCHandlerTable table = RPCHandlerTable(RPCService::Handlers())
//                                                .Add("_RPC_Ping", &FSPRoom::_RPC_Ping);
//       return table;
//   }
//
// The call's argument count must equal the handler's typed parameters.
class RPCHandlerTable {
public:
    using Invoker =
        std::function<bool(RPCService& self, const RPCArgs& args, const IPEndPoint& target, std::string& error)>;

    RPCHandlerTable() = default;
    RPCHandlerTable(const RPCHandlerTable&) = default;

    template <typename C, typename... P>
    RPCHandlerTable& Add(std::string name, void (C::*method)(P...)) {
        static_assert(std::is_base_of_v<RPCService, C>, "handlers belong to an RPCService class");
        using Binder = typename Detail::SplitTarget<P...>::template Apply<Bound>;
        m_handlers[std::move(name)] = [method](RPCService& self, const RPCArgs& args, const IPEndPoint& target,
                                               std::string& error) {
            return Binder::template Call<C>(static_cast<C&>(self), method, args, target, error);
        };
        return *this;
    }

    const Invoker* Find(std::string_view name) const {
        const auto it = m_handlers.find(name);
        return it == m_handlers.end() ? nullptr : &it->second;
    }
    bool Has(std::string_view name) const { return Find(name) != nullptr; }

private:
    template <typename... T>
    struct Bound {
        static_assert(sizeof...(T) <= MAX_RPC_HANDLER_ARGS, "at most ten typed arguments");
        template <typename C, typename M>
        static bool Call(C& self, M method, const RPCArgs& args, const IPEndPoint& target, std::string& error) {
            if (args.size() != sizeof...(T)) {
                error = "expects " + std::to_string(sizeof...(T)) + " argument(s), got " + std::to_string(args.size());
                return false;
            }
            return Detail::CallWith<T...>(
                args, target, error, [&](auto&&... a) { (self.*method)(std::forward<decltype(a)>(a)...); },
                std::index_sequence_for<T...>{});
        }
    };

    std::map<std::string, Invoker, std::less<>> m_handlers;
};

}  // namespace Tarn::Network::RPCLite
