// Class names at run time: the short (unqualified) name of a C++ type, as logs and the module
// registry need it ("Vermio::Module::HomeModule" -> "HomeModule").
#pragma once

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

namespace Tarn {

// Fully qualified name with "::" separators, e.g. "Vermio::Module::HomeModule".
inline std::string QualifiedTypeName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
}

// The name after the last "::", template arguments dropped ("MonoSingleton<X>" -> "MonoSingleton").
inline std::string ShortTypeName(const std::type_info& type) {
    std::string name = QualifiedTypeName(type);
    if (const auto angle = name.find('<'); angle != std::string::npos) name.erase(angle);
    if (const auto colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
    return name;
}

template <typename T>
std::string ShortTypeName() {
    return ShortTypeName(typeid(T));
}

}  // namespace Tarn
