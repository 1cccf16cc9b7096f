/*
 * Exercises the module manager through a registered module that writes each call it receives into
 * a journal, while a log capture records the warnings and errors. The manager is a single shared
 * instance, so the fixture releases everything before and after each test. Calls to a module that
 * does not exist yet are cached, and the tests check that listeners are handed over before Create
 * runs and messages after it. Others cover refused calls, fallback modules and releasing a module
 * while its own event is being raised. The last tests check the singleton base classes alone.
 */
#include <gtest/gtest.h>

#include <functional>

#include "LogCapture.h"
#include "module/ModuleManager.h"
#include "runtime/Debuger.h"

namespace Test {

using namespace Tarn;
using namespace Tarn::Module::Framework;

// A module that records what reaches it.
class RecordingModule : public BusinessModule {
public:
    // Static because the manager constructs the module itself, which leaves a test no chance to
    // pass the vector in. While it is null, Note drops its entries.
    static inline std::vector<std::string>* journal = nullptr;

    void Create(const std::any& args) override {
        // An argument that is missing or not a string is recorded as "?".
        Note("Create:" + AnyAs<std::string>(args).value_or("?"));
        // Looking up an own event in Create must find listeners registered before creation.
        Event("ready").Invoke(std::string("from-create"));
    }
    void Show(std::any arg) override { Note("Show:" + AnyAs<std::string>(arg).value_or("?")); }
    void Greet(std::string who, int times) { Note("Greet:" + who + "x" + std::to_string(times)); }
    // Receives messages that have no entry in the handler table.
    void OnModuleMessage(const std::string& msg, const Args&) override { Note("Other:" + msg); }

    // Starts from the base class's table, so inherited messages such as Show keep working, and
    // adds Greet. The table is built once, on first use, and shared by all instances.
    static const HandlerTable<BusinessModule>& Handlers() {
        static const auto table =
            HandlerTable<BusinessModule>(BusinessModule::Handlers()).Add("Greet", &RecordingModule::Greet);
        return table;
    }
    // Virtual, so that the manager finds Greet even though it holds the module as a
    // BusinessModule.
    const HandlerTable<BusinessModule>& GetHandlers() const override { return Handlers(); }

private:
    void Note(std::string s) {
        if (journal) journal->push_back(std::move(s));
    }
};

class ModuleManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Registered under the full name. Init below supplies the "Test.Module" part, which lets
        // the tests use the short name "RecordingModule".
        ModuleRegistry::Register<RecordingModule>("Test.Module.RecordingModule");
        RecordingModule::journal = &journal;
        mm().Init("Test.Module");
        // Clears modules, cached messages and early listeners that an earlier user of the shared
        // manager may have left.
        mm().ReleaseAll();
    }
    void TearDown() override {
        mm().ReleaseAll();
        // The vector belongs to the fixture and dies with it, so the static pointer must not
        // outlive this test.
        RecordingModule::journal = nullptr;
    }
    static ModuleManager& mm() { return ModuleManager::Instance(); }

    std::vector<std::string> journal;
    // Constructed before SetUp runs, so it also captures what Init and ReleaseAll log. Tests that
    // expect an empty log rely on both being silent.
    LogCapture log;
};

TEST_F(ModuleManagerTest, MessagesToAnAbsentModuleAreDeliveredAfterCreateInOrder) {
    mm().ShowModule("RecordingModule", std::string("first"));
    mm().SendMessage("RecordingModule", "Greet", {std::string("ann"), 2});
    mm().ShowModule("RecordingModule", std::string("second"));
    EXPECT_EQ(mm().CachedMessageCount("RecordingModule"), 3u);
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 3);
    // ShowModule on an absent module is cached as an ordinary message named "Show".
    EXPECT_TRUE(log.Contains("SendMessage() target不存在！将消息缓存起来! target:RecordingModule, msg:Show"));

    mm().CreateModule("RecordingModule", std::string("arg"));

    // Create comes first with its own argument, then the cached messages in the order they were
    // sent. Show and Greet share one queue, so the second Show stays behind Greet.
    EXPECT_EQ(journal, (std::vector<std::string>{"Create:arg", "Show:first", "Greet:annx2", "Show:second"}));
    EXPECT_EQ(mm().CachedMessageCount("RecordingModule"), 0u);
}

TEST_F(ModuleManagerTest, MessagesToAPresentModuleGoStraightToItsHandlers) {
    mm().CreateModule("RecordingModule", std::string("a"));
    mm().SendMessage("RecordingModule", "Greet", {std::string("bo"), 1});
    mm().SendMessage("RecordingModule", "Unknown", {});
    EXPECT_EQ(journal, (std::vector<std::string>{"Create:a", "Greet:box1", "Other:Unknown"}));
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 0);
}

