// Runs a callback at a dispatch boundary: a failure is caught and logged as
// "<what> Error:{0}\n{1}" (message, stack trace) under tag, and never leaves the caller.
#pragma once

#include <exception>
#include <string_view>

#include "runtime/Debuger.h"
#include "runtime/TypeName.h"

namespace Tarn {

template <typename F>
bool GuardedCall(std::string_view tag, std::string_view errorFormat, F&& f) {
    try {
        f();
        return true;
    } catch (const std::exception& e) {
        // C++ keeps no stack trace for a caught exception; the second slot names its type.
        Debuger::LogError(tag, errorFormat, e.what(), QualifiedTypeName(typeid(e)));
    } catch (...) {
        Debuger::LogError(tag, errorFormat, "unknown failure", "");
    }
    return false;
}

}  // namespace Tarn
