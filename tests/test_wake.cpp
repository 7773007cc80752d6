// The wake monitor against a private D-Bus daemon that stands in for the system bus: logind's
// PrepareForSleep(false) starts one refresh, and nothing else does.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QObject>
#include <gtest/gtest.h>
#include <memory>

#include "App.h"
#include "Monitor.h"
#include "PrivateBus.h"

namespace {

const QString kLogind = QStringLiteral("org.freedesktop.login1");

// Counts the refreshes instead of making them.
class CountingApp : public App {
public:
    int refreshes = 0;
    void GetStockData() override { ++refreshes; }
};

// Hears the probe signal that the test sends after the signal under test: once the probe is
// in, everything the same sender sent before it has been delivered.
class ProbeListener : public QObject {
    Q_OBJECT
public:
    int probes = 0;
public Q_SLOTS:
    void probe() { ++probes; }
};

class WakeMonitor : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        sBus = std::make_unique<PrivateBus>();
        ASSERT_FALSE(sBus->address().isEmpty()) << "dbus-daemon did not start";
        // Before anything in this program asks for the system bus.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", sBus->address().toLocal8Bit());
        auto logind = QDBusConnection::connectToBus(sBus->address(), QStringLiteral("logind"));
        ASSERT_TRUE(logind.isConnected());
        ASSERT_TRUE(logind.registerService(kLogind));
        ASSERT_TRUE(QDBusConnection::connectToBus(sBus->address(), QStringLiteral("stranger")).isConnected());
    }
    static void TearDownTestSuite()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("logind"));
        QDBusConnection::disconnectFromBus(QStringLiteral("stranger"));
        sBus.reset();
    }

    void SetUp() override
    {
        app = std::make_shared<CountingApp>();
        Application::SetCurrent(app);
        ASSERT_TRUE(QDBusConnection::systemBus().connect(QString(), QStringLiteral("/probe"),
                                                         QStringLiteral("org.zentrilo.Test"),
                                                         QStringLiteral("Probe"), &listener,
                                                         SLOT(probe())));
    }
    void TearDown() override
    {
        QDBusConnection::systemBus().disconnect(QString(), QStringLiteral("/probe"),
                                                QStringLiteral("org.zentrilo.Test"),
                                                QStringLiteral("Probe"), &listener, SLOT(probe()));
        Application::SetCurrent(nullptr);
        app.reset();
    }

    // Sends PrepareForSleep(start) from the named connection, then waits until it has been
    // delivered.
    void Send(const QString& connection, bool start)
    {
        QDBusConnection bus(connection);
        QDBusMessage signal = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
            QStringLiteral("PrepareForSleep"));
        signal << start;
        ASSERT_TRUE(bus.send(signal));
        const int before = listener.probes;
        ASSERT_TRUE(bus.send(QDBusMessage::createSignal(QStringLiteral("/probe"),
                                                        QStringLiteral("org.zentrilo.Test"),
                                                        QStringLiteral("Probe"))));
        QElapsedTimer t;
        t.start();
        while (listener.probes == before && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_GT(listener.probes, before) << "the probe signal never came";
    }

    static std::unique_ptr<PrivateBus> sBus;
    std::shared_ptr<CountingApp> app;
    ProbeListener listener;
};

std::unique_ptr<PrivateBus> WakeMonitor::sBus;

TEST_F(WakeMonitor, OnlyAWakeFromLogindWhileEventsAreOnRefreshesOnce)
{
    struct Case {
        const char* what;
        const char* sender;
        std::vector<bool> sent;     // the PrepareForSleep arguments, in order
        bool callEvents;
        int refreshes;
    };
    const std::vector<Case> cases = {
        {"wake", "logind", {false}, true, 1},
        {"sleep then wake", "logind", {true, false}, true, 1},
        {"two wakes", "logind", {false, false}, true, 2},
        {"going to sleep", "logind", {true}, true, 0},
        {"events off", "logind", {false}, false, 0},
        {"not from logind", "stranger", {false}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app->refreshes = 0;
        app->SetUpSleepWakeMonitor();
        ASSERT_TRUE(app->SleepWakeMonitor);
        ASSERT_TRUE(app->SleepWakeMonitor->Valid());
        ASSERT_TRUE(app->SleepWakeMonitor->CallEvents);
        app->SleepWakeMonitor->CallEvents = c.callEvents;
        for (bool start : c.sent)
            Send(QString::fromLatin1(c.sender), start);
        EXPECT_EQ(app->refreshes, c.refreshes);
    }
}

TEST_F(WakeMonitor, AReleasedMonitorHearsNothing)
{
    // A monitor that is gone must not be called: the next one made takes over alone.
    app->SetUpSleepWakeMonitor();
    app->SetUpSleepWakeMonitor();
    Send(QStringLiteral("logind"), false);
    EXPECT_EQ(app->refreshes, 1);
}

}

#include "test_wake.moc"
