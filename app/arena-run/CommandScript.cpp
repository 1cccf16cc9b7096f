/*
 * Turns command-script text into frame-ordered keys and player lines, and gives those players to
 * the game manager. ParseCommandScript is all or nothing: it returns either the parsed lists or an
 * error with both lists empty. ParseRecordHeader reads its settings from a '#' line, which the
 * script parser drops as a comment, so both can run over the same text. RegisterPlayers then
 * builds arena records from the parse result.
 */
#include "CommandScript.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <set>

#include "arena/GameManager.h"
#include "arena/data/GameDefine.h"

namespace ArenaRun {

namespace {

// The whole field must be the number: from_chars stops at the first character it cannot use, so
// "12x" leaves ptr short of the end and is refused. It takes no leading '+', hence the strip. A
// value too large for long long sets ec and fails as well.
bool ParseIntField(std::string_view s, long long& out) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && r.ec == std::errc{} && r.ptr == s.data() + s.size();
}

// from_chars also accepts "inf" and "nan"; the isfinite test keeps them out of the commands.
bool ParseFloatField(std::string_view s, float& out) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out, std::chars_format::general);
    return !s.empty() && r.ec == std::errc{} && r.ptr == s.data() + s.size() && std::isfinite(out);
}

}  // namespace

ParseResult ParseCommandScript(std::string_view text) {
    ParseResult result;
    std::size_t start = 0;
    int lineNo = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNo;
        if (const auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        std::string_view fields[5];
        int count = 0;
        std::size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == ',' || line[i] == '\r')) ++i;
            const std::size_t from = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != ',' && line[i] != '\r') ++i;
            if (i > from) {
                // Surplus fields are counted but not stored: a sixth cannot overrun the array, yet
                // it still fails the count checks below.
                if (count < 5) fields[count] = line.substr(from, i - from);
                ++count;
            }
        }
        if (count == 0) continue;
        // Drops what earlier lines gave, so a caller never gets half a script beside an error.
        // lineNo also counts blank and comment lines, so it matches an editor's numbering.
        const auto fail = [&](std::string_view why) {
            result.error = "line " + std::to_string(lineNo) + ": " + std::string(why);
            result.commands.clear();
            result.players.clear();
            return result;
        };
        if (fields[0] == "player") {
            long long id = 0, skin = 0, team = 0;
            std::string name;
            const std::string_view hex = count == 5 ? fields[4] : std::string_view{};
            // Two digits make one byte: "4a6f" becomes "Jo". The loop takes whole pairs only; a
            // leftover digit is caught by the odd-length test after it.
            for (std::size_t k = 0; k + 1 < hex.size(); k += 2) {
                unsigned byte = 0;
                const auto r = std::from_chars(hex.data() + k, hex.data() + k + 2, byte, 16);
                if (r.ec != std::errc{} || r.ptr != hex.data() + k + 2) return fail("a player's name is hex UTF-8");
                name.push_back(static_cast<char>(byte));
            }
            if (hex.size() % 2 != 0) return fail("a player's name is hex UTF-8");
            // Values are read as long long so that the range tests come before the narrowing
            // casts. Id 0 is refused here, though a key line may carry it.
            if ((count != 4 && count != 5) || !ParseIntField(fields[1], id) || id <= 0 || id > 0xFFFFFFFFll ||
                !ParseIntField(fields[2], skin) || skin < 0 || skin > 100000 || !ParseIntField(fields[3], team) ||
                team < 0 || team > 100000)
                return fail("expected player <id> <skin id> <team> [<name as hex>]");
            result.players.push_back(
                {static_cast<std::uint32_t>(id), static_cast<int>(skin), static_cast<int>(team), std::move(name)});
            continue;
        }
        if (count != 4) return fail("expected <frame> <vkey> <argument> <player id>");
        long long frame = 0, vkey = 0, player = 0;
        Command c;
        if (!ParseIntField(fields[0], frame) || frame < 0 || frame > 100000000) return fail("bad frame");
        if (!ParseIntField(fields[1], vkey) || vkey < 0 || vkey > 1000000) return fail("bad virtual key");
        if (!ParseFloatField(fields[2], c.arg)) return fail("bad argument");
        if (!ParseIntField(fields[3], player) || player < 0 || player > 0xFFFFFFFFll) return fail("bad player id");
        // The game's rule for keys: a speed is 3 or 6, a direction component lies in [-1, 1].
        if (vkey == Vermio::Game::Data::GameVKey::SpeedUp && c.arg != 3.0f && c.arg != 6.0f)
            return fail("a speed is 3 or 6");
        if ((vkey == Vermio::Game::Data::GameVKey::MoveX || vkey == Vermio::Game::Data::GameVKey::MoveY) &&
            (c.arg < -1.0f || c.arg > 1.0f))
            return fail("a direction component lies in [-1, 1]");
        c.frame = static_cast<int>(frame);
        c.vkey = static_cast<int>(vkey);
        c.playerId = static_cast<std::uint32_t>(player);
        result.commands.push_back(c);
        if (end == text.size()) break;
    }
    // Stable, so that keys of one frame keep their file order. main walks the list once from the
    // front and relies on ascending frames.
    std::stable_sort(result.commands.begin(), result.commands.end(),
                     [](const Command& a, const Command& b) { return a.frame < b.frame; });
    return result;
}

