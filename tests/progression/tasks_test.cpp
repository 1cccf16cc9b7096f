// The task system: the daily draw and its replacement across days and years, every event of
// the event table for today's task and the achievements, collecting stages, and the loaders.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

#include "Engine/GameObject.h"
#include "Engine/HeadlessScope.h"
#include "Engine/Platform/Analytics.h"
#include "Engine/Resources.h"
#include "ProgressionTestSupport.h"
#include "progression/AppPrefs.h"
#include "progression/GameTaskSystem.h"
#include "progression/TaskConfig.h"

using namespace Vermio;
using Engine::LogLevel;

namespace {

// One stage per daily task; a second task of type 2 shows that the first of a type is drawn.
constexpr const char* kDaily = R"([
  {"taskType": 1, "taskID": 1, "completedConditions": [500], "reward": [100]},
  {"taskType": 2, "taskID": 2, "completedConditions": [3], "reward": [110]},
  {"taskType": 2, "taskID": 22, "completedConditions": [9], "reward": [999]},
  {"taskType": 3, "taskID": 3, "completedConditions": [1], "reward": [120]},
  {"taskType": 6, "taskID": 4, "completedConditions": [2], "reward": [130]},
  {"taskType": 7, "taskID": 5, "completedConditions": [2], "reward": [140]},
  {"taskType": 8, "taskID": 6, "completedConditions": [1], "reward": [150]},
  {"taskType": 11, "taskID": 7, "completedConditions": [2], "reward": [160]},
  {"taskType": 12, "taskID": 8, "completedConditions": [1], "reward": [170]},
  {"taskType": 15, "taskID": 9, "completedConditions": [2], "reward": [180]}
])";

// Every type with three stages 2, 4, 6 paying 10, 20, 30; ids 100 + type.
std::string Achievements() {
    // The text is built from kAllTaskTypes, so a type added there gets an achievement here without
    // further work.
    std::string text = "[";
    for (int type : kAllTaskTypes) {
        // The text is longer than the opening bracket once an entry is written, so the comma comes
        // before every entry but the first.
        if (text.size() > 1) text += ",";
        text += R"({"taskType": )" + std::to_string(type) + R"(, "taskID": )" + std::to_string(100 + type) +
                R"(, "completedConditions": [2, 4, 6], "reward": [10, 20, 30]})";
    }
    return text + "]";
}

// The types in the order the draw uses them: a drawn index of 1 means type 2, an index of 3 means
// type 6. If the order differed from the task system's, StartWithDaily would fail on the type.
constexpr int kPool[] = {1, 2, 3, 6, 7, 8, 11, 12, 15};
// Turns the type a test wants into the index the draw source must return; -1 for a type that is
// not drawn.
int PoolIndex(int type) {
    for (int i = 0; i < 9; ++i)
        if (kPool[i] == type) return i;
    return -1;
}

// Writes counted events into a list owned by the fixture, so it has to be removed from the
// platform before the fixture goes away.
struct FakeAnalytics : Engine::Platform::IAnalytics {
    std::vector<std::string>* events;
    explicit FakeAnalytics(std::vector<std::string>* e) : events(e) {}
    void PageBegin(std::string_view) override {}
    void PageEnd(std::string_view) override {}
    void CountEvent(std::string_view id) override { events->emplace_back(id); }
    void Flush() override {}
};

class TasksTest : public ProgressionTest::ProgressionFixture {
protected:
    // The scope comes first because the game object needs it. The task system is only added here;
    // it loads and draws in the first frame, which StartTasks runs, so a test can still change
    // configurations, stored values and the calendar before that.
    void SetUp() override {
        m_scope = std::make_unique<Engine::HeadlessScope>();
        ProgressionFixture::SetUp();
        Engine::Platform::SetAnalytics(std::make_unique<FakeAnalytics>(&events));
        // The mode is read at each call, so a test can change it after the start.
        GameTaskSystem::SetGameModeSource([this] { return mode; });
        m_host = Engine::GameObject::Create("tasks");
        tasks = m_host->AddComponent<GameTaskSystem>();
        tasks->dailyTaskcfg = kDaily;
        tasks->achievementTaskcfg = Achievements();
        // Replaces the random draw by drawIndex, checks the size of the pool and counts the draws.
        // The count shows a redraw even when it picks the same type again.
        tasks->SetDrawSource([this](int count) {
            EXPECT_EQ(count, 9);
            ++drawn;
            return drawIndex;
        });
    }
    void TearDown() override {
        // The source captured this fixture, so it must not stay registered after the test.
        GameTaskSystem::SetGameModeSource(nullptr);
        Engine::Platform::SetAnalytics(nullptr);
        ProgressionFixture::TearDown();
        m_scope.reset();
    }
    // Starts the task system (the first frame), or loads again as a later start would.
    void StartTasks() {
        // A restart is a second TaskInit on the same component, since a second task system cannot
        // be made.
        if (!m_started) {
            m_scope->RunFrame();
            m_started = true;
        } else {
            tasks->TaskInit();
        }
    }
    // The type is drawn only if no daily task is stored, so tests that call this in a loop delete
    // the preferences first. The assertions end only this helper, not the calling test.
    void StartWithDaily(int type) {
        drawIndex = PoolIndex(type);
        StartTasks();
        ASSERT_TRUE(tasks->tadayTask);
        ASSERT_EQ(tasks->tadayTask->taskType, type);
    }
    // Gives -1 for a type without an achievement, which keeps it apart from one with no progress.
    int Achievement(int type) {
        const TaskData* t = tasks->getAchievementTaskDataByType(type);
        return t ? t->process : -1;
    }
    // Comparing this map checks both sides at once: the expected achievements have their values
    // and all the others are still at 0.
    std::map<int, int> ChangedAchievements() {
        std::map<int, int> changed;
        for (const TaskData& t : tasks->GetAchievementTasks())
            if (t.process != 0) changed[t.taskType] = t.process;
        return changed;
    }
    // Completes today's task directly, without events, and collects it. The calendar is set first
    // because collecting stores the current date, and that date later decides whether the task is
    // replaced.
    void Collect(const CalendarTime& day) {
        calendar.now = day;
        TaskData* today = tasks->GetTadayTask();
        today->process = today->CurTarget();
        today->status = TaskData::STATUS_REACHED;
        tasks->GetDailyTaskReward(*today);
        ASSERT_EQ(today->status, TaskData::STATUS_COLLECTED);
    }

