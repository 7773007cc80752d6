// The connectivity test against a DNS server that never answers, through the program's real
// resolver path: the event loop stays free, the refresh ends in the no-connection state once the
// lookups' wait is over, refreshes asked meanwhile join the test under way, and the quote comes
// back at the next refresh once the names resolve.
//
// The resolver is pointed at a silent server on 127.0.0.1 in a private mount and network
// namespace: the test program runs itself again there (under `unshare`, as root), with its own
// resolv.conf, hosts and nsswitch.conf bound over the machine's.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QTest>
#include <algorithm>

#include "App.h"
#include "ClassPriceUpdateTimer.h"
#include "CountingApp.h"
#include "FolderItem.h"
#include "Hosts.h"
#include "LoopbackHttpServer.h"
#include "NSImageMBS.h"
#include "NSMenuMBS.h"
#include "NSStatusItemMBS.h"
#include "Network.h"
#include "SilentResolver.h"
#include "TestApp.h"
#include "TextWidth.h"
#include "TimerDelay.h"

namespace {

const char* const kInNamespace = "ZENTRILO_TEST_SILENT_RESOLVER";
// Names under a domain reserved for testing; in the namespace only the hosts file can hold them.
const QString kFirst = QStringLiteral("connectivity-one.zentrilo.test");
const QString kSecond = QStringLiteral("connectivity-two.zentrilo.test");
const QString kQuotePath = QStringLiteral("/d/quotes.csv");

bool ShowsNoConnection(const class App& app)
{
    const auto menu = app.StockMenu->Menu();
    const auto image = app.StockMenu->image();
    return menu && image && menu->Count() == 11 && menu->Item(0)->Title == QLatin1String("Symbols") &&
           image->Width() == BoldWidth(QStringLiteral("No Connection")) + 15;
}

bool ShowsQuote(const class App& app)
{
    const auto menu = app.StockMenu->Menu();
    return menu && menu->Count() == 24 && menu->Item(1)->Title == QLatin1String("Symbol: \t\tAAPL");
}

// How late zero-interval timers fire while the event loop runs for ms milliseconds: the worst.
qint64 RunMeasuringTimerDelay(int ms)
{
    qint64 worst = 0;
    QElapsedTimer total;
    total.start();
    while (total.elapsed() < ms) {
        worst = std::max(worst, ZeroTimerDelay());
        QTest::qWait(20);
    }
    return worst;
}

void TheRunInTheNamespace()
{
    ASSERT_TRUE(BringLoopbackUp());
    SilentDnsServer dns;
    ASSERT_TRUE(dns.Listen());
    LoopbackHttpServer server;
    server.setReply(kQuotePath, 200, "AAPL,123.45,6/15/2007,4:00pm,+1.5,122.00,124.10,121.90,12345678");
    server.setReply(QStringLiteral("/versions/zentrilo.txt"), 200, "Zentrilo,100,100");
    Hosts::QuoteService = server.hostAndPort();
    Hosts::MakerServer = server.hostAndPort();
    Hosts::ConnectivityFirst = kFirst;
    Hosts::ConnectivitySecond = kSecond;
    Network::SetConnectedForTesting(true);
    NSStatusItemMBS::SetStatusAreaForTesting(true, 0);
    SetApplicationFolderForTesting(QDir::tempPath());

    // The real start-up: it returns with the status item up and the first refresh under way.
    RemovePrefsFile();
    auto app = TestApp::Install<CountingApp>();
    QElapsedTimer clock;
    clock.start();
    app->Event_Open();
    EXPECT_LT(clock.elapsed(), 1000);
    ASSERT_TRUE(app->StockMenu);
    EXPECT_TRUE(app->StockMenu->image());
    EXPECT_EQ(app->tests, 1);
    EXPECT_EQ(app->answers, 0);

    // While the resolver is silent the event loop serves everything at once, and a refresh
    // asked meanwhile (a tick, "Update Quote") joins the test under way.
    EXPECT_LT(RunMeasuringTimerDelay(1000), 100);
    app->MyTimer->Event_Action();
    app->GetStockData();
    EXPECT_EQ(app->tests, 1);
    EXPECT_LT(RunMeasuringTimerDelay(2500), 100);
    EXPECT_EQ(app->answers, 0);

    // The lookups' wait ends: no connection, and the rapid period.
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->answers == 1; }, 5000));
    const qint64 answeredAfter = clock.elapsed();
    EXPECT_GE(answeredAfter, Network::kLookupLimitMs - 100);
    EXPECT_LT(answeredAfter, Network::kLookupLimitMs + 1000);
    EXPECT_EQ(app->tests, 1);
    EXPECT_TRUE(ShowsNoConnection(*app));
    EXPECT_EQ(app->MyTimer->Period(), 5000);
    EXPECT_EQ(server.requestCount(kQuotePath), 0);
    // The resolver really was asked, for both names.
    EXPECT_TRUE(dns.Asked(kFirst));
    EXPECT_TRUE(dns.Asked(kSecond));

    // The names resolve again (the resolver's earlier lookups are still waiting for the silent
    // server): the next tick of the rapid period brings the quote.
    QFile hosts(qEnvironmentVariable("ZENTRILO_TEST_HOSTS_FILE"));
    ASSERT_TRUE(hosts.open(QIODevice::Append));
    hosts.write("127.0.0.1 " + kFirst.toLatin1() + " " + kSecond.toLatin1() + "\n");
    hosts.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ShowsQuote(*app); }, 5000 + 1500));
    EXPECT_EQ(app->tests, 2);
    EXPECT_EQ(server.requestCount(kQuotePath), 1);
    EXPECT_EQ(app->MyTimer->Period(), 60000);

    app->MyTimer->SetMode(Timer::ModeOff);
    Application::SetCurrent(nullptr);
    RemovePrefsFile();
}

TEST(SilentResolver, TheEventLoopStaysFreeAndTheRefreshEndsWithoutAConnection)
{
    if (qEnvironmentVariableIsSet(kInNamespace)) {
        TheRunInTheNamespace();
        return;
    }
    // The resolver gives up well after the program's own wait of 5 seconds.
    SilentResolverNamespace resolver;
    ASSERT_TRUE(resolver.Prepare());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZENTRILO_TEST_HOSTS_FILE"), resolver.HostsFile());
    const auto run =
        resolver.RunTest(QStringLiteral("SilentResolver.TheEventLoopStaysFreeAndTheRefreshEndsWithoutAConnection"),
                         kInNamespace, env);
    EXPECT_TRUE(run.passed) << run.output.toStdString();
}

}
