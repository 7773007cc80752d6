// Without a reachable system bus the wake monitor is not valid, raises nothing, and start-up
// carries on.

#include <QDir>
#include <QElapsedTimer>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "App.h"
#include "FolderItem.h"
#include "Hosts.h"
#include "LoopbackHttpServer.h"
#include "Monitor.h"
#include "NSStatusItemMBS.h"
#include "Network.h"

namespace {

// Records the name of each overridden start-up step instead of doing its work. The list keeps call
// order and repeats, so one comparison at the end checks that every step ran once and in sequence.
class StartupApp : public App {
public:
    QStringList steps;
    void GetStockData() override { steps << QStringLiteral("GetStockData"); }
    void CheckAddToLoginItems() override { steps << QStringLiteral("CheckAddToLoginItems"); }
    void CheckForUpdates() override { steps << QStringLiteral("CheckForUpdates"); }
};

TEST(WakeMonitorWithoutBus, IsNotValidAndStartUpCarriesOn)
{
    // A bus address where nothing listens, set before the first use of the system bus.
    QTemporaryDir dir;
    qputenv("DBUS_SYSTEM_BUS_ADDRESS",
            ("unix:path=" + QDir(dir.path()).filePath(QStringLiteral("no-bus"))).toLocal8Bit());
    // Both hosts point at a loopback address, so a request made during start-up stays on this
    // machine.
    const QString closed = QStringLiteral("127.0.0.1:%1").arg(ClosedLoopbackPort());
    Hosts::QuoteService = closed;
    Hosts::MakerServer = closed;
    Network::SetConnectedForTesting(false);
    NSStatusItemMBS::SetStatusAreaForTesting(true, 900);

    auto app = std::make_shared<StartupApp>();
    Application::SetCurrent(app);
    QElapsedTimer t;
    t.start();
    app->Event_Open();
    // Start-up has to come back within five seconds even though the bus cannot be reached.
    EXPECT_LT(t.elapsed(), 5000);
    // The monitor object must exist even without a bus; the assertion stops the test before the
    // next lines would dereference a null pointer.
    ASSERT_TRUE(app->SleepWakeMonitor);
    EXPECT_FALSE(app->SleepWakeMonitor->Valid());
    EXPECT_FALSE(app->SleepWakeMonitor->CallEvents);
    EXPECT_EQ(app->steps, (QStringList{QStringLiteral("GetStockData"), QStringLiteral("CheckAddToLoginItems"),
                                       QStringLiteral("CheckForUpdates")}));

    // These settings are static and outlast the test's own objects, so they are put back here.
    NSStatusItemMBS::SetStatusAreaForTesting(false);
    Network::SetConnectedForTesting(std::nullopt);
    Application::SetCurrent(nullptr);
}

}