    std::unique_ptr<Engine::HeadlessScope> m_scope;
    Engine::GameObject* m_host = nullptr;
    GameTaskSystem* tasks = nullptr;
    bool m_started = false;
    // Read at the moment of a draw, so it has to be set before the start that should use it.
    int drawIndex = 0;
    int drawn = 0;
    int mode = GameTaskSystem::MODE_ENDLESS;
    std::vector<std::string> events;
};

// --- the daily draw

TEST_F(TasksTest, TheFirstStartDrawsATaskAndStoresIt) {
    drawIndex = PoolIndex(2);
    StartTasks();
    EXPECT_EQ(drawn, 1);
    EXPECT_TRUE(tasks->_needUpdateDailyTask);
    ASSERT_TRUE(tasks->tadayTask);
    EXPECT_EQ(tasks->tadayTask->taskID, 2);  // the first daily task of type 2, not id 22
    EXPECT_EQ(AppPrefs::GetInt("TaskData_TaskType"), 2);
    EXPECT_EQ(AppPrefs::GetInt("TaskData_TaskId"), 2);
    // Keys of a single task end in its type and its id, here type 2 and id 2.
    EXPECT_TRUE(AppPrefs::HasKey("TaskData_Status_2_2"));

    // A different index now, so that an unwanted redraw would also show as type 8.
    drawIndex = PoolIndex(8);
    calendar.Set(2024, 9, 1);  // a later day, but nothing was collected: the task stays
    StartTasks();
    EXPECT_EQ(drawn, 1);
    EXPECT_FALSE(tasks->_needUpdateDailyTask);
    EXPECT_EQ(tasks->tadayTask->taskType, 2);
}

TEST_F(TasksTest, ACollectedTaskStaysCollectedTodayAndIsReplacedOnTheFirstStartOfALaterDay) {
    struct Case {
        CalendarTime collected, next;
        bool replaced;
    };
    // A task is replaced only when year and day of the year together are later. The day alone
    // would fail at New Year, where 366 is followed by 1, and the year is needed again for 31
    // December 2023 and 2024. With the clock set back the date is earlier, so the collected task
    // stays and cannot be earned again.
    const Case cases[] = {
        {{2024, 12, 31, 23, 0, 0}, {2025, 1, 1, 0, 0, 1}, true},  // a new year
        {{2024, 2, 28, 10, 0, 0}, {2024, 2, 29, 9, 0, 0}, true},  // leap day
        {{2024, 2, 29, 10, 0, 0}, {2024, 3, 1, 9, 0, 0}, true},
        {{2023, 2, 28, 10, 0, 0}, {2023, 3, 1, 9, 0, 0}, true},
        {{2023, 12, 31, 10, 0, 0}, {2024, 12, 31, 9, 0, 0}, true},   // the same day a year later
        {{2024, 6, 15, 0, 0, 5}, {2024, 6, 15, 23, 59, 59}, false},  // later the same day
        {{2024, 12, 31, 23, 0, 0}, {2024, 12, 31, 23, 59, 0}, false},
        {{2024, 6, 15, 12, 0, 0}, {2024, 6, 14, 12, 0, 0}, false},  // the clock was set back
        {{2025, 1, 1, 12, 0, 0}, {2024, 12, 31, 12, 0, 0}, false},
    };
    for (const Case& c : cases) {
        // Without a stored task the next start has to draw, so each case begins with a fresh type
        // 7.
        Engine::PlayerPrefs::DeleteAll();
        calendar.now = c.collected;
        drawIndex = PoolIndex(7);
        StartTasks();
        Collect(c.collected);
        // The date stored is that of the collection, as a year and a day of the year.
        EXPECT_EQ(AppPrefs::GetInt(PrefsManager::LastLoginYear), c.collected.year);
        EXPECT_EQ(AppPrefs::GetInt(PrefsManager::LastLoginDate), c.collected.DayOfYear());

        // Starts on the same day keep the collected task.
        drawIndex = PoolIndex(12);
        StartTasks();
        EXPECT_EQ(tasks->tadayTask->taskType, 7);
        EXPECT_EQ(tasks->tadayTask->status, TaskData::STATUS_COLLECTED);

        calendar.now = c.next;
        // Type 7 was collected in this case, so only the date decides what this start does.
        StartTasks();
        EXPECT_EQ(tasks->_needUpdateDailyTask, c.replaced)
            << c.collected.year << "-" << c.collected.month << "-" << c.collected.day << " -> " << c.next.year << "-"
            << c.next.month << "-" << c.next.day;
        EXPECT_EQ(tasks->tadayTask->taskType, c.replaced ? 12 : 7);
        EXPECT_EQ(tasks->tadayTask->status, c.replaced ? TaskData::STATUS_IN_PROGRESS : TaskData::STATUS_COLLECTED);
        EXPECT_EQ(AppPrefs::GetInt("TaskData_TaskType"), tasks->tadayTask->taskType);
    }
}

