// Nickname rules: what a player may call themselves. The name is shown on the home page, the
// profile and above the snake in the arena's ranking, and stored in the preferences and in
// AppConfig.data, so it is cleaned once, here, before it reaches any of them.
//
//   - control characters (C0, DEL, C1, line and paragraph separators) and malformed UTF-8 are
//     dropped;
//   - blanks at both ends are trimmed (ASCII blanks and the ideographic space);
//   - the name is cut to MAX_CHARACTERS characters (code points, never inside one);
//   - an empty result is refused: the caller shows the message of `errorKey` and keeps the
//     old name.
#pragma once

#include <string>
#include <string_view>

namespace Vermio {

struct NicknameCheck {
    bool ok = false;
    std::string name;      // the cleaned name (empty when refused)
    std::string errorKey;  // language-table key of the reason when refused
};

class Nickname {
public:
    static constexpr int MAX_CHARACTERS = 12;
    static constexpr const char* EMPTY_KEY = "nicknameEmpty";

    static std::string Clean(std::string_view input);    // the rules above, without the refusal
    static NicknameCheck Check(std::string_view input);  // Clean, then refuse an empty name
};

}  // namespace Vermio
