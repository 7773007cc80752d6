// The refresh timer, App.SetTimers, and the framework timer beneath them.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <functional>
#include <limits>

#include "App.h"
#include "ClassPriceUpdateTimer.h"
#include "ClassStockDataRetriever.h"
#include "Dictionary.h"
#include "MenuUpdater.h"
#include "Network.h"
#include "Timer.h"

namespace {

// Every tick refreshes; without a connection a refresh ends here, which counts the ticks.
class CountingMenuUpdater : public MenuUpdater {
public:
    int refreshes = 0;
    void IndicateNoConnection() override { ++refreshes; }
};

class RefreshTimer : public ::testing::Test {
protected:
    void SetUp() override
    {
        Network::SetConnectedForTesting(false);
        app = std::make_shared<class App>();
        Application::SetCurrent(app);
        app->PrefsDictionary = std::make_shared<Dictionary>();
        app->PrefsDictionary->SetValue("updatefrequency", "1");
        app->PrefsDictionary->SetValue("selection", "AAPL");
        app->DataFetcher = std::make_shared<ClassStockDataRetriever>();
        updater = std::make_shared<CountingMenuUpdater>();
        app->MyMenuUpdater = updater;
    }
    void TearDown() override
    {
        Application::SetCurrent(nullptr);
        Network::SetConnectedForTesting(std::nullopt);
    }

    std::shared_ptr<class App> app;
    std::shared_ptr<CountingMenuUpdater> updater;
};

TEST_F(RefreshTimer, TheNormalPeriodComesFromTheSetting)
{
    constexpr int kMax = std::numeric_limits<int>::max();
    struct Case {
        QVariant minutes;
        int expected;
    };
    const Case cases[] = {
        {"1", 60000},
        {"5", 300000},
        {"60", 3600000},
        {1, 60000},          // the number the settings store puts in for values below 1
        {"1.9", 60000},      // whole minutes by truncation
        {"35791", 2147460000},
        {"35792", kMax},     // beyond the 32-bit period: the longest one
        {"1e12", kMax},
        {"0", 60000},        // cannot come from the store; guarded all the same
        {"-5", 60000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minutes.toString().toStdString());
        app->PrefsDictionary->SetValue("updatefrequency", c.minutes);
        app->SetTimers();
        EXPECT_EQ(app->MyTimer->Period(), c.expected);
        EXPECT_EQ(app->MyTimer->Interval, c.expected);
        EXPECT_EQ(app->MyTimer->Mode(), Timer::ModeMultiple);
    }
}

TEST_F(RefreshTimer, RapidAndNormalChecksMoveThePeriod)
{
    app->PrefsDictionary->SetValue("updatefrequency", "5");
    app->SetTimers();
    auto& timer = *app->MyTimer;
    struct Step {
        void (ClassPriceUpdateTimer::*call)();
        int period;
    };
    const Step steps[] = {
        {&ClassPriceUpdateTimer::RapidCheck, 5000},
        {&ClassPriceUpdateTimer::RapidCheck, 5000},
        {&ClassPriceUpdateTimer::NormalCheck, 300000},
        {&ClassPriceUpdateTimer::NormalCheck, 300000},
        {&ClassPriceUpdateTimer::RapidCheck, 5000},
    };
    for (const Step& s : steps) {
        (timer.*s.call)();
        EXPECT_EQ(timer.Period(), s.period);
        EXPECT_EQ(timer.Interval, 300000);
        EXPECT_EQ(timer.Mode(), Timer::ModeMultiple);
    }
}

TEST_F(RefreshTimer, EveryTickRefreshes)
{
    app->SetTimers();
    app->MyTimer->SetPeriod(20);
    ASSERT_TRUE(QTest::qWaitFor([&] { return updater->refreshes >= 3; }, 5000));
}

TEST_F(RefreshTimer, AReplacedTimerNeverFiresAgain)
{
    app->PrefsDictionary->SetValue("updatefrequency", "1");
    app->SetTimers();
    const std::shared_ptr<ClassPriceUpdateTimer> old = app->MyTimer;   // held on purpose
    old->RapidCheck();
    old->SetPeriod(10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return updater->refreshes >= 2; }, 5000));

    QElapsedTimer since;
    app->SetTimers();
    since.start();
    updater->refreshes = 0;
    ASSERT_NE(app->MyTimer, old);
    EXPECT_EQ(app->MyTimer->Period(), 60000);   // back in the normal state
    EXPECT_EQ(old->Mode(), Timer::ModeOff);

    // The new timer's first tick comes one whole period after the replacement.
    app->MyTimer->SetPeriod(250);
    QTest::qWait(150);
    EXPECT_EQ(updater->refreshes, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return updater->refreshes >= 1; }, 5000));
    EXPECT_GE(since.elapsed(), 245);
    const int ticks = updater->refreshes;
    QTest::qWait(100);   // the old timer would have ticked ten times by now
    EXPECT_LE(updater->refreshes, ticks + 1);
}

// A timer that counts its own ticks.
class CountingTimer : public Timer {
public:
    int ticks = 0;
    std::function<void()> onTick;
    void Event_Action() override
    {
        ++ticks;
        if (onTick)
            onTick();
    }
};

TEST(FrameworkTimer, ASingleTimerFiresOnce)
{
    CountingTimer timer;
    timer.SetPeriod(20);
    timer.SetMode(Timer::ModeSingle);
    ASSERT_TRUE(QTest::qWaitFor([&] { return timer.ticks == 1; }, 5000));
    QTest::qWait(100);
    EXPECT_EQ(timer.ticks, 1);
    EXPECT_EQ(timer.Mode(), Timer::ModeOff);
}

TEST(FrameworkTimer, AReleasedTimerRaisesNothing)
{
    auto timer = std::make_unique<CountingTimer>();
    timer->SetPeriod(10);
    timer->SetMode(Timer::ModeMultiple);
    QTest::qWait(5);
    timer.reset();
    QTest::qWait(100);   // nothing left to fire, and nothing crashes

    // Released from within its own Action.
    auto self = std::make_shared<CountingTimer>();
    std::weak_ptr<CountingTimer> watch = self;
    int seen = 0;
    self->onTick = [&] { ++seen; self.reset(); };
    self->SetPeriod(10);
    self->SetMode(Timer::ModeMultiple);
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch.expired(); }, 5000));
    QTest::qWait(100);
    EXPECT_EQ(seen, 1);
}

TEST(FrameworkTimer, APeriodChangeKeepsTheCountdownAndResetRestartsIt)
{
    CountingTimer timer;
    QElapsedTimer clock;
    timer.SetPeriod(10000);
    timer.SetMode(Timer::ModeMultiple);
    clock.start();
    QTest::qWait(100);
    // More than the new period has passed already: the next tick comes at once, then at the
    // new period.
    timer.SetPeriod(50);
    ASSERT_TRUE(QTest::qWaitFor([&] { return timer.ticks >= 3; }, 5000));
    EXPECT_LT(clock.elapsed(), 5000);

    timer.SetPeriod(300);
    timer.Reset();
    const int ticks = timer.ticks;
    clock.restart();
    QTest::qWait(200);
    timer.Reset();   // restarts the countdown: no tick until 300 ms after this
    QTest::qWait(200);
    EXPECT_EQ(timer.ticks, ticks);
    ASSERT_TRUE(QTest::qWaitFor([&] { return timer.ticks > ticks; }, 5000));
    EXPECT_GE(clock.elapsed(), 495);

    timer.SetMode(Timer::ModeOff);
    const int stopped = timer.ticks;
    QTest::qWait(400);
    EXPECT_EQ(timer.ticks, stopped);
}

} // namespace