// A collected task is replaced once, on the first start of a later day; the new task and its
// progress then survive every restart, on that day and on later days, until it is collected.
TEST_F(TasksTest, TheDailyTaskAcrossRestartsAndDays) {
    drawIndex = PoolIndex(7);
    StartTasks();
    Collect({2024, 6, 15, 12, 0, 0});

    struct Step {
        CalendarTime start;
        int progress;  // kills made after this start (type 2 counts each one)
        bool drawn;    // this start drew a task
        int type;      // today's task after the start
        int process;   // its progress after the start, before this step's events
    };
    // Traced: the first start draws type 2 at 0 and one kill makes it 1; the restart finds 1 and
    // another kill makes it 2. The target is 3, so the task is never reached and stays at 2 into
    // the next year.
    const Step steps[] = {
        {{2024, 6, 16, 8, 0, 0}, 1, true, 2, 0},   // first start of a later day: a new task
        {{2024, 6, 16, 9, 0, 0}, 1, false, 2, 1},  // restart the same day: progress kept
        {{2024, 6, 16, 23, 0, 0}, 0, false, 2, 2},
        {{2024, 6, 18, 8, 0, 0}, 0, false, 2, 2},  // never collected: kept on later days
        {{2025, 1, 2, 8, 0, 0}, 0, false, 2, 2},
    };
    for (const Step& s : steps) {
        calendar.now = s.start;
        drawIndex = PoolIndex(2);
        // Draws are compared as a difference because the counter already holds the draw made
        // before the first step.
        const int before = drawn;
        StartTasks();
        EXPECT_EQ(drawn - before, s.drawn ? 1 : 0) << s.start.month << "-" << s.start.day << " " << s.start.hour;
        EXPECT_EQ(tasks->_needUpdateDailyTask, s.drawn);
        ASSERT_TRUE(tasks->tadayTask);
        EXPECT_EQ(tasks->tadayTask->taskType, s.type);
        EXPECT_EQ(tasks->tadayTask->process, s.process);
        // The counters 1 and 1 with no first kill advance the type 2 task and no other daily type.
        for (int i = 0; i < s.progress; ++i) tasks->UpdateTaskKillSnakeInfo(GameTaskSystem::KillInfo{1, 1}, false);
        drawIndex = PoolIndex(12);  // a redraw would show as type 12
    }
}

TEST_F(TasksTest, RenewingDrawsOnlyWhenTheTaskWasCollectedOnAnEarlierDay) {
    drawIndex = PoolIndex(7);
    StartTasks();
    // The task is still in progress, so renewing does nothing whatever the date.
    EXPECT_FALSE(tasks->RenewDailyTask());  // not collected
    Collect({2024, 6, 15, 23, 59, 0});
    drawIndex = PoolIndex(3);
    EXPECT_FALSE(tasks->RenewDailyTask());  // collected today
    // One minute after the collection, but a new day: the calendar date counts and not the time
    // passed.
    calendar.Set(2024, 6, 16, 0, 0, 0);
    notifications.clear();
    EXPECT_TRUE(tasks->RenewDailyTask());
    EXPECT_EQ(tasks->tadayTask->taskType, 3);
    EXPECT_EQ(tasks->tadayTask->status, TaskData::STATUS_IN_PROGRESS);
    EXPECT_EQ(AppPrefs::GetInt("TaskData_TaskType"), 3);
    EXPECT_EQ(Count("updateRedPoint"), 1);
    // The new task has not been collected, which is what stops a second draw on the same day.
    EXPECT_FALSE(tasks->RenewDailyTask());  // once
}

TEST_F(TasksTest, ADrawnTaskStartsAfreshWhateverAnEarlierDayLeftForIt) {
    // Leftovers of type 8, id 6 from an earlier draw. No current task is stored, so the start
    // still draws, and it must reset these values; otherwise the new task would begin as
    // collected.
    AppPrefs::SetInt("TaskData_Process_8_6", 1);
    AppPrefs::SetInt("TaskData_CurCompletedIndex_8_6", 1);
    AppPrefs::SetInt("TaskData_Status_8_6", TaskData::STATUS_COLLECTED);
    StartWithDaily(8);
    EXPECT_EQ(tasks->tadayTask->process, 0);
    EXPECT_EQ(tasks->tadayTask->curCompletedIndex, 0);
    EXPECT_EQ(tasks->tadayTask->status, TaskData::STATUS_IN_PROGRESS);
    // The reset is written to storage too, so a restart does not bring the old status back.
    EXPECT_EQ(AppPrefs::GetInt("TaskData_Status_8_6"), TaskData::STATUS_IN_PROGRESS);
}

TEST_F(TasksTest, AStoredTaskThatIsNoLongerConfiguredIsReplaced) {
    // No task in kDaily has type 5 or id 77, so the stored choice matches nothing and a draw has
    // to follow.
    AppPrefs::SetInt("TaskData_TaskType", 5);
    AppPrefs::SetInt("TaskData_TaskId", 77);
    ProgressionTest::LogCapture log;
    StartWithDaily(11);
    EXPECT_TRUE(log.Contains("not configured", LogLevel::Warning));
    EXPECT_EQ(AppPrefs::GetInt("TaskData_TaskType"), 11);
}

TEST_F(TasksTest, ADrawnTypeWithoutADailyTaskTakesTheFirstOne) {
    tasks->dailyTaskcfg = R"([{"taskType": 6, "taskID": 4, "completedConditions": [2], "reward": [130]},
                              {"taskType": 1, "taskID": 1, "completedConditions": [500], "reward": [100]}])";
    drawIndex = PoolIndex(15);
    // StartTasks is used because StartWithDaily would insist on type 15.
    StartTasks();
    ASSERT_TRUE(tasks->tadayTask);
    // First means first in the configuration, type 6, and not the lowest type.
    EXPECT_EQ(tasks->tadayTask->taskType, 6);
}