TEST_F(ModuleManagerTest, ArgumentsThatDoNotFitAHandlerAreLoggedNotDelivered) {
    mm().CreateModule("RecordingModule");
    // Drops the "Create:?" entry, so that the journal holds only what the bad messages might add.
    journal.clear();
    // Too few arguments, a first argument of the wrong type, and a second argument of the wrong
    // type. Each has to log one error.
    const Args cases[] = {{std::string("x")}, {1, 2}, {std::string("x"), std::string("not-int")}};
    for (const auto& args : cases) mm().SendMessage("RecordingModule", "Greet", args);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 3);
}

TEST_F(ModuleManagerTest, EventListenersRegisteredEarlyAreAdoptedBeforeCreate) {
    std::vector<std::string> heard;
    mm().Event("RecordingModule", "ready").Add([&](const std::any& a) { heard.push_back(*AnyAs<std::string>(a)); });
    EXPECT_TRUE(log.Contains("Event() target不存在！将预监听事件! target:RecordingModule, event:ready"));

    auto* module = mm().CreateModule("RecordingModule");
    ASSERT_NE(module, nullptr);
    module->Event("ready").Invoke(std::string("later"));
    // "from-create" is raised inside Create, so hearing it proves that the listener was attached
    // before Create ran and not just before CreateModule returned.
    EXPECT_EQ(heard, (std::vector<std::string>{"from-create", "later"}));
    // Once the module exists, Event goes to it without a warning.
    const int warnings = log.Count(Engine::LogLevel::Warning);
    // Compares addresses: both ways must lead to the same event object, not to equal copies.
    EXPECT_EQ(&mm().Event("RecordingModule", "ready"), &module->Event("ready"));
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), warnings);
}

TEST_F(ModuleManagerTest, UnknownClassNamesGiveALuaModuleThatKeepsItsArguments) {
    auto* module = mm().CreateModule("NoSuchModule", 42);
    auto* lua = dynamic_cast<LuaModule*>(module);
    // A name without a registered class still gives a module. The cast tells the fallback type
    // apart, and it would be null for any other.
    ASSERT_NE(lua, nullptr);
    EXPECT_EQ(lua->Name(), "NoSuchModule");
    EXPECT_EQ(AnyAs<int>(lua->CreationArgs()), 42);
    EXPECT_TRUE(lua->HasEventTable());
    mm().ShowModule("NoSuchModule", 1);            // Show does nothing
    mm().SendMessage("NoSuchModule", "Whatever");  // ignored
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0);
}

TEST_F(ModuleManagerTest, CreatingTwiceFailsAndKeepsTheFirstModule) {
    auto* first = mm().CreateModule("RecordingModule", std::string("1"));
    first->Event("e");
    // The refused call returns null instead of the existing module, so callers cannot use it as a
    // lookup.
    EXPECT_EQ(mm().CreateModule("RecordingModule", std::string("2")), nullptr);
    EXPECT_TRUE(log.Contains("CreateModule() The Module<RecordingModule> Has Existed!"));
    EXPECT_EQ(mm().GetModule("RecordingModule"), first);
    // The failed create must not clear the first module's events either.
    EXPECT_TRUE(first->HasEventTable());
}

TEST_F(ModuleManagerTest, ReleaseThenCreateGivesAFreshModuleWithoutOldListeners) {
    auto* first = mm().CreateModule("RecordingModule");
    int calls = 0;
    first->Event("e").Add([&](const std::any&) { ++calls; });
    mm().ReleaseModule(first);
    EXPECT_EQ(mm().GetModule("RecordingModule"), nullptr);

    auto* second = mm().CreateModule("RecordingModule");
    second->Event("e").Invoke({});
    // Judged by the silent listener and not by comparing pointers, since a new module may be
    // placed at the old address.
    EXPECT_EQ(calls, 0);
}

TEST_F(ModuleManagerTest, ReleasingNullOrAForeignModuleIsAnErrorThatChangesNothing) {
    mm().ReleaseModule(nullptr);
    EXPECT_TRUE(log.Contains("ReleaseModule() module = null!"));
    RecordingModule stranger;
    mm().CreateModule("RecordingModule");
    // The stranger is reported under the same name as the managed module, so ownership has to be
    // decided by identity and not by name.
    mm().ReleaseModule(&stranger);
    EXPECT_TRUE(log.Contains("ReleaseModule() 模块不是由ModuleManager创建的！ name = RecordingModule"));
    EXPECT_NE(mm().GetModule("RecordingModule"), nullptr);
}

