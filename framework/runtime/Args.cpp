/*
 * Turns boxed arguments into log text: ArgsToText joins what AnyToText gives for each element, so
 * 5, true and an empty std::any become "[5, True, null]".
 */
#include "runtime/Args.h"

#include "runtime/TypeName.h"

namespace Tarn {

std::string AnyToText(const std::any& value) {
    if (!value.has_value()) return "null";
    // AnyAs also takes a boxed const char*; a null pointer gives empty text.
    if (const auto s = AnyAs<std::string>(value)) return *s;
    if (const bool* b = std::any_cast<bool>(&value)) return *b ? "True" : "False";
    if (const auto d = std::any_cast<double>(&value)) return std::to_string(*d);
    if (const auto f = std::any_cast<float>(&value)) return std::to_string(*f);
    if (const auto i = AnyAs<long long>(value)) return std::to_string(*i);
    return QualifiedTypeName(value.type());
}

std::string ArgsToText(const Args& args) {
    std::string text = "[";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i) text += ", ";
        text += AnyToText(args[i]);
    }
    return text + "]";
}

}  // namespace Tarn