TEST_F(TasksTest, WithoutADailyConfigurationThereIsNoDailyTaskAndEventsStillReachAchievements) {
    tasks->dailyTaskcfg = "[]";
    StartTasks();
    // There is no task to return, so callers have to be ready for a null pointer.
    EXPECT_EQ(tasks->GetTadayTask(), nullptr);
    // The event must pass over the absent daily task and still count for the achievement.
    tasks->UpdateTaskViewADTimes();
    EXPECT_EQ(Achievement(15), 1);
    EXPECT_FALSE(tasks->HasCompletedTask());
}

// --- events

TEST_F(TasksTest, EveryEventAdvancesTheMatchingDailyTask) {
    struct Case {
        int dailyType;
        std::function<void(GameTaskSystem&)> event;
        int expected;
    };
    using K = GameTaskSystem::KillInfo;
    // The two numbers of a kill are its place in the current streak and its place in the current
    // life. Most cases pair an event that counts with a neighbour that does not, which shows that
    // types 7, 8, 11 and 12 want exactly their number and not at least that number.
    const Case cases[] = {
        {1, [](GameTaskSystem& t) { t.UpdateTaskSnakeLength(420, 3); }, 420},
        {1,
         [](GameTaskSystem& t) {
             t.UpdateTaskSnakeLength(420, 3);
             // Type 1 keeps the best length, so the shorter snake neither replaces 420 nor adds to
             // it.
             t.UpdateTaskSnakeLength(300, 0);
         },
         420},
        {2,
         [](GameTaskSystem& t) {
             t.UpdateTaskKillSnakeInfo(K{1, 1}, false);
             t.UpdateTaskKillSnakeInfo(K{2, 2}, false);
         },
         2},
        {6,
         [](GameTaskSystem& t) {
             // Only the flag for the first kill counts for type 6; the counters of the kill play
             // no part.
             t.UpdateTaskKillSnakeInfo(K{1, 1}, true);
             t.UpdateTaskKillSnakeInfo(K{2, 2}, false);
         },
         1},
        {7,
         [](GameTaskSystem& t) {
             // Type 7 wants a streak of exactly 2, so the kill that makes it 3 adds nothing.
             t.UpdateTaskKillSnakeInfo(K{2, 2}, false);
             t.UpdateTaskKillSnakeInfo(K{3, 3}, false);
         },
         1},
        {8,
         [](GameTaskSystem& t) {
             t.UpdateTaskKillSnakeInfo(K{3, 3}, false);
             t.UpdateTaskKillSnakeInfo(K{4, 4}, false);
         },
         1},
        {11,
         [](GameTaskSystem& t) {
             // Type 11 looks at the third kill of a life even when the streak is 1; the fourth
             // belongs to type 12.
             t.UpdateTaskKillSnakeInfo(K{1, 3}, false);
             t.UpdateTaskKillSnakeInfo(K{1, 4}, false);
         },
         1},
        {12,
         [](GameTaskSystem& t) {
             t.UpdateTaskKillSnakeInfo(K{1, 4}, false);
             t.UpdateTaskKillSnakeInfo(K{1, 5}, false);
         },
         1},
        {15,
         [](GameTaskSystem& t) {
             // For the daily task videos and shares count together, while the achievements keep
             // them apart as types 15 and 18.
             t.UpdateTaskViewADTimes();
             t.UpdateTaskShareTimes();
         },
         2},
        {3, [](GameTaskSystem& t) { t.UpdateTaskUnlockSkin(); }, 1},
        // Events of other kinds leave today's task alone.
        {2,
         [](GameTaskSystem& t) {
             t.UpdateTaskViewADTimes();
             t.UpdateCostGold(100);
             t.UpdateRebornTimes();
         },
         0},
        {1,
         [](GameTaskSystem& t) {
             t.UpdateTaskKillSnakeInfo(K{2, 3}, true);
         },
         0},
        {7,
         [](GameTaskSystem& t) {
             // A streak of 6 has passed through 2 but does not count for it again.
             t.UpdateTaskKillSnakeInfo(K{6, 6}, false);
         },
         0},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Removes the task and the progress of the case before, which forces the draw that
        // StartWithDaily relies on.
        Engine::PlayerPrefs::DeleteAll();
        StartWithDaily(cases[i].dailyType);
        cases[i].event(*tasks);
        EXPECT_EQ(tasks->tadayTask->process, cases[i].expected) << "case " << i;
        const std::string suffix = tasks->tadayTask->KeySuffix();
        // Progress is stored with the event itself, so nothing is lost if the game ends right
        // after it.
        EXPECT_EQ(AppPrefs::GetInt("TaskData_Process_" + suffix), cases[i].expected) << "case " << i;
    }
}