TEST_F(ModuleManagerTest, ReleaseAllDiscardsCachedMessagesAndEarlyListeners) {
    int calls = 0;
    mm().ShowModule("RecordingModule", std::string("lost"));
    mm().Event("RecordingModule", "ready").Add([&](const std::any&) { ++calls; });
    mm().ReleaseAll();
    mm().CreateModule("RecordingModule", std::string("x"));
    // A surviving cached message would appear as "Show:lost" after "Create:x". A surviving
    // listener would count the "ready" event that Create raises.
    EXPECT_EQ(journal, (std::vector<std::string>{"Create:x"}));
    EXPECT_EQ(calls, 0);
}

// A listener that releases the module whose event it is answering (the sanitizer build turns a
// destroyed event under the running raise into a failure).
TEST_F(ModuleManagerTest, AListenerMayReleaseItsOwnModuleWhileTheEventIsRaised) {
    // One way of releasing a module from inside its own "close" listener.
    struct Case {
        const char* how;
        std::function<void(BusinessModule*)> release;
    };
    const Case cases[] = {
        {"ReleaseModule", [](BusinessModule* self) { mm().ReleaseModule(self); }},
        {"ReleaseAll", [](BusinessModule*) { mm().ReleaseAll(); }},
        {"nested raise",
         [](BusinessModule* self) {
             // Two raises are active here, "close" and inside it "inner", and both events belong
             // to the module being released.
             ModuleEvent& inner = self->Event("inner");
             inner.Add([self](const std::any&) { mm().ReleaseModule(self); });
             inner.Invoke({});
         }},
    };
    for (const Case& c : cases) {
        auto* module = mm().CreateModule("RecordingModule");
        int released = 0, later = 0;
        // Added first and so called first: the release happens while the listener below is still
        // waiting its turn.
        module->Event("close").Add([&, module](const std::any&) {
            ++released;
            c.release(module);
        });
        module->Event("close").Add([&](const std::any&) { ++later; });  // removed by the release
        // The module is gone once this returns, so the pointer is not used again; the checks ask
        // the manager by name.
        module->Event("close").Invoke(std::string("now"));
        EXPECT_EQ(released, 1) << c.how;
        EXPECT_EQ(later, 0) << c.how;
        EXPECT_EQ(mm().GetModule("RecordingModule"), nullptr) << c.how;

        auto* fresh = mm().CreateModule("RecordingModule");  // the name is free again
        ASSERT_NE(fresh, nullptr) << c.how;
        EXPECT_EQ(fresh->Event("close").Count(), 0u) << c.how;
        // Removes the fresh module, because the next case creates one under the same name.
        mm().ReleaseAll();
    }
}

TEST_F(ModuleManagerTest, GetModuleOfAnUnknownNameIsNullAndSilent) {
    EXPECT_EQ(mm().GetModule("Nobody"), nullptr);
    // Stricter than counting warnings: a lookup that finds nothing must not log at any level.
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(ModuleManagerTest, TypedCreateUsesTheShortClassName) {
    auto* module = mm().CreateModule<RecordingModule>(std::string("t"));
    ASSERT_NE(module, nullptr);
    // The name is taken from the class without its namespace, so typed and string lookups find the
    // same module.
    EXPECT_EQ(module->Name(), "RecordingModule");
    EXPECT_EQ(mm().GetModule<RecordingModule>("RecordingModule"), module);
}

struct Unmade : ServiceModule<Unmade> {
    void Init() { CheckSingleton(); }
};

TEST(ServiceModuleTest, InitWithoutTheSingletonFailsWithTheGuardMessage) {
    // Has to be tried before the first Instance() call, while there is no singleton for the guard
    // to find.
    Unmade direct;
    try {
        direct.Init();
        // Reached only if Init did not throw; it fails the test and leaves it at once.
        FAIL() << "expected the singleton guard";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "ServiceModule<Unmade> 无法直接实例化，因为它是一个单例!");
    }
    Unmade::Instance().Init();  // through Instance it works
}

// Counts its own initialisation, so a second run on the same object would show as 2.
struct Counted : Singleton<Counted> {
    int inits = 0;
    void InitSingleton() override { ++inits; }
};

TEST(SingletonTest, CreatedOnceAndInitialisedOnce) {
    Counted& a = Counted::Instance();
    Counted& b = Counted::Instance();
    EXPECT_EQ(&a, &b);
    // Two Instance() calls, one initialisation: the hook runs on creation and not on each access.
    EXPECT_EQ(a.inits, 1);
}

}  // namespace Test
