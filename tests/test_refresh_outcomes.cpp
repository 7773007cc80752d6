// Each outcome of a refresh, end to end: the connectivity test, the quote request against a
// server on 127.0.0.1, the reply's handling, and what the status item and the refresh timer are
// left with.

#include <gtest/gtest.h>

#include <QAction>
#include <QElapsedTimer>
#include <QMenu>
#include <QTest>

#include "App.h"
#include "ClassPriceUpdateTimer.h"
#include "ClassStockDataRetriever.h"
#include "CountingApp.h"
#include "Dictionary.h"
#include "Hosts.h"
#include "LoopbackHttpServer.h"
#include "MenuUpdater.h"
#include "NSImageMBS.h"
#include "NSMenuMBS.h"
#include "NSStatusItemMBS.h"
#include "Network.h"
#include "TestApp.h"
#include "TextWidth.h"

namespace {
// Qt refuses this name before asking any resolver: nothing leaves the machine.
const QString kUnresolvableHost = QStringLiteral("no-such-host-.invalid");
// The path alone, without the query that a request adds: replies are set and requests are counted
// under this string.
const QString kQuotePath = QStringLiteral("/d/quotes.csv");

// Counts what the socket delivers, so that a test knows when a request has ended.
class WatchedFetcher : public ClassStockDataRetriever {
public:
    void Event_PageReceived(const QString& url, int status, const InternetHeaders& headers,
                            const QString& content) override
    {
        // Counted first, then handed to the base class, so the program's own handling still runs
        // and the test looks at its real results.
        ++events;
        ClassStockDataRetriever::Event_PageReceived(url, status, headers, content);
    }
    void Event_Error(int code) override
    {
        ++events;
        ClassStockDataRetriever::Event_Error(code);
    }
    int events = 0;
};

// Unknown stands for a menu and a picture that do not fit together, such as a new menu beside an
// old picture. No case expects it, so a half-made update fails the comparison.
enum class Shown { Loading, Normal, NoConnection, ConnectionError, Unknown };

const char* Name(Shown s)
{
    switch (s) {
    case Shown::Loading: return "loading";
    case Shown::Normal: return "normal";
    case Shown::NoConnection: return "no connection";
    case Shown::ConnectionError: return "connection error";
    default: return "unknown";
    }
}

enum class Start { Loading, NoConnection, ConnectionError };

class RefreshOutcomes : public ::testing::Test {
protected:
    void SetUp() override
    {
        mSavedHosts = {Hosts::QuoteService, Hosts::ConnectivityFirst, Hosts::ConnectivitySecond};
        Hosts::QuoteService = server.hostAndPort();
        Hosts::ConnectivityFirst = QStringLiteral("127.0.0.1");
        Hosts::ConnectivitySecond = QStringLiteral("127.0.0.1");
        Network::SetConnectedForTesting(true);
        NSStatusItemMBS::SetStatusAreaForTesting(true, 0);
        server.clearRequests();

        // Start-up as the program runs it, up to the loading state.
        RemovePrefsFile();
        app = TestApp::Install<CountingApp>();
        app->EstablishPrefsFile();
        app->LoadPrefs();
        fetcher = std::make_shared<WatchedFetcher>();
        app->DataFetcher = fetcher;
        app->SetTimers();
        app->SetUpStatusItem();
        app->ShowLoadingMessage();
    }

    // Undoes SetUp and must stay its exact counterpart, because the table test also calls the two
    // by hand between cases. The fetcher is closed before the application is withdrawn, so that a
    // request still open does not run on into the next case.
    void TearDown() override
    {
        fetcher->Close();
        Application::SetCurrent(nullptr);
        Network::SetConnectedForTesting(std::nullopt);
        Hosts::QuoteService = mSavedHosts[0];
        Hosts::ConnectivityFirst = mSavedHosts[1];
        Hosts::ConnectivitySecond = mSavedHosts[2];
        RemovePrefsFile();
    }

