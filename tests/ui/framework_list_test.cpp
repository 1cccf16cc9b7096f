// The recycling list: pool and content sizes, scrolling forward and back, binding again, and
// lists that grow or shrink.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

#include "Engine/Layout.h"
#include "Engine/ScrollRect.h"
#include "Engine/Text.h"
#include "UiTestSupport.h"
#include "ui/UIComponents.h"
#include "ui/component/ScrollViewContent.h"
#include "ui/component/UIList.h"

namespace UiTest {
namespace {

using Tarn::UI::Component::Direction;
using Tarn::UI::Component::UIComponent;
using Tarn::UI::Component::UIList;
using Tarn::UI::Component::UIListItem;

// Shows "index:value" and counts its bindings.
class TestItem : public UIListItem {
public:
    // Stays -1 until the first UpdateItem().
    int index = -1;
    std::string value;
    int binds = 0;
    void UpdateItem(int i, const std::any& data) override {
        index = i;
        // any_cast needs exactly a std::string and throws on anything else, so the list has to
        // hand over its elements with their own type.
        value = std::any_cast<std::string>(data);
        ++binds;
    }
};

// Names(3, "b") gives b0, b1, b2. The vector is shared, so a test can keep its pointer and change
// the data behind a list that is already bound.
std::shared_ptr<std::vector<std::string>> Names(int n, const std::string& prefix = "p") {
    auto v = std::make_shared<std::vector<std::string>>();
    for (int i = 0; i < n; ++i) v->push_back(prefix + std::to_string(i));
    return v;
}

// The visible page of a list. A line is what scrolls as one: a row of `columns` cells in a
// vertical list, a column of `rows` cells in a horizontal one.
struct ListShape {
    int rows = 3, columns = 2;
    Direction direction = Direction::Vertical;
    // Lines kept in the pool beyond the visible ones: the default shape needs (3 + 1) * 2 = 8
    // objects, and a buffer of 3 needs (3 + 3) * 2 = 12.
    int buffer = 1;
    bool withTemplate = true;  // a 120 x 80 template (else cells are 100 x 100)
};

class ListFixture : public UiFixture {
protected:
    ListFixture() {
        // Registered under the "ui/" prefix given to UIManager::Init(), while the lists name it
        // without the prefix, as "Test/Item". The base fixture's destructor clears the
        // registration.
        Engine::Resources::RegisterPrefab("ui/Test/Item", [](Engine::GameObject* parent) {
            Engine::GameObject* go = Engine::GameObject::Create("made", parent);
            go->AddComponent<Engine::RectTransform>();
            go->AddComponent<TestItem>();
            return go;
        });
    }

    // Builds a view exactly as large as the visible page, with an empty content element and a list
    // that has no data yet; the caller binds with SetData().
    UIList* MakeList(const ListShape& shape) {
        const Engine::Vector2 cell = shape.withTemplate ? Engine::Vector2{120, 80} : Engine::Vector2{100, 100};
        const bool vertical = shape.direction == Direction::Vertical;
        Engine::GameObject* view = Engine::GameObject::Create("List", UIRoot::FindUIRoot());
        auto* rt = view->AddComponent<Engine::RectTransform>();
        // The view's length along the scroll direction counts lines, its width across counts cells
        // per line. The default shape gives 240 x 240; a horizontal one of 2 rows and 3 columns
        // gives 360 x 160.
        const float visibleLines = static_cast<float>(vertical ? shape.rows : shape.columns);
        const float across = static_cast<float>(vertical ? shape.columns : shape.rows);
        rt->SetSizeDelta(vertical ? Engine::Vector2{across * cell.x, visibleLines * cell.y}
                                  : Engine::Vector2{visibleLines * cell.x, across * cell.y});
        Engine::GameObject* content = Engine::GameObject::Create("Content", view);
        auto* crt = content->AddComponent<Engine::RectTransform>();
        // Anchors and pivot at the top left make the content's anchored position its distance from
        // the view's top-left corner, so ScrollTo() can turn an offset straight into a position.
        crt->SetAnchors({0, 1}, {0, 1});
        crt->SetPivot({0, 1});
        auto* scroll = view->AddComponent<Engine::ScrollRect>();
        scroll->content = crt;
        scroll->movementType = Engine::ScrollRect::MovementType::Unrestricted;  // the test places the content itself
        // With inertia the content could drift on after ScrollTo() and the checks would run at
        // another offset.
        scroll->inertia = false;
        // The component is added before its template and settings exist, so the tests count on the
        // list reading them later, not inside AddComponent().
        auto* list = view->AddComponent<UIList>();
        if (shape.withTemplate) {
            Engine::GameObject* t = Engine::GameObject::Create("Template", view);
            t->AddComponent<Engine::RectTransform>()->SetSizeDelta(cell);
            // The binding name is how the template is found; the object's own name plays no part
            // in it.
            t->AddComponent<Engine::FieldBinding>()->field = "m_itemTemplate";
        }
        list->itemPath = "Test/Item";
        // x holds the rows and y the columns in both directions; it is a pair of counts, not a
        // size in canvas units.
        list->m_pageRect = {static_cast<float>(shape.rows), static_cast<float>(shape.columns)};
        list->m_direction = shape.direction;
        list->m_bufferSize = shape.buffer;
        // ScrollTo() and ExpectViewCovered() work on the list made last, so a second MakeList()
        // redirects them.
        m_list = list;
        return list;
    }