TEST_F(TasksTest, EveryEventAdvancesTheMatchingAchievements) {
    struct Case {
        const char* what;
        int mode;
        std::function<void(GameTaskSystem&)> event;
        std::map<int, int> expected;
    };
    using K = GameTaskSystem::KillInfo;
    // PVP stands for a mode that is neither endless nor time-limited; the types bound to one of
    // those two modes must not move in it.
    const int E = GameTaskSystem::MODE_ENDLESS, L = GameTaskSystem::MODE_TIMELIMIT, PVP = 2;
    // Each map lists every achievement the event may change. Streaks of 2 to 5 go to types 7 to 10
    // and kills 3 to 6 of a life to types 11 to 14. A kill also counts for type 24 in endless mode
    // or type 25 in time-limited mode.
    const Case cases[] = {
        {"endless lengths",
         E,
         [](GameTaskSystem& t) {
             // Two snakes show best values beside sums: types 1 and 20 keep the longer length 5
             // and type 2 the higher kill count 3, while type 22 adds up 5 + 4 = 9.
             t.UpdateTaskSnakeLength(5, 3);
             t.UpdateTaskSnakeLength(4, 1);
         },
         {{1, 5}, {2, 3}, {20, 5}, {22, 9}}},
        {"time-limited length",
         L,
         [](GameTaskSystem& t) { t.UpdateTaskSnakeLength(3, 0); },
         {{1, 3}, {21, 3}, {23, 3}}},
        {"multiplayer length", PVP, [](GameTaskSystem& t) { t.UpdateTaskSnakeLength(3, 2); }, {{1, 3}, {2, 2}}},
        {"first kill",
         E,
         [](GameTaskSystem& t) {
             t.UpdateTaskKillSnakeInfo(K{1, 1}, true);
         },
         {{24, 1}, {6, 1}}},
        {"streak of 2, third of the life",
         L,
         [](GameTaskSystem& t) {
             // One kill can advance several achievements: the mode total, the streak of 2 and the
             // third kill of the life.
             t.UpdateTaskKillSnakeInfo(K{2, 3}, false);
         },
         {{25, 1}, {7, 1}, {11, 1}}},
        {"streak of 3, fourth of the life",
         E,
         [](GameTaskSystem& t) {
             t.UpdateTaskKillSnakeInfo(K{3, 4}, false);
         },
         {{24, 1}, {8, 1}, {12, 1}}},
        {"streak of 4, fifth of the life",
         E,
         [](GameTaskSystem& t) {
             t.UpdateTaskKillSnakeInfo(K{4, 5}, false);
         },
         {{24, 1}, {9, 1}, {13, 1}}},
        {"streak of 5, sixth of the life",
         E,
         [](GameTaskSystem& t) {
             t.UpdateTaskKillSnakeInfo(K{5, 6}, false);
         },
         {{24, 1}, {10, 1}, {14, 1}}},
        {"streak of 6, seventh of the life",
         E,
         [](GameTaskSystem& t) {
             // Beyond the longest streak and the highest life count only the endless total still
             // grows.
             t.UpdateTaskKillSnakeInfo(K{6, 7}, false);
         },
         {{24, 1}}},
        {"multiplayer kill",
         PVP,
         [](GameTaskSystem& t) {
             // First kill, streak and life count in any mode; only the totals of types 24 and 25
             // are missing here.
             t.UpdateTaskKillSnakeInfo(K{2, 3}, true);
         },
         {{6, 1}, {7, 1}, {11, 1}}},
        {"video", E, [](GameTaskSystem& t) { t.UpdateTaskViewADTimes(); }, {{15, 1}}},
        {"share", E, [](GameTaskSystem& t) { t.UpdateTaskShareTimes(); }, {{18, 1}}},
        {"skin", E, [](GameTaskSystem& t) { t.UpdateTaskUnlockSkin(); }, {{3, 1}}},
        {"upgrade", E, [](GameTaskSystem& t) { t.UpdateLevelUpTimes(); }, {{16, 1}}},
        {"endless reborn", E, [](GameTaskSystem& t) { t.UpdateRebornTimes(); }, {{17, 1}, {26, 1}}},
        {"time-limited reborn", L, [](GameTaskSystem& t) { t.UpdateRebornTimes(); }, {{17, 1}, {27, 1}}},
        {"no game reborn", GameTaskSystem::NO_GAME, [](GameTaskSystem& t) { t.UpdateRebornTimes(); }, {{17, 1}}},
        {"coins spent",
         E,
         [](GameTaskSystem& t) {
             // Type 19 adds up the amounts, so two payments give 1500 + 500 = 2000.
             t.UpdateCostGold(1500);
             t.UpdateCostGold(500);
         },
         {{19, 2000}}},
    };
    for (const Case& c : cases) {
        Engine::PlayerPrefs::DeleteAll();
        // Set before the event, because the mode decides which of the mode-bound types count it.
        mode = c.mode;
        StartWithDaily(3);
        c.event(*tasks);
        EXPECT_EQ(ChangedAchievements(), c.expected) << c.what;
        // The same values must be in storage, under keys made of the type and the id 100 + type.
        for (const auto& [type, process] : c.expected)
            EXPECT_EQ(AppPrefs::GetInt("TaskData_Process_" + std::to_string(type) + "_" + std::to_string(100 + type)),
                      process)
                << c.what << " type " << type;
    }
}

TEST_F(TasksTest, PlayerRecordsAreReadForTheirCounters) {
    // A local type that shares only field names with the game's own records, so the two calls
    // below have to accept any record with these fields.
    struct Player {
        int killNum = 7;
        int killSerial = 2;
        int killNumThisLife = 4;
    } player;
    StartWithDaily(7);
    tasks->UpdateTaskKillSnakeInfo(player, false);
    tasks->UpdateTaskSnakeLength(5, player);
    // killSerial 2 counts for type 7, killNumThisLife 4 for type 12, and killNum 7 is taken as the
    // kill count that goes with the length.
    EXPECT_EQ(tasks->tadayTask->process, 1);
    EXPECT_EQ(Achievement(7), 1);
    EXPECT_EQ(Achievement(12), 1);
    EXPECT_EQ(Achievement(2), 7);
}

TEST_F(TasksTest, SpendingCoinsTellsTheScreensAndProgressTellsTheRedPoint) {
    StartWithDaily(1);
    notifications.clear();
    tasks->UpdateCostGold(300);
    EXPECT_EQ(Count("updateAllCoins"), 1);
    EXPECT_EQ(Count("updateRedPoint"), 1);  // achievement 19 changed
    tasks->UpdateTaskSnakeLength(100, 0);   // daily 1 and achievements 1, 2 (raised to 0), 20, 22
    // The list was not cleared after the payment: 1 from there plus one for each of the five
    // tasks. Achievement 2 sends its notice although its value stays 0.
    EXPECT_EQ(Count("updateRedPoint"), 6);
}

