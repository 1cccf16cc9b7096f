// Configuration tables: the text format, the rules a line must meet, and the shipped tables.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

#include "Engine/Resources.h"
#include "arena/data/ConfigTables.h"
#include "arena/data/TarnRandom.h"

namespace {

using namespace Vermio::Game::Data;

// Any first line serves as the header: other tests here pass just "header" and load the same way.
// The optional look columns have no names in it, yet rows that carry them still load.
const char* SKIN_HEADER = "id,headID,headSize,bodyID,bodyNum,bodySize,tailID,tailSize,initNodes,s,smax\n";

// Runs the same two records through LF, CRLF and lone CR text; each form must give two skins.
TEST(SkinTable, LineEndingsAndBlankLinesDoNotMatter) {
    const std::string lf = std::string(SKIN_HEADER) + "0,0,24,0,2,20,0,16,62,6,15\n3,3,26,3,1,22,3,18,62,5,12\n";
    std::string crlf;
    // Rewrites each line feed as a CR LF pair, so the two texts differ in their line endings alone
    // until the blank lines are added.
    for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    crlf += "\r\n\r\n";
    // The blank line sits between the records here, and the last record has no line ending, so the
    // end of the text must close a line too.
    const std::string cr = "header\r0,0,24,0,2,20,0,16,62,6,15\r\r3,3,26,3,1,22,3,18,62,5,12";
    GetSkinConfig a, b, c;
    EXPECT_EQ(a.LoadFromAsset(lf), 2);
    EXPECT_EQ(b.LoadFromAsset(crlf), 2);
    EXPECT_EQ(c.LoadFromAsset(cr), 2);
    for (const GetSkinConfig* t : {&b, &c}) {
        ASSERT_EQ(t->m_mapSkin.size(), 2u);
        EXPECT_EQ(t->getSkinDataById(3).headSize, 26);
        // smax is the last column, right before the line ending, so a carriage return left in the
        // field would show up here.
        EXPECT_EQ(t->getSkinDataById(0).skeletonToMuscleNodesMax, 15);
    }
}

TEST(SkinTable, EmptyFieldsAreDroppedBeforeColumnsAreAssigned) {
    GetSkinConfig t;
    // The row has twelve fields, the third one empty. Dropping it leaves eleven and shifts the
    // rest left: 25 lands in headSize, the next 7 in bodyID. Keeping the empty field would put 25
    // in bodyID.
    EXPECT_EQ(t.LoadFromAsset(std::string(SKIN_HEADER) + "7,7,,25,7,3,21,7,17,62,6,14\n"), 1);
    const SkinData& d = t.getSkinDataById(7);
    EXPECT_EQ(std::tie(d.id, d.headID, d.headSize, d.bodyID, d.bodyNum, d.bodySize, d.tailID, d.tailSize, d.initNodes,
                       d.skeletonToMuscleNodes, d.skeletonToMuscleNodesMax),
              std::make_tuple(7, 7, 25, 7, 3, 21, 7, 17, 62, 6, 14));
}

TEST(SkinTable, BadLinesAreSkippedAndTheRestLoads) {
    struct Case {
        const char* line;
        const char* why;
    };
    // Each row breaks one rule. The look columns are all or nothing: a row has 11 fields or 15, so
    // the last row, with 13, is refused although its pattern and colour are well formed.
    const Case bad[] = {
        {"1,1,24,1,2,20,1,16,62,6", "too few fields"},
        {"1,1,24,1,2,2x,1,16,62,6,15", "malformed number"},
        {"1,1,24,1,2,20,1,16,62,6,99999999999", "number out of range"},
        {"1,1,24,1,0,20,1,16,62,6,15", "bodyNum 0"},
        {"1,1,24,1,2,20,1,16,62,0,15", "key step 0"},
        {"1,1,24,1,2,20,1,16,62,9,8", "key step above its maximum"},
        {"1,1,-3,1,2,20,1,16,62,6,15", "negative size"},
        {"-4,1,24,1,2,20,1,16,62,6,15", "negative id"},
        {"0,0,24,0,2,20,0,16,62,6,15", "duplicate id"},
        {"1,1,24,1,2,20,1,16,62,6,15,plaid,#112233,#445566,#778899", "unknown pattern"},
        {"1,1,24,1,2,20,1,16,62,6,15,dots,#1122,#445566,#778899", "short colour"},
        {"1,1,24,1,2,20,1,16,62,6,15,dots,#445566", "look columns incomplete"},
    };
    for (const Case& c : bad) {
        GetSkinConfig t;
        // The bad row stands between two good ones, so skin 2 loads only if reading goes on after
        // the refusal.
        const std::string text =
            std::string(SKIN_HEADER) + "0,0,24,0,2,20,0,16,62,6,15\n" + c.line + "\n" + "2,2,24,2,2,20,2,16,62,6,15\n";
        // The count does the work for the rows with id -4 and id 0, since skin 1 would be absent
        // for them anyway. The duplicate equals the first row, so this does not tell which of the
        // two is kept.
        EXPECT_EQ(t.LoadFromAsset(text), 2) << c.why;
        EXPECT_FALSE(t.HasSkin(1)) << c.why;
        EXPECT_TRUE(t.HasSkin(0) && t.HasSkin(2)) << c.why;
    }
}

TEST(SkinTable, LookColumns) {
    GetSkinConfig t;
    // The colours mix upper case, lower case and a missing number sign. A colour that cannot be
    // read refuses its whole row, so the result of 1 shows that all three spellings are accepted.
    ASSERT_EQ(t.LoadFromAsset(std::string(SKIN_HEADER) + "4,4,24,4,2,20,4,16,62,6,15,zigzag,#FF8000,#00ff7f,000000\n"),
              1);
    const SkinLook look = t.getSkinLookById(4);
    EXPECT_EQ(look.pattern, SkinPattern::Zigzag);
    EXPECT_EQ(look.color1, 0xFF8000u);
    EXPECT_EQ(look.color2, 0x00FF7Fu);
    EXPECT_EQ(look.color3, 0u);
}

TEST(SkinTable, MissingTextAndUnknownIds) {
    GetSkinConfig t;
    t.Start();  // no text: a warning, nothing loaded
    EXPECT_TRUE(t.m_mapSkin.empty());
    EXPECT_EQ(t.LoadFromAsset("header only\n"), 0);
    EXPECT_EQ(t.getSkinDataById(5).headSize, 0);  // an error line and a zero record
}

TEST(AITable, TypeCountIsTheNumberOfDataLines) {
    GetAIConfig t;
    // Fractions come in several spellings: .4 without a leading zero, a plain 1, and 2.5e0 with an
    // exponent.
    const char* text =
        "id,headDistance,attackHead,eatBodyTime,eatNormalMinTime,eatNormalMaxTime,avoidCollide\n"
        "0,8,1500,0.4,0.5,1.2,8000\n1,10,3000,0.2,0.3,0.8,9800\n2,9,2500,0.25,0.4,1,9500\n"
        "3,8,1200,.4,0.6,1.4,8000\n4,7,800,0.5,0.8,1.8,6500\n5,5,300,0.8,1.2,2.5e0,4000\n";
    EXPECT_EQ(t.LoadFromAsset(text), 6);
    EXPECT_EQ(t.getTypeNum(), 6);
    EXPECT_FLOAT_EQ(t.getAIDataById(3).eatBodyTime, 0.4f);
    EXPECT_FLOAT_EQ(t.getAIDataById(5).eatNormalMaxTime, 2.5f);
    EXPECT_EQ(t.getAIDataById(1).avoidCollide, 9800);
}

TEST(AITable, BadLinesAreSkipped) {
    const char* bad[] = {
        "1,10,3000,0.2,0.3,0.8",        // too few fields
        "1,10,3000,0.2,0.3,0.8,99999",  // a chance above 10000
        "1,10,-1,0.2,0.3,0.8,9000",     // a negative chance
        "1,10,3000,0.2,0.9,0.3,9000",   // min above max
        "1,10,3000,nan,0.3,0.8,9000",   // not a finite number
        "1,0,3000,0.2,0.3,0.8,9000",    // no avoidance radius
        "1,10,3000,0.2,0.3,0.8,9000x",  // trailing garbage
    };
    for (const char* line : bad) {
        GetAIConfig t;
        // Row 0 is valid and comes first, so a result of 1 means that just the row under test was
        // dropped.
        const std::string text = std::string("header\n0,8,1500,0.4,0.5,1.2,8000\n") + line + "\n";
        EXPECT_EQ(t.LoadFromAsset(text), 1) << line;
        EXPECT_EQ(t.m_mapAI.count(1), 0u) << line;
    }
}

TEST(NameTable, HandsOutNamesInOrderAfterTheStartIndex) {
    GetNameConfig t;
    // The start index is one draw from the generator the table is given.
    Tarn::TarnRandom random(Tarn::TarnRandom::Source::Seeded, 0);
    // Seeded like the table's generator, so its first Range(0, 3) predicts the start index, and
    // equal Seed() values afterwards tie the load to that single draw.
    Tarn::TarnRandom reference(Tarn::TarnRandom::Source::Seeded, 0);
    t.LoadFromAsset("A\nB\nC\n", random);
    ASSERT_EQ(t.m_maxNum, 3);
    EXPECT_EQ(t.m_currentIndex, reference.Range(0, 3));
    EXPECT_EQ(random.Seed(), reference.Seed());
    // getName moves the index on before it reads: from 2 it wraps to 0 and gives "A". The name at
    // the start index is therefore the last of the first round.
    t.m_currentIndex = 2;
    EXPECT_EQ(t.getName(), "A");
    EXPECT_EQ(t.getName(), "B");
    EXPECT_EQ(t.getName(), "C");
    EXPECT_EQ(t.getName(), "A");
}

TEST(NameTable, LinesAreTakenWholeAndUnshowableOnesSkipped) {
    GetNameConfig t;
    // Six lines, three of them kept. A comma does not split a name and UTF-8 text passes; a
    // control character, bytes that are not UTF-8 and a name of 49 characters are each refused.
    const std::string text =
        std::string("Mr, Snake\r\n小青\n") + "bad\x01name\n" + "\xff\xfe\n" + std::string(49, 'x') + "\nok\n";
    // The start index is left to chance here, so the checks read m_nameList directly instead of
    // calling getName.
    Tarn::TarnRandom random;
    EXPECT_EQ(t.LoadFromAsset(text, random), 3);
    EXPECT_EQ(t.m_nameList[0], "Mr, Snake");
    EXPECT_EQ(t.m_nameList[1], "小青");
    EXPECT_EQ(t.m_nameList[2], "ok");
    GetNameConfig empty;
    empty.LoadFromAsset("", random);
    EXPECT_EQ(empty.getName(), "");
}

// The shipped tables meet what the arena relies on.
TEST(ShippedTables, MeetTheArenasRequirements) {
    GetSkinConfig skins;
    GetAIConfig ai;
    GetNameConfig names;
    const auto skinText = Engine::Resources::LoadText(SKIN_TABLE_PATH);
    const auto aiText = Engine::Resources::LoadText(AI_TABLE_PATH);
    const auto nameText = Engine::Resources::LoadText(NAME_TABLE_PATH);
    // Fatal on failure, because the texts are dereferenced below.
    ASSERT_TRUE(skinText && aiText && nameText);
    // One line is taken off for the header, which the split returns along with the data.
    const int skinLines = static_cast<int>(SplitTableLines(*skinText).size()) - 1;
    EXPECT_EQ(skins.LoadFromAsset(*skinText), skinLines);  // every line valid
    // The third colour is left out of the key, so two skins that differ in color3 alone count as
    // the same look and fail the check.
    std::set<std::tuple<int, std::uint32_t, std::uint32_t>> looks;
    for (int id = 0; id <= 37; ++id) {
        ASSERT_TRUE(skins.HasSkin(id)) << id;
        const SkinLook l = skins.getSkinLookById(id);
        looks.insert({static_cast<int>(l.pattern), l.color1, l.color2});
    }
    EXPECT_EQ(looks.size(), 38u) << "every skin looks different";

    const int aiLines = static_cast<int>(SplitTableLines(*aiText).size()) - 1;
    EXPECT_EQ(ai.LoadFromAsset(*aiText), aiLines);
    const int n = ai.getTypeNum();
    ASSERT_GE(n, 6);
    // The type count is a number of lines, not the highest id, so a gap in the ids would leave a
    // type below n without a record.
    for (int id = 1; id < n; ++id) ASSERT_EQ(ai.m_mapAI.count(id), 1u) << id;
    // Type 1 (the one of later minutes and of a big user) is strong, the "fool" types weak.
    const AIData& strong = ai.getAIDataById(1);
    const AIData& weak = ai.getAIDataById(n - 1);
    // With six types this compares type 1 with type 3 and type 5.
    const AIData& average = ai.getAIDataById(n / 2);
    EXPECT_GT(strong.avoidCollide, average.avoidCollide);
    EXPECT_GT(average.avoidCollide, weak.avoidCollide);
    EXPECT_GT(strong.attackHead, average.attackHead);
    EXPECT_GE(average.attackHead, weak.attackHead);
    // The ranges may not even overlap: the longest wait of the strong type is shorter than the
    // shortest wait of the weak one.
    EXPECT_LT(strong.eatNormalMaxTime, weak.eatNormalMinTime);

    Tarn::TarnRandom random;
    EXPECT_GE(names.LoadFromAsset(*nameText, random), 200);
    std::set<std::string> distinct(names.m_nameList.begin(), names.m_nameList.end());
    EXPECT_EQ(distinct.size(), names.m_nameList.size());
}

}  // namespace