    // Scrolls to `offset` canvas units from the start (down or right) and lets the list react.
    void ScrollTo(float offset) {
        auto* c = m_list->content();
        // The content moves against the scroll: up (positive y) to show what lies below, left
        // (negative x) to show what lies to the right.
        c->SetAnchoredPosition(m_list->m_direction == Direction::Vertical ? Engine::Vector2{0, offset}
                                                                          : Engine::Vector2{-offset, 0});
        scope.RunFrame();
    }

    static TestItem* Item(Engine::RectTransform* rt) { return rt->gameObject()->GetComponent<TestItem>(); }

    // Every cell the view touches at `offset` shows its own element at its own place.
    void ExpectViewCovered(float offset, const std::vector<std::string>& data) {
        const bool vertical = m_list->m_direction == Direction::Vertical;
        // Length of one line along the scroll direction: 80 for a vertical list with the template,
        // 120 for a horizontal one.
        const float L = m_list->ItemViewSize();
        const float visible = (vertical ? m_list->m_pageRect.x : m_list->m_pageRect.y) * L;
        const int perLine = m_list->PageSize();
        const int first = static_cast<int>(std::floor(offset / L));
        const int last = static_cast<int>(std::ceil((offset + visible) / L)) - 1;
        std::map<int, TestItem*> shown;
        for (Engine::RectTransform* rt : m_list->items()) {
            // Hidden pool objects may still hold an old index and value, so they prove nothing
            // either way.
            if (!rt->gameObject()->activeSelf()) continue;
            TestItem* it = Item(rt);
            // emplace() refuses an index that is already in the map, which reveals two visible
            // items showing the same element.
            EXPECT_TRUE(shown.emplace(it->index, it).second) << "two items show " << it->index;
            EXPECT_EQ(rt->anchoredPosition(), m_list->GetItemPosByIndex(it->index)) << it->index;
            // Guards the lookup below. A failed ASSERT leaves only this helper, not the test that
            // called it.
            ASSERT_LT(it->index, static_cast<int>(data.size()));
            EXPECT_EQ(it->value, data[static_cast<std::size_t>(it->index)]);
        }
        // Starting at 0 at the earliest keeps a pull before the start from asking for negative
        // lines.
        for (int line = std::max(0, first); line <= last; ++line)
            for (int k = 0; k < perLine; ++k) {
                const int index = line * perLine + k;
                if (index < static_cast<int>(data.size())) {
                    EXPECT_TRUE(shown.count(index)) << "offset " << offset << ": no item shows " << index;
                }
            }
    }