// --- stages and rewards

TEST_F(TasksTest, AnAchievementPaysEachStageOnceAndFinishesAfterTheLast) {
    StartWithDaily(1);
    UserManager::Instance().MainUserData()->coinNum = 1000;
    // The reference is good until the tasks are loaded again, so the state after the restart below
    // is looked up anew.
    TaskData& kills = *tasks->getAchievementTaskDataByType(24);
    const auto kill = [&] { tasks->UpdateTaskKillSnakeInfo(GameTaskSystem::KillInfo{1, 1}, false); };

    kill();
    EXPECT_EQ(kills.status, TaskData::STATUS_IN_PROGRESS);
    EXPECT_FALSE(tasks->HasCompletedTask());
    // Collecting checks the status itself and pays nothing while the stage is in progress.
    tasks->GetTaskReward(kills, false);  // nothing to collect yet
    EXPECT_EQ(UserManager::Instance().MainUserData()->coinNum, 1000);
    kill();
    EXPECT_EQ(kills.status, TaskData::STATUS_REACHED);
    EXPECT_TRUE(tasks->HasCompletedTask());
    EXPECT_EQ(kills.GetRewardGold(), 10);

    notifications.clear();
    tasks->GetTaskReward(kills, false);
    EXPECT_EQ(UserManager::Instance().MainUserData()->coinNum, 1010);
    EXPECT_EQ(PrefsManager::getCoins(), 1010);
    EXPECT_EQ(kills.curCompletedIndex, 1);
    // Progress carries over to the next stage: the 2 kills stay and the target is now 4.
    EXPECT_EQ(kills.status, TaskData::STATUS_IN_PROGRESS);  // 2 of 4
    // The order is part of the check: the red point is told before the coins.
    EXPECT_EQ(notifications, (std::vector<std::string>{"updateRedPoint", "UpdateCoins"}));
    EXPECT_EQ(events, std::vector<std::string>{"CompletedATask"});

    // 2 + 5 = 7 passes the targets 4 and 6, yet each stage still has to be collected by its own
    // call.
    for (int i = 0; i < 5; ++i) kill();  // 7: past the second and the third target
    EXPECT_EQ(kills.status, TaskData::STATUS_REACHED);
    tasks->GetTaskReward(kills, false);
    // The new stage is compared with the progress at once; otherwise it would wait for another
    // kill although 6 is already passed.
    EXPECT_EQ(kills.status, TaskData::STATUS_REACHED);  // 7 >= 6 already
    EXPECT_EQ(kills.GetRewardGold(), 30);
    tasks->GetTaskReward(kills, false);
    EXPECT_EQ(kills.status, TaskData::STATUS_COLLECTED);
    EXPECT_TRUE(kills.IsCompleted());
    // 1000 + 10 + 20 + 30, each stage paid once.
    EXPECT_EQ(UserManager::Instance().MainUserData()->coinNum, 1060);

    kill();
    EXPECT_EQ(kills.process, 7);  // finished: progress no longer changes
    // The stage index is now 3, past the last stage, and target and reward are taken from the last
    // one.
    EXPECT_EQ(kills.CurTarget(), 6);
    EXPECT_EQ(kills.GetRewardGold(), 30);
    tasks->GetTaskReward(kills, false);
    EXPECT_EQ(UserManager::Instance().MainUserData()->coinNum, 1060);

    StartTasks();  // a later start sees the same state
    const TaskData& again = *tasks->getAchievementTaskDataByType(24);
    EXPECT_EQ(again.status, TaskData::STATUS_COLLECTED);
    // An index equal to the number of stages is stored and has to load without being cut back.
    EXPECT_EQ(again.curCompletedIndex, 3);
    EXPECT_EQ(again.process, 7);
}

TEST_F(TasksTest, TheDailyRewardIsPaidOnceForTodaysTaskOnly) {
    StartWithDaily(15);
    UserManager::Instance().MainUserData()->coinNum = 0;
    // One video and one share together reach the target of 2 for type 15.
    tasks->UpdateTaskViewADTimes();
    tasks->UpdateTaskShareTimes();
    TaskData& today = *tasks->GetTadayTask();
    EXPECT_EQ(today.status, TaskData::STATUS_REACHED);
    EXPECT_TRUE(tasks->HasCompletedTask());

    // A copy marked as reached: the status would allow a reward, so the refusal comes only from it
    // not being today's task.
    TaskData other = tasks->dailyTasks[0];  // type 1: not today's
    other.status = TaskData::STATUS_REACHED;
    tasks->GetDailyTaskReward(other);
    EXPECT_EQ(UserManager::Instance().MainUserData()->coinNum, 0);

    // The day changes between reaching and collecting, so the stored date shows which of the two
    // it records.
    calendar.Set(2024, 3, 1, 8, 0, 0);
    tasks->GetDailyTaskReward(today);
    EXPECT_EQ(UserManager::Instance().MainUserData()->coinNum, 180);
    EXPECT_EQ(today.status, TaskData::STATUS_COLLECTED);
    EXPECT_EQ(AppPrefs::GetInt("TaskData_Status_15_9"), TaskData::STATUS_COLLECTED);
    EXPECT_EQ(AppPrefs::GetInt(PrefsManager::LastLoginYear), 2024);
    // 1 March of a leap year: 31 + 29 + 1 = 61.
    EXPECT_EQ(AppPrefs::GetInt(PrefsManager::LastLoginDate), 61);
    EXPECT_EQ(events, std::vector<std::string>{"CompletedDTask"});
    EXPECT_FALSE(tasks->HasCompletedTask());

    // Neither a second collection nor another event changes a collected task; the coins stay at
    // 180 and the progress at 2.
    tasks->GetDailyTaskReward(today);
    tasks->UpdateTaskViewADTimes();
    EXPECT_EQ(UserManager::Instance().MainUserData()->coinNum, 180);
    EXPECT_EQ(today.process, 2);
}

