// Text: per-character font fallback across Latin, CJK and Thai, line wrapping, caret stops
// and the rasterised blocks.
#include <gtest/gtest.h>

#include <string>

#include "Engine/Text.h"
#include "fonts_support.h"
#include "render/Fonts.h"
#include "render/TextLayout.h"
#include "ui_support.h"

using namespace Engine;

namespace {

class TextTest : public UiTest::UiFixture {
protected:
    // A fatal failure in the font check also ends SetUp, and gtest then skips the test body, so
    // the problem is reported once here and not as odd faces or widths further down.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(EngineTest::RequireProjectFonts()); }
    // Builds a label of fixed height under the fixture's canvas. The rectangle and font size are
    // set before SetText, so the text arrives with both already in place.
    Text* Label(const std::string& s, float width, int size = 28) {
        GameObject* go = GameObject::Create("Label", canvasObject);
        auto* t = go->AddComponent<Text>();
        t->rectTransform()->SetSizeDelta({width, 200});
        t->fontSize = size;
        t->SetText(s);
        return t;
    }
};

TEST_F(TextTest, EachScriptFindsAFaceThatHasItsGlyphs) {
    struct Case {
        char32_t cp;
        int slot;            // the primary face expected
        const char* family;  // part of its family name
    };
    const Case cases[] = {
        {U'A', 0, "DejaVu"}, {U'é', 0, "DejaVu"}, {U'中', 1, "CJK"}, {U'あ', 1, "CJK"},
        {U'カ', 1, "CJK"},   {U'ก', 2, ""},       {U'ไ', 2, ""},
    };
    auto& lib = detail::FontLibrary::Get();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<unsigned>(c.cp));
        const int face = lib.FaceFor(c.cp, FontStyle::Normal);
        // Stop on a negative index: the lines below use it to look up glyphs and dereference what
        // Info returns.
        ASSERT_GE(face, 0);
        EXPECT_TRUE(lib.HasGlyph(face, FontStyle::Normal, c.cp));
        EXPECT_EQ(face, c.slot);
        EXPECT_NE(lib.Info(face, FontStyle::Normal)->family.find(c.family), std::string::npos)
            << lib.Info(face, FontStyle::Normal)->family;
    }
    // Bold text falls back the same way.
    EXPECT_GE(lib.FaceFor(U'蛇', FontStyle::Bold), 0);
    // For bold only the presence of the glyph counts; the slot it comes from is left open.
    EXPECT_TRUE(lib.HasGlyph(lib.FaceFor(U'蛇', FontStyle::Bold), FontStyle::Bold, U'蛇'));
}

TEST_F(TextTest, AMixedStringRendersVisiblePixelsForEveryScript) {
    for (const char* s : {"Snake", "贪吃蛇", "งูน้อย", "ヘビ"}) {
        SCOPED_TRACE(s);
        detail::TextKey key;
        key.text = s;
        key.pixels = 32;
        // Tests that read the texture pass true as the second argument; those that need only lines
        // and widths pass false.
        auto block = detail::LayoutText(key, true);
        ASSERT_TRUE(block->texture);
        int covered = 0;
        // Four bytes make a pixel and the fourth is its alpha. The threshold of 128 leaves out
        // faint edge pixels, so only solid ink counts towards the 30.
        for (int i = 0; i < block->texture->width() * block->texture->height(); ++i)
            covered += block->texture->pixels()[i * 4 + 3] > 128;
        EXPECT_GT(covered, 30);
        EXPECT_GT(block->width, 40);
    }
}