    UIList* m_list = nullptr;
};

struct CountCase {
    const char* name;
    ListShape shape;
    // `items` is the input; `pool` and `content` are the object count and content size expected
    // after binding.
    int items;
    int pool;
    Engine::Vector2 content;
};

class ListCounts : public ListFixture, public ::testing::WithParamInterface<CountCase> {};

// The pool holds the smaller of the item count and (visible lines + buffer) * cells per line; the
// content is as long as all the lines together.
TEST_P(ListCounts, PoolAndContentFollowTheData) {
    const CountCase& c = GetParam();
    UIList* list = MakeList(c.shape);
    // Here the list gets a frame before its first data. Other tests bind straight after
    // MakeList(), so both orders are exercised.
    scope.RunFrame();
    auto data = Names(c.items);
    list->SetData(data);
    EXPECT_EQ(static_cast<int>(list->items().size()), c.pool);
    EXPECT_EQ(list->content()->size(), c.content);
    // Item k shows element k at its cell, top-left first.
    for (int k = 0; k < c.pool; ++k) {
        TestItem* it = Item(list->items()[static_cast<std::size_t>(k)]);
        EXPECT_EQ(it->index, k);
        EXPECT_EQ(list->items()[static_cast<std::size_t>(k)]->anchoredPosition(), list->GetItemPosByIndex(k));
    }
}

// Worked sizes: 21 items in two columns take 11 rows, 11 * 80 = 880. In the horizontal case 20
// items in lines of two take 10 columns, 10 * 120 = 1200. With no items the content still has the
// view's 240 x 240.
const CountCase kCounts[] = {
    // 2 columns x 3 visible rows, buffer 1, 20 items: 8 objects, content 10 rows high.
    {"TwentyItemsTwoColumns", {}, 20, 8, {240, 800}},
    {"FewerThanAPage", {}, 5, 5, {240, 240}},
    {"ExactlyThePool", {}, 8, 8, {240, 320}},
    {"Empty", {}, 0, 0, {240, 240}},
    {"NoTemplateCellsAre100", {.withTemplate = false}, 20, 8, {200, 1000}},
    {"OddCountRoundsRowsUp", {}, 21, 8, {240, 880}},
    // A horizontal list: x counts the rows (fixed), y the visible columns.
    {"HorizontalTwoRows", {.rows = 2, .columns = 3, .direction = Direction::Horizontal}, 20, 8, {1200, 160}},
    {"BiggerBuffer", {.buffer = 3}, 20, 12, {240, 800}},
};
// The lambda supplies the test names. GoogleTest accepts only letters, digits and underscores
// there and no duplicates, which binds the `name` fields above.
INSTANTIATE_TEST_SUITE_P(UIList, ListCounts, ::testing::ValuesIn(kCounts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListFixture, ItemsSitTopLeftFirstByRowThenColumn) {
    UIList* list = MakeList({});
    list->SetData(Names(20));
    // Positions are relative to the content's top-left corner, so y turns negative going down.
    EXPECT_EQ(list->GetItemPosByIndex(0), (Engine::Vector2{0, 0}));
    EXPECT_EQ(list->GetItemPosByIndex(1), (Engine::Vector2{120, 0}));
    EXPECT_EQ(list->GetItemPosByIndex(7), (Engine::Vector2{120, -240}));  // items 0..7 on rows 0..3
    UIList* h = MakeList({.rows = 2, .columns = 3, .direction = Direction::Horizontal});
    h->SetData(Names(20));
    // A horizontal list fills each column downwards first: index 1 is below index 0, and with two
    // rows index 2 opens the next column.
    EXPECT_EQ(h->GetItemPosByIndex(1), (Engine::Vector2{0, -80}));
    EXPECT_EQ(h->GetItemPosByIndex(2), (Engine::Vector2{120, 0}));
}

struct ScrollCase {
    const char* name;
    ListShape shape;
    int items;
};

class ListScrolling : public ListFixture, public ::testing::WithParamInterface<ScrollCase> {};

// Scrolling step by step to the end and back: the view is always covered, nothing is made
// after the first binding, and back at the start the pool is as it began.
TEST_P(ListScrolling, ForwardToTheEndAndBackRecyclesWholeLines) {
    const ScrollCase& c = GetParam();
    UIList* list = MakeList(c.shape);
    auto data = Names(c.items);
    list->SetData(data);
    // Taken right after the first binding; the same count at the end proves that scrolling only
    // reused objects.
    const int made = list->createdCount();
    const bool vertical = c.shape.direction == Direction::Vertical;
    const float L = list->ItemViewSize();
    // The farthest offset that still fills the view: content length minus visible length, 800 -
    // 240 = 560 for twenty items in two columns.
    const float span = vertical ? list->content()->size().y - list->m_pageRect.x * L
                                : list->content()->size().x - list->m_pageRect.y * L;
    std::set<int> lines;
    // Steps of 7 are far shorter than a line, so the list is checked at many offsets within a line
    // as well as around each change of line.
    for (float at = 0; at <= span; at += 7) {
        ScrollTo(at);
        ExpectViewCovered(at, *data);
        lines.insert(list->currentIndex());
    }
    // The steps need not land on the end: with 21 items the span is 640 and the last step is 637.
    ScrollTo(span);
    ExpectViewCovered(span, *data);
    EXPECT_GT(list->currentIndex(), 0);
    EXPECT_GT(lines.size(), 3u);  // it did recycle, line by line
    // The other step size makes the way back stop at different offsets. From 560 it ends at 10,
    // hence the separate ScrollTo(0) below.
    for (float at = span; at >= 0; at -= 11) {
        ScrollTo(at);
        ExpectViewCovered(at, *data);
    }
    ScrollTo(0);
    EXPECT_EQ(list->currentIndex(), 0);
    EXPECT_FLOAT_EQ(list->prevPos(), 0);
    for (int k = 0; k < static_cast<int>(list->items().size()); ++k)
        EXPECT_EQ(Item(list->items()[static_cast<std::size_t>(k)])->index, k);
    EXPECT_EQ(list->createdCount(), made);
}

// The odd counts, 21 and 19, leave the last line half filled, so recycling also meets places that
// have no element.
const ScrollCase kScrolls[] = {
    {"VerticalTwentyItems", {}, 20},
    {"VerticalOddCount", {}, 21},
    {"HorizontalTwoRows", {.rows = 2, .columns = 3, .direction = Direction::Horizontal}, 19},
    {"OneColumnHundredRows", {.rows = 4, .columns = 1}, 100},
    {"BufferOfThree", {.buffer = 3}, 40},
};
INSTANTIATE_TEST_SUITE_P(UIList, ListScrolling, ::testing::ValuesIn(kScrolls),
                         [](const auto& info) { return std::string(info.param.name); });

// The jump to 560 passes seven rows while the pool holds only four. A list that moved a single
// line per frame would leave the view partly empty here.
TEST_F(ListFixture, JumpingFarRecyclesAllTheWayInOneFrame) {
    UIList* list = MakeList({});
    auto data = Names(20);
    list->SetData(data);
    ScrollTo(560);  // the last three rows
    ExpectViewCovered(560, *data);
    ScrollTo(0);
    ExpectViewCovered(0, *data);
    EXPECT_EQ(list->currentIndex(), 0);
}

// Five items are fewer than the eight the pool could hold, so each element has its own object and
// there is nothing to move.
TEST_F(ListFixture, ListFittingThePoolDoesNotRecycle) {
    UIList* list = MakeList({});
    auto data = Names(5);
    list->SetData(data);
    EXPECT_LE(list->MaxPrevPos(), 0);
    ScrollTo(300);  // past the end (an elastic pull)
    EXPECT_EQ(list->currentIndex(), 0);
    // Checked for offset 0 although the content sits at 300: the helper compares places within the
    // content, and these must not have changed.
    ExpectViewCovered(0, *data);
}

// A different list bound while scrolled: every item shows the new list's element for the
// place it holds; the view stays where it is.
TEST_F(ListFixture, BindingAnotherListWhileScrolledShowsTheNewListInPlace) {
    UIList* list = MakeList({});
    list->SetData(Names(20, "a"));
    // 330 is inside row 4, so rows 4 to 7 are in view and the new list must appear at indices 8 to
    // 15, not from 0.
    ScrollTo(330);
    ASSERT_GT(list->currentIndex(), 0);
    auto other = Names(20, "b");
    list->SetData(other);
    ExpectViewCovered(330, *other);
    ScrollTo(0);
    ExpectViewCovered(0, *other);
}

// Offset 480 is at row 6, but seven items fill only four rows, 320 units, so after the second
// binding the view lies wholly past the end. The pool has to shrink from 8 to 7 as well.
TEST_F(ListFixture, BindingAShorterListWhileScrolledLeavesNoStaleRows) {
    UIList* list = MakeList({});
    list->SetData(Names(20, "a"));
    ScrollTo(480);
    auto shorter = Names(7, "b");
    list->SetData(shorter);
    EXPECT_EQ(list->items().size(), 7u);
    for (Engine::RectTransform* rt : list->items())
        if (rt->gameObject()->activeSelf()) {
            // Only visible items are checked; the prefix tells the new list's elements from those
            // of the old one.
            EXPECT_EQ(Item(rt)->value[0], 'b');
        }
    ScrollTo(0);  // the scroll view springs back to the shorter content
    ExpectViewCovered(0, *shorter);
    // Counts active objects, as each bool adds 0 or 1. All seven must be visible again after any
    // hiding past the end.
    int shown = 0;
    for (Engine::RectTransform* rt : list->items()) shown += rt->gameObject()->activeSelf();
    EXPECT_EQ(shown, 7);
}

// The same list object changed in place: the next frame follows its count; elements that moved
// are shown anew and places past its end hide (before, shrinking kept rows of removed players).
TEST_F(ListFixture, SameListGrowingAndShrinkingIsFollowedOnTheNextFrame) {
    UIList* list = MakeList({});
    auto data = Names(5);
    list->SetData(data);
    TestItem* first = Item(list->items()[0]);
    // SetData() is not called again: the list shares this vector and has to notice the new count
    // by itself in the next frame.
    data->push_back("p5");
    scope.RunFrame();
    EXPECT_EQ(list->items().size(), 6u);
    EXPECT_EQ(Item(list->items()[5])->value, "p5");
    EXPECT_EQ(first->index, 0);  // existing items keep their place
    // 20 items, scrolled, then 12 removed from the front.
    data->clear();
    // Emptied and refilled between two frames, so the list sees one change from 6 to 20 elements
    // and never the empty state.
    for (int i = 0; i < 20; ++i) data->push_back("q" + std::to_string(i));
    scope.RunFrame();
    ScrollTo(400);
    ExpectViewCovered(400, *data);
    // Eight elements stay and each moves twelve places, so index 0 now means q12. They need four
    // rows, 320 units, which leaves the view at 400 past the end.
    data->erase(data->begin(), data->begin() + 12);
    scope.RunFrame();
    for (Engine::RectTransform* rt : list->items()) {
        if (!rt->gameObject()->activeSelf()) continue;
        TestItem* it = Item(rt);
        // An object that kept its index but was not bound again would still show the element from
        // before the erase.
        EXPECT_EQ(it->value, (*data)[static_cast<std::size_t>(it->index)]);
    }
    ScrollTo(0);
    ExpectViewCovered(0, *data);
    // Emptying the vector in place must drop the pool's objects from items(), not merely hide
    // them.
    data->clear();
    scope.RunFrame();
    EXPECT_TRUE(list->items().empty());
}

TEST_F(ListFixture, UnknownDataAndMissingItemResourceAreErrors) {
    UIList* list = MakeList({});
    // Created before the calls whose messages it is searched for.
    LogCapture log;
    list->SetData(std::any(42));
    EXPECT_TRUE(log.Contains("UIList::SetData() not a list"));
    // Changing the path works at this point because the list has made no items yet; the refused
    // data above created none.
    list->itemPath = "Test/Nothing";
    list->SetData(Names(2));
    EXPECT_TRUE(log.Contains("UIList::CreateItem() Res Not Found: Test/Nothing"));
    EXPECT_EQ(list->items().size(), 2u);  // bare cells keep the places
}

TEST_F(ListFixture, CreationHidesTheTemplateAndLimitsScrollingToTheListsDirection) {
    UIList* list = MakeList({.rows = 2, .columns = 3, .direction = Direction::Horizontal});
    // No data is bound: hiding the template and setting the scroll axes must happen in the list's
    // own start-up, within this frame.
    scope.RunFrame();
    auto* scroll = list->GetComponent<Engine::ScrollRect>();
    EXPECT_TRUE(scroll->horizontal);
    EXPECT_FALSE(scroll->vertical);
    EXPECT_FALSE(
        Engine::FindBound<Engine::RectTransform>(list->gameObject(), "m_itemTemplate")->gameObject()->activeSelf());
}

class TestCell : public UIComponent {
public:
    std::string text;
    // Takes only a std::string; any other type in `data` makes any_cast throw.
    void SetData(const std::any& data) override { text = std::any_cast<std::string>(data); }
};

TEST_F(ListFixture, ScrollViewContentStacksOneCellPerItemAndRemovesThemAll) {
    Engine::Resources::RegisterPrefab("ui/Test/Cell", [](Engine::GameObject* parent) {
        Engine::GameObject* go = Engine::GameObject::Create("made", parent);
        go->AddComponent<Engine::RectTransform>()->SetSizeDelta({300, 90});
        go->AddComponent<TestCell>();
        return go;
    });
    Engine::GameObject* host = Engine::GameObject::Create("Content", UIRoot::FindUIRoot());
    auto* rt = host->AddComponent<Engine::RectTransform>();
    // Stretched across the top edge with the pivot at the top centre, so the content's height
    // grows downwards and the cells keep their distance from the top.
    rt->SetAnchors({0, 1}, {1, 1});
    rt->SetPivot({0.5f, 1});
    auto* content = host->AddComponent<ScrollViewContent>();
    content->cellPath = "Test/Cell";
    // The explicit std::string matters: a plain const char* would be stored in the std::any as a
    // pointer, and TestCell::SetData() would throw on it.
    for (const char* q : {"eat 100", "kill 3", "play 5"}) ASSERT_NE(content->addItem(std::string(q)), nullptr);
    ASSERT_EQ(content->itemList.size(), 3u);
    EXPECT_EQ(content->itemList[2]->GetComponent<TestCell>()->text, "play 5");
    // Each earlier cell takes its height of 90 plus a gap of 8, so the third one starts at -196.
    EXPECT_FLOAT_EQ(content->itemList[2]->GetComponent<Engine::RectTransform>()->anchoredPosition().y, -2 * (90 + 8));
    // Gaps count only between cells: 270 + 16 = 286, with none after the last.
    EXPECT_FLOAT_EQ(rt->size().y, 3 * 90 + 2 * 8);
    content->removeItems();
    EXPECT_TRUE(content->itemList.empty());
    // itemList is empty at once, but the child count is checked only after a frame, which leaves
    // the engine time to remove the objects.
    scope.RunFrame();
    EXPECT_EQ(host->transform()->childCount(), 0u);
    // A cell added after the removal must start at the top again, not below the places of the
    // removed ones.
    content->addItem(std::string("again"));
    EXPECT_FLOAT_EQ(content->itemList[0]->GetComponent<Engine::RectTransform>()->anchoredPosition().y, 0);
}

}  // namespace
}  // namespace UiTest

namespace UiTest {
namespace {

TEST_F(ListFixture, LayoutTypesTakeTheirPropertiesAndRefuseAnUnknownDirection) {
    // Makes the type names "UIList" and "ScrollViewContent" known to the layout builder, so it has
    // to come before Build().
    Tarn::UI::Framework::RegisterUIComponents();
    LogCapture log;
    // The properties differ from the values used elsewhere, such as a spacing of 12 against the
    // gap of 8 above, so a match shows that they came from the text.
    Engine::GameObject* made = Engine::Layout::Build(
        R"({"name": "L", "components": [{"type": "UIList", "itemPath": "Test/Item", "rows": 4, "columns": 3, "direction": "horizontal", "buffer": 2}],
            "children": [{"name": "C", "components": [{"type": "ScrollViewContent", "cellPath": "Test/Cell", "spacing": 12}]},
                         {"name": "Bad", "components": [{"type": "UIList", "direction": "diagonal"}]}]})",
        UIRoot::FindUIRoot(), "test");
    ASSERT_NE(made, nullptr);
    auto* list = made->GetComponent<UIList>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->itemPath, "Test/Item");
    // "rows" goes to x and "columns" to y, the same order MakeList() uses.
    EXPECT_EQ(list->m_pageRect, (Engine::Vector2{4, 3}));
    EXPECT_EQ(list->m_direction, Direction::Horizontal);
    EXPECT_EQ(list->m_bufferSize, 2);
    auto* cells = made->transform()->Find("C")->gameObject()->GetComponent<ScrollViewContent>();
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(cells->cellPath, "Test/Cell");
    EXPECT_FLOAT_EQ(cells->spacing, 12);
    // A bad direction costs only that component: the object "Bad" is still built, without a
    // UIList, and its parent and sibling are complete.
    EXPECT_EQ(made->transform()->Find("Bad")->gameObject()->GetComponent<UIList>(), nullptr);
    EXPECT_TRUE(log.Contains("direction must be \"vertical\" or \"horizontal\", not \"diagonal\""));
}

}  // namespace
}  // namespace UiTest