    // The state the status item shows, read from its menu and picture.
    Shown State() const
    {
        const auto menu = app->StockMenu->Menu();
        const auto image = app->StockMenu->image();
        if (!menu || !image || menu->Count() == 0)
            return Shown::Unknown;
        // A menu with Quit alone belongs to the loading state, and the picture must agree: text
        // width plus 15. If "Loading..." measures 58 pixels, the picture has to be 73 wide.
        if (menu->Count() == 1 && menu->Item(0)->Title == QLatin1String("Quit"))
            return image->Width() == BoldWidth(QStringLiteral("Loading...")) + 15 ? Shown::Loading : Shown::Unknown;
        // Both failure states share this menu of 11 entries, so the width of the picture is what
        // tells them apart.
        if (menu->Item(0)->Title == QLatin1String("Symbols") && menu->Count() == 11) {
            if (image->Width() == BoldWidth(QStringLiteral("No Connection")) + 15)
                return Shown::NoConnection;
            if (image->Width() == BoldWidth(QStringLiteral("Connection Error")) + 15)
                return Shown::ConnectionError;
            return Shown::Unknown;
        }
        // The expected symbol, price and change come from the fetcher's own fields, so a picture
        // or menu left over from an earlier quote does not count as Normal.
        const auto& q = *app->DataFetcher;
        const int quoteWidth = BoldWidth(q.StockSymbol) + BoldWidth(q.StockPrice + " " + q.DayChange) + 20;
        if (menu->Count() == 24 && menu->Item(1)->Title == "Symbol: \t\t" + q.StockSymbol &&
            image->Width() == quoteWidth)
            return Shown::Normal;
        return Shown::Unknown;
    }

    int Period() const { return app->MyTimer->Period(); }

    LoopbackHttpServer server;
    std::shared_ptr<CountingApp> app;
    std::shared_ptr<WatchedFetcher> fetcher;

private:
    std::vector<QString> mSavedHosts;
};
}

TEST_F(RefreshOutcomes, EachOutcomeLeavesItsStateAndPeriod)
{
    const QByteArray quote = "\"AAPL\",123.45,\"6/15/2007\",\"4:00pm\",+1.5,122.00,124.10,121.90,12345678\r\n";
    struct Case {
        const char* outcome;
        Start start;
        bool connected;           // the machine's network
        QString connectivityHost; // both names of the connectivity test
        QString quoteHost;        // empty: the loopback server
        QString selection;
        QByteArray reply;
        bool requestSent;
        bool changes;             // false: picture, menu and period stay as they were
        Shown shown;
        int period;
        int status = 200;         // of the reply
    };
    const QString local = QStringLiteral("127.0.0.1");
    const QString closed = QStringLiteral("127.0.0.1:%1").arg(ClosedLoopbackPort());
    const Case cases[] = {
        {"no network", Start::Loading, false, local, "", "AAPL", quote, false, true, Shown::NoConnection, 5000},
        {"no name resolves", Start::Loading, true, kUnresolvableHost, "", "AAPL", quote, false, true,
         Shown::NoConnection, 5000},
        {"empty selection", Start::ConnectionError, true, local, "", "", quote, false, false, Shown::ConnectionError,
         5000},
        {"socket error 103", Start::Loading, true, local, kUnresolvableHost, "AAPL", quote, false, true,
         Shown::NoConnection, 5000},
        {"other socket error", Start::ConnectionError, true, local, closed, "AAPL", quote, false, false,
         Shown::ConnectionError, 5000},
        {"other socket error while loading", Start::Loading, true, local, closed, "AAPL", quote, false, false,
         Shown::Loading, 60000},
        {"error page", Start::Loading, true, local, "", "AAPL", "<HTML><BODY>Sorry</BODY></HTML>", true, true,
         Shown::ConnectionError, 5000},
        {"quote after no connection", Start::NoConnection, true, local, "", "AAPL", quote, true, true, Shown::Normal,
         60000},
        {"quote after loading", Start::Loading, true, local, "", "AAPL", quote, true, true, Shown::Normal, 60000},
        // Replies that cannot be a quote.
        {"empty reply", Start::Loading, true, local, "", "AAPL", "", true, true, Shown::ConnectionError, 5000},
        {"blank reply", Start::Loading, true, local, "", "AAPL", " \r\n", true, true, Shown::ConnectionError, 5000},
        {"plain text error page", Start::NoConnection, true, local, "", "AAPL", "Service Unavailable", true, true,
         Shown::ConnectionError, 5000, 503},
        {"quote line with an error status", Start::Loading, true, local, "", "AAPL", quote, true, true,
         Shown::ConnectionError, 5000, 500},
        {"2 MB single field", Start::Loading, true, local, "", "AAPL", QByteArray(2'000'000, 'A'), true, true,
         Shown::ConnectionError, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outcome);
        TearDown();
        SetUp();
        switch (c.start) {
        case Start::Loading: break;
        case Start::NoConnection: app->MyMenuUpdater->IndicateNoConnection(); break;
        case Start::ConnectionError: app->MyMenuUpdater->IndicateConnectionError(); break;
        }
        const auto menuBefore = app->StockMenu->Menu();
        const auto imageBefore = app->StockMenu->image();
        const int periodBefore = Period();

        Network::SetConnectedForTesting(c.connected);
        Hosts::ConnectivityFirst = c.connectivityHost;
        Hosts::ConnectivitySecond = c.connectivityHost;
        if (!c.quoteHost.isEmpty())
            Hosts::QuoteService = c.quoteHost;
        server.setReply(kQuotePath, c.status, c.reply);
        app->SetPref("selection", c.selection);

        app->GetStockData();
        // The connectivity test answers from the event loop, unless the network is down.
        ASSERT_TRUE(QTest::qWaitFor([&] { return app->answers == 1; }, 5000));
        EXPECT_EQ(app->tests, 1);
        // A request that went out ends in an event; wait for it.
        const bool asks = c.connected && c.connectivityHost == local && !c.selection.isEmpty();
        if (asks) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return fetcher->events > 0; }, 5000));
        }
        EXPECT_EQ(server.requestCount(kQuotePath), c.requestSent ? 1 : 0);

        EXPECT_EQ(State(), c.shown) << "shows " << Name(State());
        EXPECT_EQ(Period(), c.period);
        if (!c.changes) {
            EXPECT_EQ(app->StockMenu->Menu(), menuBefore);
            EXPECT_EQ(app->StockMenu->image(), imageBefore);
            EXPECT_EQ(Period(), periodBefore);
        } else {
            EXPECT_NE(app->StockMenu->Menu(), menuBefore);
        }
        if (c.shown == Shown::Normal) {
            EXPECT_EQ(app->StockMenu->Menu()->Item(0)->Title, "Name: \t\t\tApple");
        }
        // Every drawing leaves the item without title or highlight.
        EXPECT_EQ(app->StockMenu->Title(), QString());
        EXPECT_FALSE(app->StockMenu->HighlightMode());
    }
}