TEST_F(TextTest, LinesWrapAtSpacesBetweenCjkCharactersAndInsideLongWords) {
    struct Case {
        const char* text;
        float width;
        int minLines, maxLines;
    };
    // Line counts are ranges where the break points depend on glyph widths. The Chinese row is
    // exact: five characters take 140 of 150 pixels and a sixth would need 168, so 16 characters
    // split 5 + 5 + 5 + 1. In the last row the trailing newline opens a third, empty line.
    const Case cases[] = {
        {"one two three four five six", 2000, 1, 1},
        {"one two three four five six", 150, 3, 5},
        {"吃得越多蛇就越长吃得越多蛇就越长", 150, 4, 4},               // 28-pixel characters, five to a line
        {"Pneumonoultramicroscopicsilicovolcanoconiosis", 200, 3, 5},  // one long word, broken
        {"first\nsecond\n", 2000, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Text* t = Label(c.text, c.width);
        EXPECT_GE(t->lineCount(), c.minLines);
        EXPECT_LE(t->lineCount(), c.maxLines);
        GameObject::Destroy(t->gameObject());
        Frame();
    }
}

TEST_F(TextTest, NoLineIsWiderThanTheRectangleWhenWrapping) {
    Text* t = Label("Eat food to grow longer; touching another snake's body is the end of you.", 220);
    detail::TextKey key;
    key.text = t->text();
    key.pixels = 28;
    key.wrapPixels = 220;
    auto block = detail::LayoutText(key, false);
    // Three or more lines prove that wrapping took place; with an empty list the loop below would
    // check nothing.
    ASSERT_GT(block->lines.size(), 2u);
    for (const detail::TextLine& l : block->lines) EXPECT_LE(l.width, 220.0f);
}

TEST_F(TextTest, ClosingPunctuationStaysWithTheCharacterBeforeIt) {
    detail::TextKey key;
    key.text = "吃吃吃吃。";
    key.pixels = 20;
    const float oneChar = static_cast<float>(detail::LayoutText({.text = "吃", .pixels = 20}, false)->width);
    // The character is measured at the same pixel size as the text. If it is 20 wide, the limit is
    // 90: four characters take 80, and the full stop would end at 100. A plain break would leave
    // it alone on line two, so the expected split is 3 + 2, not 4 + 1.
    key.wrapPixels = static_cast<int>(oneChar * 4.5f);  // room for four characters
    auto block = detail::LayoutText(key, false);
    ASSERT_EQ(block->lines.size(), 2u);
    EXPECT_EQ(block->lines[1].codePointCount, 2);  // the last character moves down with its full stop
}

TEST_F(TextTest, CaretStopsGrowAndKeepMarksWithTheirBase) {
    const std::vector<float> latin = detail::CaretStops("abc", 24, FontStyle::Normal);
    // There is one stop before each code point and one after the last, so three letters give four.
    ASSERT_EQ(latin.size(), 4u);
    EXPECT_EQ(latin[0], 0);
    EXPECT_LT(latin[1], latin[2]);
    EXPECT_LT(latin[2], latin[3]);
    // ก + two marks + x: the marks share the consonant's stop.
    const std::vector<float> thai = detail::CaretStops("กี้x", 24, FontStyle::Normal);
    // Four code points still give five stops, so an index stays a code point position. Stops 1 and
    // 2 lie inside the cluster and repeat its left edge, 3 is the first place past it, and 4 is
    // the end of the x.
    ASSERT_EQ(thai.size(), 5u);
    EXPECT_EQ(thai[1], thai[0]);
    EXPECT_EQ(thai[2], thai[0]);
    EXPECT_GT(thai[3], thai[0]);
    EXPECT_GT(thai[4], thai[3]);
}

TEST_F(TextTest, InvalidUtf8IsShownAsReplacementCharacters) {
    // 0xFF can never occur in UTF-8, and 0xC3 opens a two-byte sequence that the string ends
    // before completing. Each becomes one U+FFFD, which is EF BF BD in UTF-8.
    Text* t = Label(std::string("ok\xFF\xC3"), 400);
    EXPECT_EQ(t->text(), "ok\xEF\xBF\xBD\xEF\xBF\xBD");
    Text* fine = Label("贪吃蛇 ok", 400);
    EXPECT_EQ(fine->text(), "贪吃蛇 ok");
}

TEST_F(TextTest, LayoutsAreSharedThroughTheCache) {
    // Start from an empty cache, or layouts left by earlier tests would spoil the count of 1
    // below.
    detail::ClearTextCache();
    detail::TextKey key{.text = "cached", .pixels = 30};
    auto a = detail::LayoutText(key, true);
    auto b = detail::LayoutText(key, true);
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(detail::textCacheSize(), 1u);
    key.pixels = 31;
    // The pixel size is part of the key, so 31 gets its own block. The first block is still held
    // by a, so the two addresses cannot match by chance.
    EXPECT_NE(detail::LayoutText(key, true).get(), a.get());
}

TEST_F(TextTest, AnOutlineBlockIsTheTextGrownOnEverySide) {
    detail::TextKey key{.text = "Hi", .pixels = 30};
    auto base = detail::LayoutText(key, true);
    key.outline = 3;
    auto outline = detail::LayoutText(key, true);
    ASSERT_TRUE(outline->texture);
    // An outline of 3 adds 3 pixels on the left and 3 on the right, hence 6; the height grows the
    // same way.
    EXPECT_EQ(outline->texture->width(), base->texture->width() + 6);
    EXPECT_EQ(outline->texture->height(), base->texture->height() + 6);
    int baseCovered = 0, outlineCovered = 0;
    for (int i = 0; i < base->texture->width() * base->texture->height(); ++i)
        baseCovered += base->texture->pixels()[i * 4 + 3] > 0;
    for (int i = 0; i < outline->texture->width() * outline->texture->height(); ++i)
        outlineCovered += outline->texture->pixels()[i * 4 + 3] > 0;
    EXPECT_GT(outlineCovered, baseCovered);
}

TEST(Utf8, DecodesAndRejectsMalformedSequences) {
    struct Case {
        std::string bytes;
        std::u32string expected;
    };
    // C0 AF would spell the slash in two bytes where one is enough, and ED A0 80 would be U+D800.
    // A malformed sequence yields one U+FFFD for each of its bytes, so the expected lengths match
    // the byte counts.
    const Case cases[] = {
        {"a\xE4\xB8\xAD", U"a中"},
        {"\xF0\x9F\x90\x8D", U"🐍"},
        {"\xC0\xAF", U"\uFFFD\uFFFD"},            // overlong
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},  // surrogate
        {"\xE4\xB8", U"\uFFFD\uFFFD"},            // cut short
    };
    for (const Case& c : cases) {
        std::u32string out;
        // DecodeUtf8 moves i forward itself, which is why the loop has no increment; it must
        // consume at least one byte even on bad input or the loop would not end.
        for (std::size_t i = 0; i < c.bytes.size();) out += detail::DecodeUtf8(c.bytes, i);
        EXPECT_EQ(out, c.expected);
    }
    std::string back;
    detail::AppendUtf8(back, U'🐍');
    EXPECT_EQ(back, "\xF0\x9F\x90\x8D");
    // Three code points, though the string holds 1 + 3 + 4 = 8 bytes.
    EXPECT_EQ(detail::CountCodePoints("a中🐍"), 3u);
}

}  // namespace
