// The single-instance base, the main-thread queue and the small helpers.
#include <atomic>
#include <thread>

#include "fixtures/TestSupport.h"
#include "foundation/ActionExecute.h"
#include "foundation/Dispatcher.h"
#include "foundation/GameExtensions.h"
#include "foundation/Singelton.h"
#include "foundation/Utils.h"

using namespace engine;
using testing_support::EngineTest;
using testing_support::LogCapture;

namespace {

class Radio : public Singelton<Radio> {};

using SingeltonTest = EngineTest;

// Each failed read logs its own error, so two reads give a count of 2. The message is matched
// exactly as it is spelled, with the class name at its end.
TEST_F(SingeltonTest, MissingInstanceLogsOnEveryReadAndReturnsEmpty) {
  LogCapture log;
  EXPECT_EQ(Radio::Instance(), nullptr);
  EXPECT_EQ(Radio::Instance(), nullptr);
  EXPECT_EQ(log.Count(LogLevel::Error, "Instance not greate yet. Fix this. type of : Radio"), 2);
}

// The second Radio takes the place of the first as soon as it is added. Destroying the replaced
// one still empties the instance although the newer Radio is alive, which differs from a replacing
// SingleInstance, where the new one stays registered.
TEST_F(SingeltonTest, TheLaterComponentIsTheInstanceAndDestroyingEitherClearsIt) {
  GameObject* first = Make("first");
  Radio* a = first->AddComponent<Radio>();
  GameObject* holder = Make("holder");
  Radio* b = Make("nested", &holder->transform())->AddComponent<Radio>();
  EXPECT_EQ(Radio::Instance(), b);
  EXPECT_TRUE(first->survivesSceneChange());    // a root object is kept across scenes
  EXPECT_FALSE(holder->survivesSceneChange());  // a nested one is not
  Destroy(a);
  Frames(1);
  // Opened only after the frame has run, so the error found below comes from the read on the next
  // line.
  LogCapture log;
  EXPECT_EQ(Radio::Instance(), nullptr);
  EXPECT_TRUE(log.Has("Instance not greate yet"));
}

// Each test starts with one dispatcher already registered, so Dispatcher::Instance() can be called
// without throwing.
class DispatcherTest : public EngineTest {
 protected:
  DispatcherTest() { dispatcher = Make("Dispatcher")->AddComponent<Dispatcher>(); }
  Dispatcher* dispatcher;
};

// Here the first component keeps the place, the opposite of Radio. Instance() hands out a
// reference and so cannot report a missing dispatcher as null: it throws, and Exists() is the way
// to ask first.
TEST_F(DispatcherTest, RegistersTheFirstOnlyAndSurvivesSceneChanges) {
  EXPECT_TRUE(Dispatcher::Exists());
  EXPECT_EQ(&Dispatcher::Instance(), dispatcher);
  Make("Second")->AddComponent<Dispatcher>();
  EXPECT_EQ(&Dispatcher::Instance(), dispatcher);
  EXPECT_TRUE(dispatcher->gameObject().survivesSceneChange());
  // The second dispatcher is still alive at this point, yet it does not move up when the
  // registered one goes: Exists() turns false.
  Destroy(&dispatcher->gameObject());
  Frames(1);
  EXPECT_FALSE(Dispatcher::Exists());
  EXPECT_THROW(Dispatcher::Instance(), std::runtime_error);
}

// Enqueue only stores the action; nothing runs until a frame does. The action queued from inside
// "first" lands behind "second" and still runs in the same frame, so one frame drains the queue
// until it is empty, including what was added meanwhile.
TEST_F(DispatcherTest, RunsQueuedActionsOnTheMainThreadInOrderAndAnActionMayQueueAnother) {
  std::vector<std::string> ran;
  dispatcher->Enqueue([&] {
    ran.push_back("first");
    Dispatcher::Instance().Enqueue([&] { ran.push_back("queued by first"); });
  });
  dispatcher->Enqueue([&] { ran.push_back("second"); });
  EXPECT_TRUE(ran.empty());
  Frames(1);
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "queued by first"}));
  EXPECT_EQ(Dispatcher::QueuedCount(), 0u);
}

TEST_F(DispatcherTest, WorkerThreadsFeedTheQueueWhileTheMainThreadDrains) {
  // Atomic because the workers raise it while the main thread polls it. ranOnMain can stay a plain
  // int, since it is changed only after the check that the action runs on the main thread.
  std::atomic<int> done{0};
  int ranOnMain = 0;
  const std::thread::id main = std::this_thread::get_id();
  std::vector<std::thread> workers;
  constexpr int kThreads = 4, kEach = 250;
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([&] {
      for (int i = 0; i < kEach; ++i) {
        Dispatcher::Instance().Enqueue([&] {
          if (std::this_thread::get_id() == main) ++ranOnMain;
        });
      }
      ++done;
    });
  }
  while (done < kThreads) Frames(1);
  for (auto& w : workers) w.join();
  // Workers may have queued actions after the last drain and before the loop saw them all done.
  // With every worker joined nothing more can arrive, so one more frame runs the rest and the
  // total reaches 4 * 250 = 1000.
  Frames(1);
  EXPECT_EQ(ranOnMain, kThreads * kEach);
}

// The exception must not leave Frames either: it would end the test before the second action is
// checked.
TEST_F(DispatcherTest, AFailingActionIsLoggedAndTheRestStillRun) {
  LogCapture log;
  bool later = false;
  dispatcher->Enqueue([] { throw std::runtime_error("action failed"); });
  dispatcher->Enqueue([&] { later = true; });
  Frames(1);
  EXPECT_TRUE(later);
  EXPECT_TRUE(log.Has("action failed"));
}

TEST(HelpersTest, RemapClampsAtBothEnds) {
  struct Case {
    float value, expected;
  } cases[] = {{-5, 100}, {0, 100}, {5, 150}, {10, 200}, {10.001f, 200}, {50, 200}};
  // The range 0 to 10 maps onto 100 to 200, so 5 gives 100 + 5 / 10 * 100 = 150, while -5 stays at
  // 100 and 50 at 200.
  for (auto c : cases) EXPECT_FLOAT_EQ(Tools::Utils::Remap(c.value, 0, 10, 100, 200), c.expected) << c.value;
}

TEST(HelpersTest, RandomStringsDrawFromTheirAlphabet) {
  // A plain TEST has no EngineTest fixture behind it, so it brings up an engine of its own.
  Engine e;
  EXPECT_EQ(GameExtensions::Random("", 0), "");
  EXPECT_EQ(GameExtensions::Random("abc", -1), "");
  std::string s = GameExtensions::Random("", 64);
  EXPECT_EQ(s.size(), 64u);
  for (char c : s) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)));
  EXPECT_EQ(GameExtensions::Random("x", 3), "xxx");
  RandomGenerator g(3);
  for (int i = 0; i < 100; ++i) {
    // The upper bound is exclusive: 6 allows 0 to 5.
    int v = RandomExt::GetRandomValue(g, 6);
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 6);
  }
}

TEST(HelpersTest, ActionExecuteFiresOnlyASetCallback) {
  int got = 0;
  std::function<void(int, int)> add = [&](int a, int b) { got = a + b; };
  ActionExecute::Execute(add, 2, 3);
  EXPECT_EQ(got, 5);
  std::function<void()> none;
  // Calling an empty std::function directly would throw std::bad_function_call, so Execute has to
  // test it first.
  ActionExecute::Execute(none);  // nothing happens, nothing breaks
}

}  // namespace