TEST_F(TasksTest, StoredAchievementStatusIsRepairedAtLoad) {
    tasks->achievementTaskcfg = R"([
      {"taskType": 24, "taskID": 124, "completedConditions": [2, 4], "reward": [10, 20]},
      {"taskType": 25, "taskID": 125, "completedConditions": [2, 4], "reward": [10, 20]},
      {"taskType": 26, "taskID": 5, "completedConditions": [2, 4], "reward": [10, 20]},
      {"taskType": 27, "taskID": 127, "completedConditions": [2, 4], "reward": [10, 20]}])";
    // All these values are stored before the start, because the repair happens while loading. A
    // stored status of 1 is reached and 2 is collected; a missing one counts as in progress.
    AppPrefs::SetInt("TaskData_Process_24_124", 3);  // reached but stored in progress
    AppPrefs::SetInt("TaskData_Process_25_125", 1);  // stored reached but below the target
    AppPrefs::SetInt("TaskData_Status_25_125", 1);
    AppPrefs::SetInt("TaskData_Process_26_5", 1);  // the same with an id below 20: kept
    AppPrefs::SetInt("TaskData_Status_26_5", 1);
    // The index 2 equals the number of stages, so this one is finished and its 9 kills must not
    // turn it back into reached.
    AppPrefs::SetInt("TaskData_Process_27_127", 9);  // every stage collected
    AppPrefs::SetInt("TaskData_CurCompletedIndex_27_127", 2);
    AppPrefs::SetInt("TaskData_Status_27_127", 2);
    StartWithDaily(1);
    // 3 is at or above the first target of 2, so the status is raised.
    EXPECT_EQ(tasks->getAchievementTaskDataByType(24)->status, TaskData::STATUS_REACHED);
    // 1 is below 2, so the status goes back; otherwise the reward could be collected too early.
    EXPECT_EQ(tasks->getAchievementTaskDataByType(25)->status, TaskData::STATUS_IN_PROGRESS);
    EXPECT_EQ(tasks->getAchievementTaskDataByType(26)->status, TaskData::STATUS_REACHED);
    EXPECT_EQ(tasks->getAchievementTaskDataByType(27)->status, TaskData::STATUS_COLLECTED);
    EXPECT_EQ(tasks->getAchievementTaskDataByType(9), nullptr);
    tasks->UpdateRebornTimes();  // no achievement of type 17: nothing happens
}

TEST_F(TasksTest, DescriptionsComeFromTheLanguageTable) {
    // Set before the start, so that the texts are in English whatever language was active before.
    Engine::Paths::SetLanguage("en");
    StartWithDaily(1);
    TaskData& kills = *tasks->getAchievementTaskDataByType(24);
    // The field is changed directly, so only the text follows it; the status is not updated.
    kills.process = 1;
    EXPECT_EQ(kills.GetTaskDesc(), "Kill 2 snakes in Endless mode (1/2)");
    kills.process = 50;
    EXPECT_EQ(kills.GetTaskDesc(), "Kill 2 snakes in Endless mode (2/2)");  // capped at the target
    EXPECT_EQ(kills.toString(), "[taskType : 24,taskId : 124]");
    TaskData unknown;
    unknown.taskType = 99;
    unknown.completedConditions = {5};
    // A type without a text in the table still shows its counter.
    EXPECT_EQ(unknown.GetTaskDesc(), "(0/5)");
    // The language is set by a static call and would carry over into other tests.
    Engine::Paths::SetLanguage({});
}

TEST_F(TasksTest, ThereIsOnlyOneTaskSystem) {
    auto* other = Engine::GameObject::Create("second");
    // A try block instead of EXPECT_THROW, because the message is checked too and has to match
    // exactly.
    try {
        other->AddComponent<GameTaskSystem>();
        FAIL() << "a second task system was made";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "任务系统只可实例化一次，要使用请使用GameTaskSystem.instance");
    }
    // The failed attempt must not have replaced or cleared the pointer to the first one.
    EXPECT_EQ(GameTaskSystem::instance, tasks);
}

TEST_F(TasksTest, TheShippedConfigurationsLoadFromTheAssets) {
    // An empty text makes the task system read its configuration from the assets, while "[]"
    // counts as a configuration without tasks.
    tasks->dailyTaskcfg.clear();
    tasks->achievementTaskcfg.clear();
    StartTasks();
    ASSERT_EQ(tasks->dailyTasks.size(), 9u);
    std::set<int> dailyTypes;
    for (const TaskData& t : tasks->dailyTasks) dailyTypes.insert(t.taskType);
    // The number of tasks and the set of types are checked apart, since the set alone would hide a
    // repeated type.
    EXPECT_EQ(dailyTypes, std::set<int>(std::begin(kDailyTaskTypes), std::end(kDailyTaskTypes)));
    std::set<int> types;
    for (const TaskData& t : tasks->achievementTasks) {
        types.insert(t.taskType);
        EXPECT_GE(t.completedConditions.size(), 3u) << t.toString();
        EXPECT_LE(t.completedConditions.size(), 5u) << t.toString();
        EXPECT_GE(t.taskID, 20) << "ids from 20 get their status repaired at load";
        for (std::size_t i = 0; i < t.completedConditions.size(); ++i) {
            // Indexing the rewards by stage relies on the loader, which refuses entries whose two
            // lists differ in length.
            EXPECT_GT(t.taskRewards[i], 0) << t.toString();
            if (i > 0) {
                // Targets have to rise strictly; an equal or lower one would be reached as soon as
                // the stage before it was collected.
                EXPECT_GT(t.completedConditions[i], t.completedConditions[i - 1]) << t.toString();
            }
        }
    }
    EXPECT_EQ(types, std::set<int>(std::begin(kAllTaskTypes), std::end(kAllTaskTypes)));
}