TEST_F(RefreshOutcomes, RefreshesAskedDuringTheConnectivityTestJoinIt)
{
    server.setReply(kQuotePath, 200, "GOOG,500.00,6/15/2007,4:00pm,-3.00,503.00,505.00,499.00,1000\n");
    // The timer, a wake and "Update Quote" all at once: one test, then one request.
    app->GetStockData();
    app->MyTimer->Event_Action();
    app->GetStockData();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fetcher->events == 1; }, 5000));
    QTest::qWait(100);
    EXPECT_EQ(app->tests, 1);
    EXPECT_EQ(fetcher->events, 1);
    EXPECT_EQ(server.requestCount(kQuotePath), 1);
    EXPECT_EQ(State(), Shown::Normal);

    // Once the test has answered, the next refresh runs its own.
    app->GetStockData();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fetcher->events == 2; }, 5000));
    EXPECT_EQ(app->tests, 2);
    EXPECT_EQ(server.requestCount(kQuotePath), 2);
}

TEST_F(RefreshOutcomes, NoQuoteMakesThePictureOrAMenuRowWiderThanItsBound)
{
    // The longest reply that is still a quote, with the widest letters and the longest numbers.
    const QByteArray symbol(3000, 'W');
    server.setReply(kQuotePath, 200, symbol + ",1e308,6/15/2007," + QByteArray(900, 'M') + ",-1e308,1e-308,1e308,1e308,1e308");
    app->SetPref("percentage", "True");
    app->GetStockData();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fetcher->events == 1; }, 5000));
    ASSERT_EQ(app->DataFetcher->StockSymbol, QString::fromLatin1(symbol));   // the quote keeps it whole

    const auto image = app->StockMenu->image();
    ASSERT_TRUE(image);
    EXPECT_LE(image->Width(), 2 * 300 + 20);
    EXPECT_GT(image->Width(), 300);
    const auto menu = app->StockMenu->Menu();
    ASSERT_EQ(menu->Count(), 23);   // no name for that symbol
    EXPECT_TRUE(menu->Item(0)->Title.startsWith("Symbol: \t\tWWW"));
    EXPECT_TRUE(menu->Item(0)->Title.endsWith(QChar(0x2026)));
    for (int i = 0; i < menu->Count(); ++i)
        EXPECT_LE(menu->Item(i)->Title.size(), 100) << i;

    // A quote of ordinary length is shown whole.
    server.setReply(kQuotePath, 200, "AAPL,625000.00,6/15/2007,4:00pm,+12345.00,612655.00,626000.00,611000.00,1234");
    app->GetStockData();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fetcher->events == 2; }, 5000));
    app->SetPref("percentage", "False");
    app->GetStockData();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fetcher->events == 3; }, 5000));
    EXPECT_EQ(State(), Shown::Normal);
    EXPECT_EQ(app->StockMenu->Menu()->Item(2)->Title, "Stock Price: \t\t625,000.00");
}

