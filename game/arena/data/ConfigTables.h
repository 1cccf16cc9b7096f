// The three configuration tables shipped as text assets: skins, computer-snake types and the
// names of computer snakes.
//
// Text format: lines end at CR, LF or both; empty lines are dropped. The skin and AI tables
// start with a header line; each further line is one record, split at commas with empty
// fields dropped, the fields in column order. The name table has no header: each line is one
// name, taken whole. A line that does not parse or breaks a table rule is logged and skipped;
// the other lines still load.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "arena/data/ConfigData.h"

namespace Tarn {
class TarnRandom;
}

namespace Vermio::Game::Data {

// Asset paths of the tables (under assets/).
inline constexpr std::string_view SKIN_TABLE_PATH = "config/SkinConfig.txt";
inline constexpr std::string_view AI_TABLE_PATH = "config/AIConfig.txt";
inline constexpr std::string_view NAME_TABLE_PATH = "config/NameConfig.txt";

// Splits a table text into its non-empty lines (CR, LF and CR LF endings).
std::vector<std::string_view> SplitTableLines(std::string_view text);

// How a skin is drawn: the columns after the eleven of SkinData. Rows without them get a look
// made from the skin id.
enum class SkinPattern : int {
    Solid = 0,
    Stripes,  // thin cross stripes on every body picture
    Bands,    // body pictures alternate between the two colours
    Dots,
    Gradient,  // colour runs from head to tail
    Checker,
    Zigzag,
    Scales,
    Rainbow,  // body pictures cycle through hues
    Spots,
    Count
};
std::string_view SkinPatternName(SkinPattern pattern);
bool ParseSkinPattern(std::string_view name, SkinPattern& out);

struct SkinLook {
    SkinPattern pattern = SkinPattern::Solid;
    std::uint32_t color1 = 0xFFFFFF;  // 0xRRGGBB: main colour
    std::uint32_t color2 = 0x808080;  // pattern colour
    std::uint32_t color3 = 0x000000;  // head accent (eyes ring, mouth)
};

class GetSkinConfig {
public:
    static constexpr const char* LOG_TAG = "GetSkinConfig";
    std::string m_skinConfig;           // the table's text
    std::map<int, SkinData> m_mapSkin;  // by skin id
    std::map<int, SkinLook> m_mapLook;  // by skin id

    // Loads m_skinConfig (a warning when it is empty).
    void Start();
    // Parses `text`, adding each valid record; returns the number of records added.
    int LoadFromAsset(std::string_view text);
    // The record of `skinid`; an unknown id logs an error and gives the lowest id's record
    // (a zero record when the table is empty).
    const SkinData& getSkinDataById(int skinid) const;
    bool HasSkin(int skinid) const { return m_mapSkin.count(skinid) != 0; }
    SkinLook getSkinLookById(int skinid) const;

private:
    SkinData m_none;
};

class GetAIConfig {
public:
    static constexpr const char* LOG_TAG = "GetAIConfig";
    std::string m_AIConfig;
    std::map<int, AIData> m_mapAI;
    int m_allTypeNum = 0;  // data lines of the text (lines - 1)

    void Start();
    int LoadFromAsset(std::string_view text);
    // The record of `id`; an unknown id logs an error and gives the lowest id's record.
    const AIData& getAIDataById(int id) const;
    int getTypeNum() const { return m_allTypeNum; }

private:
    AIData m_none;
};

class GetNameConfig {
public:
    static constexpr const char* LOG_TAG = "GetNameConfig";
    std::string m_nameConfig;
    std::vector<std::string> m_nameList;
    int m_maxNum = 0;
    int m_currentIndex = 0;

    void Start(Tarn::TarnRandom& random);
    // Stores the valid lines as the name list and draws the start index from `random`.
    // Returns the number of names.
    int LoadFromAsset(std::string_view text, Tarn::TarnRandom& random);
    // The name after the last one given, wrapping at the end of the list ("" when empty).
    const std::string& getName();

private:
    std::string m_empty;
};

}  // namespace Vermio::Game::Data
