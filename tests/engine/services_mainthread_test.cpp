// The main-thread queue: order, tasks posted while draining, failing tasks, other threads.
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "Engine/MainThread.h"
#include "services_support.h"

using namespace Engine;

namespace {

// Tests the queue as static state shared by the whole process: the fixture makes the current
// thread the main one and empties the queue before and after each test. A leftover task would
// otherwise run in a later test with references to locals that are gone. Tasks may be posted from
// other threads, but they run only inside Drain.
class MainThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        MainThread::BindCurrentThread();
        MainThread::Clear();
    }
    void TearDown() override { MainThread::Clear(); }
};

TEST_F(MainThreadTest, RunsInPostingOrderAndTasksPostedWhileDrainingWaitForTheNextDrain) {
    std::vector<int> ran;
    MainThread::Post([&] {
        ran.push_back(1);
        MainThread::Post([&] { ran.push_back(3); });
    });
    MainThread::Post([&] { ran.push_back(2); });
    // Only the two tasks waiting at the start are run and counted, so a task that posts another
    // cannot prolong the current drain.
    EXPECT_EQ(MainThread::Drain(), 2u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_EQ(MainThread::Pending(), 1u);
    EXPECT_EQ(MainThread::Drain(), 1u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST_F(MainThreadTest, AFailingTaskIsLoggedAndTheOthersStillRun) {
    VermioTest::LogCapture log;
    int ran = 0;
    // Posted first, so the second task can only run if the exception does not end the drain.
    MainThread::Post([] { throw std::runtime_error("boom"); });
    MainThread::Post([&] { ++ran; });
    MainThread::Drain();
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(log.Contains("boom", LogLevel::Error));
}

TEST_F(MainThreadTest, TasksFromOtherThreadsRunOnTheMainThread) {
    const auto mainId = std::this_thread::get_id();
    int ran = 0;
    bool allOnMain = true;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            EXPECT_FALSE(MainThread::IsMainThread());
            for (int i = 0; i < 250; ++i)
                MainThread::Post([&] {
                    // Plain variables suffice here: every task runs in the one Drain after the
                    // joins, 4 x 250 = 1000 in all.
                    allOnMain &= std::this_thread::get_id() == mainId;
                    ++ran;
                });
        });
    for (auto& t : threads) t.join();
    EXPECT_TRUE(MainThread::IsMainThread());
    MainThread::Drain();
    EXPECT_EQ(ran, 1000);
    EXPECT_TRUE(allOnMain);
}

TEST_F(MainThreadTest, ClearDropsWaitingTasks) {
    int ran = 0;
    MainThread::Post([&] { ++ran; });
    MainThread::Post({});  // an empty task is not queued
    EXPECT_EQ(MainThread::Pending(), 1u);
    MainThread::Clear();
    EXPECT_EQ(MainThread::Drain(), 0u);
    EXPECT_EQ(ran, 0);
}

}  // namespace