TEST_F(RefreshOutcomes, ChoosingASymbolShowsItsQuote)
{
    // Unquoted fields and a bare line feed, where the table test sends quotes and CR LF: both
    // forms must parse. The server answers with GOOG whatever was asked, so the selection is still
    // the default one and Google's row starts unchecked.
    server.setReply(kQuotePath, 200, "GOOG,500.00,6/15/2007,4:00pm,-3.00,503.00,505.00,499.00,1000\n");
    app->GetStockData();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fetcher->events == 1; }, 5000));
    ASSERT_EQ(State(), Shown::Normal);

    // The "Symbols" submenu, as the user sees it: the row for Google.
    std::unique_ptr<QMenu> menu(RenderToQMenu(app->StockMenu->Menu()));
    QMenu* symbols = nullptr;
    for (QAction* a : menu->actions())
        if (a->menu())
            symbols = a->menu();
    ASSERT_TRUE(symbols);
    // The menu is never put on the screen, so the signal is sent by hand; whatever the submenu
    // does on opening has then happened before its rows are searched.
    emit symbols->aboutToShow();
    QAction* google = nullptr;
    for (QAction* a : symbols->actions())
        if (a->text() == QLatin1String("GOOG - Google"))
            google = a;
    ASSERT_TRUE(google);
    EXPECT_FALSE(google->isChecked());

    // Choosing the row must store the selection and start a second request by itself; the test
    // does not call GetStockData again.
    google->trigger();
    EXPECT_EQ(app->Pref("selection"), "GOOG");
    ASSERT_TRUE(QTest::qWaitFor([&] { return fetcher->events == 2; }, 5000));
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_TRUE(server.requests().last().target.startsWith("/d/quotes.csv?s=GOOG&"));
    EXPECT_EQ(State(), Shown::Normal);
    EXPECT_EQ(app->StockMenu->Menu()->Item(1)->Title, "Symbol: \t\tGOOG");
    const auto sub = app->SymbolSelectSubMenu;
    // Exactly the chosen row carries the check mark. The space after GOOG keeps a longer symbol
    // with the same first letters from matching.
    for (int i = 0; i < sub->Count(); ++i) {
        EXPECT_EQ(sub->Item(i)->state, sub->Item(i)->Title.startsWith("GOOG ") ? 1 : 0) << i;
    }
}

// The replies that cannot be read whole, each as the quote service might send it.
struct UnreadableReply {
    const char* what;
    LoopbackHttpServer::Reply reply;
};