RecordHeader ParseRecordHeader(std::string_view text) {
    RecordHeader header;
    std::size_t start = 0;
    while (start < text.size() && !header.found) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty() || line.front() != '#' || line.find("arena-run ") == std::string_view::npos) continue;
        bool mode = false, seed = false, frames = false;
        std::string_view flag;
        std::size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && (line[i] == ' ' || line[i] == '#' || line[i] == '\t' || line[i] == '\r')) ++i;
            const std::size_t from = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
            const std::string_view word = line.substr(from, i - from);
            long long n = 0;
            // flag holds the previous word, so a value is known by what stands before it: in
            // "--mode 3" the word 3 arrives while flag is "--mode". A value out of range does not
            // set its mark, and without all three marks the search goes on to the next line.
            if (flag == "--mode" && ParseIntField(word, n) && n >= 0 && n <= 3) {
                header.mode = static_cast<int>(n);
                mode = true;
            } else if (flag == "--seed" && ParseIntField(word, n) && n >= INT32_MIN && n <= INT32_MAX) {
                header.seed = static_cast<int>(n);
                seed = true;
            } else if (flag == "--frames" && ParseIntField(word, n) && n >= 0 && n <= INT32_MAX) {
                header.frames = n;
                frames = true;
            } else if (flag == "--expect") {
                header.expect = std::string(word);
            }
            flag = word;
        }
        header.found = mode && seed && frames;
    }
    return header;
}

// Looks skins up in gm.skinCfg, so the configuration tables have to be loaded first.
void RegisterPlayers(Vermio::Game::GameManager& gm, const ParseResult& script, bool singlePlayer) {
    namespace Data = Vermio::Game::Data;
    // The defaults depend on the id alone, so a player looks the same in each run: id 40 gets team
    // 40 % 9 + 1 = 5 and skin 40 % 38 = 2.
    const auto record = [&gm](std::uint32_t id) {
        auto data = std::make_shared<Data::PlayerData>();
        data->id = id;
        data->name = id == 1 ? "You" : "P" + std::to_string(id);
        data->teamId = static_cast<int>(id % 9) + 1;
        const int skin = static_cast<int>(id % 38);
        data->snakeData.id = skin;
        data->snakeData.setCfg(gm.skinCfg.getSkinDataById(skin));
        return data;
    };
    // The set gives each id once and in ascending order, whatever the order of the keys. Player id
    // 0 gets no record. Ids with a player line are taken out again, as that line registers them
    // below.
    std::set<std::uint32_t> players;
    if (singlePlayer) players.insert(1);
    for (const Command& c : script.commands)
        if (c.playerId != 0) players.insert(c.playerId);
    for (const PlayerLine& p : script.players) players.erase(p.id);
    for (std::uint32_t id : players) gm.RegPlayerData(record(id));
    for (const PlayerLine& p : script.players) {
        auto data = record(p.id);
        // An unknown skin falls back to 0. Id and configuration are replaced together so that they
        // stay a pair.
        const int skin = gm.skinCfg.HasSkin(p.skin) ? p.skin : 0;
        data->snakeData.id = skin;
        data->snakeData.setCfg(gm.skinCfg.getSkinDataById(skin));
        data->teamId = p.team;
        if (!p.name.empty()) data->name = p.name;
        gm.RegPlayerData(std::move(data));
    }
}

}  // namespace ArenaRun