// --- the configuration loader

TEST(TaskConfigTest, UsableEntriesLoadAndTheOthersAreSkippedWithAReason) {
    ProgressionTest::LogCapture log;
    // Three of the fourteen entries are usable. Numbers may be given as text, even with a plus
    // sign, and the limits of int are accepted. A fraction, a value one above the largest int,
    // empty or uneven lists, a repeated pair of type and id, a missing field, a wrong kind of
    // value and anything that is not an object are skipped, while the entries after them still
    // load.
    const auto tasks = TaskConfig::Parse(R"([
      {"taskType": 1, "taskID": 1, "completedConditions": [5, 10], "reward": [1, 2]},
      {"taskType": "2", "taskID": "+3", "completedConditions": ["7"], "reward": [9]},
      {"taskType": 3, "taskID": 1, "completedConditions": [1.5], "reward": [1]},
      {"taskType": 3, "taskID": 2, "completedConditions": [2147483648], "reward": [1]},
      {"taskType": 3, "taskID": 3, "completedConditions": [-2147483648], "reward": [2147483647]},
      {"taskType": 3, "taskID": 4, "completedConditions": [], "reward": []},
      {"taskType": 3, "taskID": 5, "completedConditions": [1, 2], "reward": [1]},
      {"taskType": 1, "taskID": 1, "completedConditions": [1], "reward": [1]},
      {"taskID": 6, "completedConditions": [1], "reward": [1]},
      {"taskType": 3, "taskID": 7, "completedConditions": 1, "reward": [1]},
      {"taskType": true, "taskID": 8, "completedConditions": [1], "reward": [1]},
      "not an object", 12, null
    ])",
                                         "test");
    // The tasks are indexed below, so a wrong number has to end the test here.
    ASSERT_EQ(tasks.size(), 3u);
    EXPECT_EQ(tasks[0].toString(), "[taskType : 1,taskId : 1]");
    EXPECT_EQ(tasks[0].completedConditions, (std::vector<int>{5, 10}));
    EXPECT_EQ(tasks[1].taskType, 2);
    EXPECT_EQ(tasks[1].taskID, 3);
    EXPECT_EQ(tasks[1].completedConditions, std::vector<int>{7});
    // Written as a subtraction because 2147483648 does not fit an int, so negating it would not
    // give an int either.
    EXPECT_EQ(tasks[2].completedConditions, std::vector<int>{-2147483647 - 1});
    // Entries are numbered from 0 and skipped ones keep their place: 6 is the seventh entry and 13
    // the closing null.
    EXPECT_TRUE(log.Contains("test: entry 6 has 2 stages but 1 rewards", LogLevel::Error));
    EXPECT_TRUE(log.Contains("repeats [taskType : 1,taskId : 1]", LogLevel::Error));
    EXPECT_TRUE(log.Contains("entry 13 is not a task", LogLevel::Error));

    // The whole text has to be an array. "{}" is valid JSON and is still refused, with an empty
    // list as the result.
    for (const char* bad : {"", "{}", "[", "not json", "{\"taskType\": 1}"}) {
        // A new capture for each text, so that a message from an earlier one cannot satisfy the
        // check.
        ProgressionTest::LogCapture badLog;
        EXPECT_TRUE(TaskConfig::Parse(bad, "bad").empty()) << bad;
        EXPECT_TRUE(badLog.Contains("not a JSON array", LogLevel::Error)) << bad;
    }
}

TEST(TaskCountdownTest, TheCountdownShowsHoursMinutesAndSecondsOfTheDay) {
    EXPECT_EQ(GameTaskSystem::CountdownText(3600), "01:00:00");
    // Fractions are cut off and not rounded; rounding 86399.9 up would show 00:00:00 a moment too
    // early.
    EXPECT_EQ(GameTaskSystem::CountdownText(86399.9), "23:59:59");
    EXPECT_EQ(GameTaskSystem::CountdownText(86400), "00:00:00");  // whole days wrap
    EXPECT_EQ(GameTaskSystem::CountdownText(61.5), "00:01:01");
    EXPECT_EQ(GameTaskSystem::CountdownText(0.4), "00:00:00");
    // A time already past shows as zero and not as a negative count.
    EXPECT_EQ(GameTaskSystem::CountdownText(-5), "00:00:00");
    // 31 December at 23:00:00 the countdown starts at an hour.
    EXPECT_EQ(GameTaskSystem::CountdownText(
                  static_cast<double>(Calendar::SecondsUntilNextDay(CalendarTime{2024, 12, 31, 23, 0, 0}))),
              "01:00:00");
}

TEST(TaskDataTest, StagePastTheEndUsesTheLastStage) {
    TaskData t;
    t.completedConditions = {3, 8};
    t.taskRewards = {50, 90};
    // Well past the two stages, so reading by this index without a limit would leave both lists.
    t.curCompletedIndex = 5;
    EXPECT_EQ(t.CurTarget(), 8);
    EXPECT_EQ(t.GetRewardGold(), 90);
    EXPECT_TRUE(t.IsCompleted());
    // The last valid stage is not yet complete; the index has to go past it.
    t.curCompletedIndex = 1;
    EXPECT_FALSE(t.IsCompleted());
    // The collected status is enough by itself, even with the index still on the last stage.
    t.status = TaskData::STATUS_COLLECTED;
    EXPECT_TRUE(t.IsCompleted());
    TaskData none;
    // Without any stage there is no last one to fall back on, so both values are 0.
    EXPECT_EQ(none.CurTarget(), 0);
    EXPECT_EQ(none.GetRewardGold(), 0);
}

}  // namespace