std::vector<UnreadableReply> UnreadableReplies()
{
    using B = LoopbackHttpServer::Behaviour;
    using F = LoopbackHttpServer::Framing;
    const qint64 over = HTTPSocket::kMaximumBodySize + 1;
    const QByteArray badCheck = GzipWithBadCheck("AAPL,123.45,6/15/2007,4:00pm,+1.5,122.00,124.10,121.90,12345678");
    LoopbackHttpServer::Reply cutShort{200, "AAPL,123.45", B::CloseEarly};
    return {
        {"over 8 MiB with its length", {200, {}, B::Stream, 0, over, F::Length}},
        {"over 8 MiB without a length", {200, {}, B::Stream, 0, over, F::UntilClose}},
        {"over 8 MiB chunked", {200, {}, B::Stream, 0, over, F::Chunked}},
        {"gzip with a bad check", {200, badCheck, B::Answer, 0, 0, F::Length, "text/plain", "gzip"}},
        {"a gzip bomb without a length", {200, {}, B::Stream, 0, 1'000'000'000, F::UntilClose, "text/plain", "gzip"}},
        {"cut short", cutShort},
        {"header lines for ever", {200, {}, B::EndlessHeaders}},
    };
}

TEST_F(RefreshOutcomes, RepliesThatCannotBeReadWholeAreConnectionErrors)
{
    const QByteArray quote = "AAPL,123.45,6/15/2007,4:00pm,+1.5,122.00,124.10,121.90,12345678";
    for (const UnreadableReply& c : UnreadableReplies()) {
        for (bool afterAQuote : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (afterAQuote ? ", after a quote" : ", while loading"));
            TearDown();
            SetUp();
            if (afterAQuote) {
                server.setReply(kQuotePath, 200, quote);
                app->GetStockData();
                ASSERT_TRUE(QTest::qWaitFor([&] { return fetcher->events == 1; }, 5000));
                ASSERT_EQ(State(), Shown::Normal);
                ASSERT_EQ(Period(), 60000);
            }
            const int before = fetcher->events;
            server.setReply(kQuotePath, c.reply);
            app->GetStockData();
            ASSERT_TRUE(QTest::qWaitFor([&] { return fetcher->events > before; }, 10000));
            EXPECT_EQ(State(), Shown::ConnectionError) << "shows " << Name(State());
            EXPECT_EQ(Period(), 5000);
            EXPECT_EQ(app->DataFetcher->StockPrice, afterAQuote ? "123.45" : "");
        }
    }
}

TEST_F(RefreshOutcomes, AfterAReplyThatCannotBeReadWholeTheNextTryComesFiveSecondsLater)
{
    // At start-up, as the program runs it: loading, then the first refresh.
    ASSERT_EQ(State(), Shown::Loading);
    server.setReply(kQuotePath, {200, {}, LoopbackHttpServer::Behaviour::Stream, 0, 100'000'000,
                                 LoopbackHttpServer::Framing::UntilClose});
    QElapsedTimer clock;
    clock.start();
    app->GetStockData();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fetcher->events == 1; }, 5000));
    EXPECT_EQ(State(), Shown::ConnectionError);

    // The server is itself again; the timer's next tick brings the quote.
    server.setReply(kQuotePath, 200, "AAPL,123.45,6/15/2007,4:00pm,+1.5,122.00,124.10,121.90,12345678");
    ASSERT_TRUE(QTest::qWaitFor([&] { return fetcher->events == 2; }, 7000)) << "no retry";
    // The rapid period's tick, counted from the timer's start just before the request.
    EXPECT_GE(clock.elapsed(), 4000);
    EXPECT_LT(clock.elapsed(), 6500);
    EXPECT_EQ(server.requestCount(kQuotePath), 2);
    EXPECT_EQ(State(), Shown::Normal);
    EXPECT_EQ(Period(), 60000);
}

TEST_F(RefreshOutcomes, ARefreshDuringEndlessHeaderLinesGoesOutAtOnce)
{
    // One header line every 10 ms: the reply would stream for many seconds before its bound.
    LoopbackHttpServer::Reply endless;
    endless.behaviour = LoopbackHttpServer::Behaviour::EndlessHeaders;
    endless.delayMs = 10;
    server.setReply(kQuotePath, endless);
    app->GetStockData();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.sending() == 1; }, 5000));
    QTest::qWait(200);

    // "Update Quote" while it streams: the new request reaches the server, the first is dropped.
    app->GetStockData();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestCount(kQuotePath) == 2; }, 2000));
    EXPECT_EQ(fetcher->events, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.sending() == 1; }, 2000)) << "the first connection is dropped";

    // The server is itself again, and a symbol is chosen: its quote is shown.
    server.setReply(kQuotePath, 200, "GOOG,500.00,6/15/2007,4:00pm,-3.00,503.00,505.00,499.00,1000\n");
    app->SetPref("selection", QStringLiteral("GOOG"));
    app->GetStockData();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fetcher->events == 1; }, 5000));
    EXPECT_EQ(server.requestCount(kQuotePath), 3);
    EXPECT_EQ(State(), Shown::Normal);
    EXPECT_EQ(app->StockMenu->Menu()->Item(1)->Title, "Symbol: \t\tGOOG");
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.sending() == 0; }, 2000));
}
