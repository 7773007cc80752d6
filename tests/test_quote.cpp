// The quote refresh: the HTTP socket, the connectivity test, the quote request and the parsing of
// the reply, against real HTTP servers on 127.0.0.1.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QTest>
#include <QFile>
#include <optional>

#include "App.h"
#include "ClassPriceUpdateTimer.h"
#include "ClassStockDataRetriever.h"
#include "Date.h"
#include "Dictionary.h"
#include "HTTPSocket.h"
#include "Hosts.h"
#include "LoopbackHttpServer.h"
#include "MenuUpdater.h"
#include "Network.h"
#include "TextFunctions.h"

// GoogleTest finds this through the argument's own namespace. QString is a global type, so the
// function must stay in the global namespace, outside the unnamed one below, or failure messages
// fall back to a generic dump of the string.
void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The path without its query. Replies are registered under it, while the requests that arrive
// carry "?s=...&f=..." behind it.
const QString kQuotePath = "/d/quotes.csv";
// Qt refuses this name before asking any resolver, so the test sends nothing off the machine.
const QString kUnresolvableHost = "no-such-host-.invalid";

// Records the state changes the fetcher asks for.
class RecordingMenuUpdater : public MenuUpdater {
public:
    // Two separate counts, because the tests tell "no connection" from "connection error" and also
    // check that neither was raised twice. They run on until a test sets them back to 0.
    int noConnection = 0;
    int connectionError = 0;
    void IndicateNoConnection() override { ++noConnection; }
    void IndicateConnectionError() override { ++connectionError; }
};

// Counts the full rebuilds instead of drawing.
class TestApp : public App {
public:
    // Goes up by one for a reply that was parsed and shown, which makes it the sign of success the
    // tests wait for. The override does not call App::DrawMenu, so nothing is drawn.
    int drawn = 0;
    void DrawMenu() override { ++drawn; }
};

// The eleven texts, in declaration order.
struct Quote {
    // The order matters: the expected values below are written as plain lists of texts and TextsOf
    // fills the struct the same way. With one type for all members, two that were swapped would
    // still compile.
    QString StockPrice, Volume, Open, DayHigh, DayLow, QuotationDate, QuotationTime, StockSymbol,
        DayChange, DayPercentChange, StockName;
    // EXPECT_EQ needs this operator. Being defaulted, it takes in a member added later without
    // further change.
    bool operator==(const Quote&) const = default;
};

// Lives in the unnamed namespace beside Quote, where GoogleTest's lookup by argument type finds
// it.
void PrintTo(const Quote& q, std::ostream* os)
{
    // A list of pointers, so that the loop does not copy eleven strings. It has to follow the
    // declaration order for a printed failure to be matched to the members.
    for (const QString* s : {&q.StockPrice, &q.Volume, &q.Open, &q.DayHigh, &q.DayLow,
                             &q.QuotationDate, &q.QuotationTime, &q.StockSymbol, &q.DayChange,
                             &q.DayPercentChange, &q.StockName})
        *os << '"' << s->toStdString() << "\" ";
}

// Gives copies, not references, so a result kept as "before" still holds the old texts after the
// fetcher has handled another reply.
Quote TextsOf(const ClassStockDataRetriever& f)
{
    return {f.StockPrice, f.Volume, f.Open, f.DayHigh, f.DayLow, f.QuotationDate, f.QuotationTime,
            f.StockSymbol, f.DayChange, f.DayPercentChange, f.StockName};
}

// Friday 15 June 2007, 16:30 local time.
const QDateTime kNow(QDate(2007, 6, 15), QTime(16, 30));

// Runs the real fetcher, timer and preferences, with only the drawing and the menu states replaced
// by counters. Tests enter in two ways: Receive hands a reply straight to the parser, while
// app->GetStockData() takes the whole route through the connectivity test and an HTTP request to
// the loopback server.
class QuoteRefresh : public ::testing::Test {
protected:
    // The hosts, the network state and the clock are statics shared by the whole test program, so
    // what is changed here has to be undone in TearDown or it leaks into later tests.
    void SetUp() override
    {
        // TearDown reads these back by index: 0 is the quote service, 1 and 2 are the connectivity
        // names.
        mSavedHosts = {Hosts::QuoteService, Hosts::ConnectivityFirst, Hosts::ConnectivitySecond};
        Hosts::QuoteService = server.hostAndPort();
        // A numeric address needs no name server, so by default the connectivity test succeeds on
        // a machine without a network.
        Hosts::ConnectivityFirst = "127.0.0.1";
        Hosts::ConnectivitySecond = "127.0.0.1";
        Network::SetConnectedForTesting(true);
        // With the clock fixed, "Today" and the weekday names in the expected texts do not depend
        // on the day the tests run.
        Date::SetNowForTesting(kNow);

        app = std::make_shared<TestApp>();
        Application::SetCurrent(app);
        app->PrefsDictionary = std::make_shared<Dictionary>();
        // Symbols and names are matched by position, and the lists are uneven on purpose: AAPL
        // stands at positions 0 and 3, and IBM at position 4 has no name, since the names end at
        // position 3.
        SetPref("stocksymbols", "AAPL,GOOG,^DJI,AAPL,IBM");
        SetPref("stocknames", "Apple,Google,Dow Jones,Second Apple");
        SetPref("selection", "AAPL");
        // Corresponds to the normal period of 60000 ms that tests expect after a good reply. It
        // differs from the 5000 ms of RapidCheck, so Period() shows which of the two is in force.
        SetPref("updatefrequency", "1");
        app->DataFetcher = std::make_shared<ClassStockDataRetriever>();
        app->MyTimer = std::make_shared<ClassPriceUpdateTimer>();
        app->MyTimer->StartTimer();
        // Kept under its own type as well, so that tests can read the counters that the app's
        // MenuUpdater pointer does not offer.
        updater = std::make_shared<RecordingMenuUpdater>();
        app->MyMenuUpdater = updater;
    }

    void TearDown() override
    {
        // Closing comes first: it abandons a request still in flight, so that no late event runs
        // once there is no current application.
        app->DataFetcher->Close();
        Application::SetCurrent(nullptr);
        Date::SetNowForTesting(QDateTime());
        Network::SetConnectedForTesting(std::nullopt);
        Hosts::QuoteService = mSavedHosts[0];
        Hosts::ConnectivityFirst = mSavedHosts[1];
        Hosts::ConnectivitySecond = mSavedHosts[2];
    }

    void SetPref(const QString& key, const QString& value) { app->PrefsDictionary->SetValue(key, value); }
    ClassStockDataRetriever& fetcher() { return *app->DataFetcher; }
    // Calls the event handler directly, with an empty URL and no headers. No event loop is
    // involved, so the results can be checked as soon as it returns.
    void Receive(const QString& content, int status = 200) { fetcher().Event_PageReceived("", status, {}, content); }
    // Waits until the reply has been handled one way or another.
    bool WaitForOutcome(int drawnBefore = 0)
    {
        // Only the redraws are compared with an earlier count. The two error counters are compared
        // with 0, so a caller that had an error before must reset them, or the wait ends at once.
        // The result is false if nothing has happened within five seconds.
        return QTest::qWaitFor([&] {
            return app->drawn > drawnBefore || updater->noConnection > 0 || updater->connectionError > 0;
        }, 5000);
    }

    // Declared before app, and so destroyed after it: the server is still there while the app and
    // its fetcher go away.
    LoopbackHttpServer server;
    std::shared_ptr<TestApp> app;
    std::shared_ptr<RecordingMenuUpdater> updater;

private:
    std::vector<QString> mSavedHosts;
};

// Field order: symbol, price, date, time, change, open, day high, day low, volume.
const QString kLine = "AAPL,123.45,6/15/2007,4:00pm,+1.5,122.00,124.10,121.90,12345678";
// The percentage is the change against the open: 1.5 / 122.00 is 1.2295 %, shown as +1.23%.
// Against the price of 123.45 it would be +1.22%, so the two cannot be confused. The date is that
// of the fixed clock, hence "Today".
const Quote kParsed = {"123.45", "12,345,678", "122.00", "124.10", "121.90", "Today", "4:00pm",
                       "AAPL", "+1.50", "+1.23%", "Apple"};

// Quotes around fields, a line end of either kind and surplus fields at the end must make no
// difference to the eleven texts.
TEST_F(QuoteRefresh, QuotedFieldsAndALineEndGiveTheSameTexts)
{
    const QString quoted =
        "\"AAPL\",\"123.45\",\"6/15/2007\",\"4:00pm\",\"+1.5\",\"122.00\",\"124.10\",\"121.90\",\"12345678\"";
    for (const QString& reply : {kLine, quoted, kLine + "\r\n", quoted + "\n", kLine + ",extra,fields"}) {
        SCOPED_TRACE(reply.toStdString());
        // A new fetcher for each spelling. With the same one, the texts of the first reply would
        // still be there and could hide that a later one was not parsed.
        auto fresh = std::make_shared<ClassStockDataRetriever>();
        app->DataFetcher = fresh;
        Receive(reply);
        EXPECT_EQ(TextsOf(*fresh), kParsed);
    }
}

// Anything that gets as far as the parser gives a full set of texts: a number that is missing or
// unreadable counts as 0, while date, time and symbol are shown as they came.
TEST_F(QuoteRefresh, RepliesThatAreNotQuotesAreParsedAsWellAsTheyGo)
{
    struct Case {
        QString reply;
        Quote expected;
    };
    // Numbers below 1 lose their leading zero, so -0.27 becomes "-.27" and 0 becomes ".00". A
    // change of -0.6 on an open of 120 gives "-.50%". With an open of 0 the percentage is "N/A",
    // unless the change is 0 too, which gives ".00%". In the last case 1e308 / 1e-308 overflows a
    // double to infinity, which also ends as "N/A". IBM has an empty name because the list of
    // names is shorter than that of symbols.
    const Case cases[] = {
        {"XYZ,N/A,N/A,N/A,N/A,N/A,N/A,N/A,N/A",
         {".00", "0", ".00", ".00", ".00", "N/A", "N/A", "XYZ", ".00", ".00%", ""}},
        {"GOOG,500", {"500.00", "0", ".00", ".00", ".00", "", "", "GOOG", ".00", ".00%", "Google"}},
        // A change against an open of 0 has no percentage.
        {"IBM,1,6/15/2007,t,2.5,0,1,1,1", {"1.00", "1", ".00", "1.00", "1.00", "Today", "t", "IBM",
                                           "+2.50", "N/A", ""}},
        {"IBM,1,6/15/2007,t,-0.27,N/A,1,1,1", {"1.00", "1", ".00", "1.00", "1.00", "Today", "t", "IBM",
                                               "-.27", "N/A", ""}},
        {"IBM,1,6/15/2007,t,0,0,1,1,0", {"1.00", "0", ".00", "1.00", "1.00", "Today", "t", "IBM",
                                         ".00", ".00%", ""}},
        {"IBM,1,x,t,-0.6,120,1,1,1", {"1.00", "1", "120.00", "1.00", "1.00", "x", "t", "IBM", "-.60",
                                      "-.50%", ""}},
        // Numbers too large for any ratio.
        {"IBM,1e308,x,t,1e308,1e-308,1,1,1e308",
         {Format(1e308, "###,###.00"), Format(1e308, "###,###,###,###"), ".00", "1.00", "1.00", "x",
          "t", "IBM", Format(1e308, "+###,###.00;-###,###.00;###,###.00"), "N/A", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.toStdString());
        auto fresh = std::make_shared<ClassStockDataRetriever>();
        app->DataFetcher = fresh;
        Receive(c.reply);
        EXPECT_EQ(TextsOf(*fresh), c.expected);
    }
}

// "Not listed" and "listed without a name" differ. ZZZ is not among the symbols and leaves the
// previous name standing; IBM is, at position 4, but the four names end at position 3, so its name
// becomes empty.
TEST_F(QuoteRefresh, TheNameComesFromTheFirstMatchingPosition)
{
    struct Step {
        QString symbol;
        QString expectedName;
    };
    // One fetcher through all steps: a symbol that is not listed keeps the name before it.
    const Step steps[] = {
        {"ZZZ", ""},              // nothing matched yet
        {"AAPL", "Apple"},        // listed twice: the first position counts
        {"ZZZ", "Apple"},
        {"^DJI", "Dow Jones"},
        {"IBM", ""},              // past the end of the names
        {"goog", "Google"},       // letter case does not count
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.symbol.toStdString());
        // Only the symbol matters here; the other fields are fillers that parse without trouble.
        Receive(s.symbol + ",1,x,t,0,1,1,1,1");
        EXPECT_EQ(fetcher().StockName, s.expectedName);
    }
}

TEST_F(QuoteRefresh, EveryParsedReplyRestoresTheNormalPeriodAndRedraws)
{
    // Starts from the short period, because on a timer already at 60000 ms the return to normal
    // could not be seen.
    app->MyTimer->RapidCheck();
    ASSERT_EQ(app->MyTimer->Period(), 5000);
    Receive(kLine);
    EXPECT_EQ(app->MyTimer->Period(), 60000);
    EXPECT_EQ(app->drawn, 1);
    EXPECT_EQ(updater->connectionError + updater->noConnection, 0);
}

TEST_F(QuoteRefresh, RepliesThatCannotBeQuotesAreConnectionErrors)
{
    // A good reply first, so that there are real texts which a rejected reply could wrongly
    // overwrite.
    Receive(kLine);
    Quote before = TextsOf(fetcher());
    struct Case {
        const char* what;
        QString reply;
        int status;
        bool errorPage;
    };
    // "AAPL," takes 5 characters, and 4091 digits bring the line to exactly 4096, the longest
    // reply still parsed. The next case adds one digit and is rejected at 4097.
    const QString longest = "AAPL," + QString(4096 - 5, QLatin1Char('1'));
    // HTML is looked for in any letter case and anywhere but at the very first character: "<HTML>"
    // has it at index 1 and is rejected, while "HTML,1,x,..." passes as a quote for a symbol of
    // that name. The status counts apart from the content: a good line fails with 500 and passes
    // with 399.
    const Case cases[] = {
        {"HTML page", "<HTML><body>Service unavailable</body></HTML>", 200, true},
        {"html page", "<!DOCTYPE html>\n<html><body>502</body></html>", 200, true},
        {"HTML in the last field", "AAPL,1,2,3,4,5,6,7,HTML", 200, true},
        {"HTML at the first character", "HTML,1,x,t,0,1,1,1,1", 200, false},
        {"empty", "", 200, true},
        {"blanks and line ends", " \t\r\n ", 200, true},
        {"plain text error status", "Service Unavailable", 503, true},
        {"a quote line with an error status", kLine, 500, true},
        {"a quote line with status 399", kLine, 399, false},
        {"a line as long as a reply may be", longest, 200, false},
        {"one character longer", longest + "1", 200, true},
        {"a 2 MB field", QString(2'000'000, QLatin1Char('A')), 200, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app->drawn = 0;
        updater->connectionError = 0;
        // Needed in every round, since an accepted reply puts the period back to 60000 ms and the
        // next error case expects to find it at 5000.
        app->MyTimer->RapidCheck();
        Receive(c.reply, c.status);
        if (c.errorPage) {
            EXPECT_EQ(updater->connectionError, 1);
            EXPECT_EQ(app->drawn, 0);
            EXPECT_EQ(app->MyTimer->Period(), 5000);
            // An error page leaves the last good quote standing, so the menu still has figures to
            // show.
            EXPECT_EQ(TextsOf(fetcher()), before);
        } else {
            EXPECT_EQ(updater->connectionError, 0);
            EXPECT_EQ(app->drawn, 1);
            EXPECT_EQ(app->MyTimer->Period(), 60000);
            EXPECT_EQ(fetcher().StockSymbol, c.reply.section(',', 0, 0));
            // The accepted reply has changed the texts, so it becomes what the following error
            // cases are compared with.
            before = TextsOf(fetcher());
        }
    }
}

// A weekday name is used while the quote's date, taken at midnight, lies less than 4 days (345600
// seconds) before now. Later dates get one too, without limit: 6/15/2008 gives "Sunday". A field
// that is no date, such as 2/30/2007, is shown unchanged.
TEST_F(QuoteRefresh, TheQuoteDateIsWorded)
{
    struct Case {
        QDateTime now;
        QString field;
        QString expected;   // empty: the short date of the field
    };
    // For the boundary: from this moment back to 6/11 at 0:00 it is exactly 345600 seconds, which
    // already gives the short date. One second earlier it is 345599, which still gives "Monday".
    const QDateTime midnight(QDate(2007, 6, 15), QTime(0, 0));
    const Case cases[] = {
        {kNow, "6/15/2007", "Today"},
        {kNow, "2007-06-15", "Today"},
        {kNow, "6/14/2007", "Thursday"},
        {kNow, "6/12/2007", "Tuesday"},           // 3 days 16.5 hours before
        {kNow, "6/11/2007", ""},                  // 4 days 16.5 hours before
        {kNow, "1/2/2006", ""},
        {kNow, "6/20/2007", "Wednesday"},         // later than now
        {kNow, "6/15/2008", "Sunday"},
        {midnight, "6/11/2007", ""},              // exactly 345600 seconds before
        {midnight.addSecs(-1), "6/11/2007", "Monday"},
        {kNow, "N/A", "N/A"},
        {kNow, "4:00pm", "4:00pm"},
        {kNow, "2/30/2007", "2/30/2007"},
        {kNow, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.now.toString(Qt::ISODate) + " " + c.field).toStdString());
        Date::SetNowForTesting(c.now);
        Receive("AAPL,1," + c.field + ",t,0,1,1,1,1");
        QString expected = c.expected;
        Date parsed;
        // The short date is worked out by the program's own Date class, so the test does not
        // depend on the format it uses. An empty field does not parse, so there the expected text
        // stays empty.
        if (expected.isEmpty() && ParseDate(c.field, parsed))
            expected = parsed.ShortDate();
        EXPECT_EQ(fetcher().QuotationDate, expected);
    }
}

TEST_F(QuoteRefresh, ARefreshRequestsTheSelectedSymbol)
{
    struct Case {
        QString symbol;
        QByteArray target;
    };
    // Characters with a meaning in URLs must be escaped. An unescaped # in "A#B" would start a
    // fragment, and the server would be asked for "A" without the f and e parameters. Dots and
    // letter case go through untouched.
    const Case cases[] = {
        {"AAPL", "/d/quotes.csv?s=AAPL&f=sl1d1t1c1ohgv&e=.csv"},
        {"0269.HK", "/d/quotes.csv?s=0269.HK&f=sl1d1t1c1ohgv&e=.csv"},
        {"^DJI", "/d/quotes.csv?s=%5EDJI&f=sl1d1t1c1ohgv&e=.csv"},
        {"fte.pa", "/d/quotes.csv?s=fte.pa&f=sl1d1t1c1ohgv&e=.csv"},
        {"A#B", "/d/quotes.csv?s=A%23B&f=sl1d1t1c1ohgv&e=.csv"},
    };
    server.setReply(kQuotePath, 200, kLine.toUtf8());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol.toStdString());
        // The earlier case's request would otherwise be counted again, and requests()[0] would be
        // the wrong one.
        server.clearRequests();
        SetPref("selection", c.symbol);
        // The counter is not reset in this loop, so the wait needs the count from before the
        // refresh to recognise the new redraw.
        const int drawn = app->drawn;
        app->GetStockData();
        ASSERT_TRUE(WaitForOutcome(drawn));
        ASSERT_EQ(server.requests().size(), 1);
        EXPECT_EQ(server.requests()[0].method, "GET");
        EXPECT_EQ(server.requests()[0].target, c.target);
    }
    EXPECT_EQ(TextsOf(fetcher()), kParsed);
}

// The connection is tested before the selection is looked at: with an empty selection and the
// network down the missing connection is still reported, and with the network up an empty
// selection passes in silence.
TEST_F(QuoteRefresh, NoRequestWithoutAConnectionOrASymbol)
{
    server.setReply(kQuotePath, 200, kLine.toUtf8());
    struct Case {
        const char* name;
        bool connected;
        QString first, second, selection;
        int noConnection;
    };
    const Case cases[] = {
        {"network down", false, "127.0.0.1", "127.0.0.1", "AAPL", 1},
        {"no name resolves", true, kUnresolvableHost, kUnresolvableHost, "AAPL", 1},
        {"empty selection", true, "127.0.0.1", "127.0.0.1", "", 0},
        {"empty selection, network down", false, "127.0.0.1", "127.0.0.1", "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        updater->noConnection = 0;
        Network::SetConnectedForTesting(c.connected);
        Hosts::ConnectivityFirst = c.first;
        Hosts::ConnectivitySecond = c.second;
        SetPref("selection", c.selection);
        app->GetStockData();
        // There is no event to wait for when nothing should happen. The pause runs the event loop,
        // so that a request sent by mistake would reach the server and be counted.
        QTest::qWait(100);
        EXPECT_EQ(server.requests().size(), 0);
        EXPECT_EQ(updater->noConnection, c.noConnection);
        EXPECT_EQ(app->drawn, 0);
    }
}

// The connectivity test's answer, once it has come.
std::optional<bool> TestConnection(class App& app)
{
    std::optional<bool> answer;
    // Counted apart from the answer itself, because a second call with the same value could not be
    // seen in the optional.
    int answers = 0;
    app.ConnectionAvailable([&](bool available) {
        answer = available;
        ++answers;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return answers > 0; }, 5000));
    QTest::qWait(50);   // a second answer would come by now
    EXPECT_LE(answers, 1);
    // Still empty if no answer came. An empty optional equals neither true nor false, so a
    // caller's comparison then fails whichever it expects.
    return answer;
}

TEST_F(QuoteRefresh, EitherConnectivityNameIsEnough)
{
    server.setReply(kQuotePath, 200, kLine.toUtf8());
    for (const auto& [first, second] : {std::pair{kUnresolvableHost, QString("127.0.0.1")},
                                        std::pair{QString("127.0.0.1"), kUnresolvableHost},
                                        std::pair{QString("localhost"), kUnresolvableHost}}) {
        SCOPED_TRACE((first + " " + second).toStdString());
        Hosts::ConnectivityFirst = first;
        Hosts::ConnectivitySecond = second;
        EXPECT_EQ(TestConnection(*app), true);
    }
    Hosts::ConnectivityFirst = Hosts::ConnectivitySecond = kUnresolvableHost;
    EXPECT_EQ(TestConnection(*app), false);
    // Without a network the names are not looked up: the answer comes at once.
    Network::SetConnectedForTesting(false);
    Hosts::ConnectivityFirst = Hosts::ConnectivitySecond = "127.0.0.1";
    std::optional<bool> answer;
    app->ConnectionAvailable([&](bool available) { answer = available; });
    // Checked without running the event loop in between, so the callback must have been called
    // inside ConnectionAvailable itself.
    EXPECT_EQ(answer, false);
}

// The rules that Receive exercises directly, now over the whole route: connectivity test, HTTP
// request, socket event and parser. The counters start from 0 in each round, which lets
// WaitForOutcome run with its default.
TEST_F(QuoteRefresh, RepliesFromTheServerLeadToTheirStates)
{
    struct Case {
        const char* name;
        LoopbackHttpServer::Reply reply;
        int drawn, connectionError;
    };
    const Case cases[] = {
        {"quote", {200, kLine.toUtf8(), LoopbackHttpServer::Behaviour::Answer, 0}, 1, 0},
        {"error page", {200, "<HTML><BODY>Error</BODY></HTML>", LoopbackHttpServer::Behaviour::Answer, 0}, 0, 1},
        {"404 page", {404, "<html><body>Not Found</body></html>", LoopbackHttpServer::Behaviour::Answer, 0}, 0, 1},
        {"empty body", {200, "", LoopbackHttpServer::Behaviour::Answer, 0}, 0, 1},
        {"503 plain text", {503, "Service Unavailable", LoopbackHttpServer::Behaviour::Answer, 0}, 0, 1},
        {"2 MB single field", {200, QByteArray(2'000'000, 'A'), LoopbackHttpServer::Behaviour::Answer, 0}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->drawn = 0;
        updater->connectionError = 0;
        server.setReply(kQuotePath, c.reply);
        app->GetStockData();
        ASSERT_TRUE(WaitForOutcome());
        EXPECT_EQ(app->drawn, c.drawn);
        EXPECT_EQ(updater->connectionError, c.connectionError);
        EXPECT_EQ(updater->noConnection, 0);
    }
}

TEST_F(QuoteRefresh, TheReplyIsReadInTheCharacterSetItsHeaderDeclares)
{
    struct Case {
        QByteArray contentType;
        QByteArray symbolField;
    };
    // The byte E9 in ISO-8859-1 and the bytes C3 A9 in UTF-8 are the same letter, so the four
    // replies must give one symbol. The charset may be quoted and in capitals, and a type without
    // a charset is read as UTF-8.
    const Case cases[] = {
        {"text/plain; charset=iso-8859-1", "caf\xe9"},
        {"text/csv; charset=\"ISO-8859-1\"", "caf\xe9"},
        {"text/plain; charset=utf-8", "caf\xc3\xa9"},
        {"text/plain", "caf\xc3\xa9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contentType.toStdString());
        LoopbackHttpServer::Reply reply;
        reply.body = c.symbolField + ",123.45,6/15/2007,4:00pm,+1.5,122.00,124.10,121.90,12345678";
        reply.contentType = c.contentType;
        server.setReply(kQuotePath, reply);
        const int drawn = app->drawn;
        app->GetStockData();
        ASSERT_TRUE(WaitForOutcome(drawn));
        EXPECT_EQ(fetcher().StockSymbol, QString::fromUtf8("caf\xc3\xa9"));
        EXPECT_EQ(fetcher().StockPrice, "123.45");
    }
}

// A fetcher that shows when an error has arrived.
class ErrorCountingFetcher : public ClassStockDataRetriever {
public:
    int errors = 0, lastCode = 0;
    // Counts the error and then lets the real handler act in the same call. A wait on the counter
    // therefore ends only after the fetcher's own reaction, and the state can be checked straight
    // away.
    void Event_Error(int code) override
    {
        ++errors;
        lastCode = code;
        ClassStockDataRetriever::Event_Error(code);
    }
};

// Three kinds of failure with three outcomes: a refused connection changes nothing on display, a
// reply cut short is shown as a connection error, and only an unresolvable quote host is shown as
// no connection.
TEST_F(QuoteRefresh, OnlyANameThatCannotBeResolvedMeansNoConnection)
{
    auto counting = std::make_shared<ErrorCountingFetcher>();
    app->DataFetcher = counting;
    Receive(kLine);
    app->drawn = 0;
    const Quote before = TextsOf(fetcher());
    LoopbackHttpServer::Reply early;
    early.behaviour = LoopbackHttpServer::Behaviour::CloseEarly;
    // Two fields are enough for the parser, as "GOOG,500" shows above. If the cut-off text were
    // passed on as a page, it would appear as a quote, so the failure has to be caught in the
    // socket.
    early.body = "AAPL,1";
    server.setReply(kQuotePath, early);
    struct Case {
        const char* what;
        QString host;
        int connectionError;   // 0: ignored
    };
    const Case cases[] = {
        {"refused", QString("127.0.0.1:%1").arg(ClosedLoopbackPort()), 0},
        // A reply that cannot be read whole fails like an error page.
        {"cut short", server.hostAndPort(), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Hosts::QuoteService = c.host;
        app->MyTimer->RapidCheck();
        counting->errors = 0;
        updater->connectionError = 0;
        app->GetStockData();
        ASSERT_TRUE(QTest::qWaitFor([&] { return counting->errors > 0; }, 5000));
        EXPECT_NE(counting->lastCode, HTTPSocket::kErrorNoConnection);
        EXPECT_EQ(updater->noConnection + app->drawn, 0);
        EXPECT_EQ(updater->connectionError, c.connectionError);
        // The short period stays in force after a failure; only a parsed reply brings back the
        // normal one.
        EXPECT_EQ(app->MyTimer->Period(), 5000);
        EXPECT_EQ(TextsOf(fetcher()), before);
    }
    // The connectivity names still resolve at this point, so the refresh gets past that test and
    // it is the lookup of the quote host itself that fails.
    Hosts::QuoteService = kUnresolvableHost;
    app->GetStockData();
    ASSERT_TRUE(QTest::qWaitFor([&] { return updater->noConnection > 0; }, 5000));
    EXPECT_EQ(counting->lastCode, HTTPSocket::kErrorNoConnection);
    EXPECT_EQ(updater->noConnection, 1);
    EXPECT_EQ(TextsOf(fetcher()), before);
}

TEST_F(QuoteRefresh, OfTwoQuickRefreshesOnlyTheSecondReplyIsHandled)
{
    LoopbackHttpServer::Reply slow;
    slow.body = "AAPL,1,x,t,0,1,1,1,1";
    // Long enough for the second refresh to overtake the first. The two replies name different
    // symbols, so it is clear which one was handled.
    slow.delayMs = 300;
    server.setReply(kQuotePath, slow);
    app->GetStockData();
    // Makes sure that the first request is really under way. Otherwise the second refresh could
    // replace it before it was sent, and the test would show nothing about a late reply.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 1; }, 5000));
    server.setReply(kQuotePath, 200, "GOOG,2,x,t,0,1,1,1,1");
    SetPref("selection", "GOOG");
    app->GetStockData();
    ASSERT_TRUE(WaitForOutcome());
    QTest::qWait(500);   // well past the first reply's delay
    EXPECT_EQ(app->drawn, 1);
    EXPECT_EQ(fetcher().StockSymbol, "GOOG");
    EXPECT_EQ(server.requests().size(), 2);
}

// The socket layer itself.
class RecordingSocket : public HTTPSocket {
public:
    // Held through a shared pointer by the fixture and the socket, so the record can still be read
    // after the socket is destroyed. Several tests depend on that.
    struct Log {
        int pages = 0, errors = 0, lastCode = 0, lastStatus = 0;
        QString lastUrl, lastContent, contentType;
        InternetHeaders headers;
    };
    explicit RecordingSocket(std::shared_ptr<Log> log) : log(std::move(log)) {}
    void Event_PageReceived(const QString& url, int status, const InternetHeaders& headers,
                            const QString& content) override
    {
        ++log->pages;
        log->lastUrl = url;
        log->lastStatus = status;
        log->lastContent = content;
        log->contentType = headers.Value("content-type");
        log->headers = headers;
    }
    void Event_Error(int code) override
    {
        ++log->errors;
        log->lastCode = code;
    }
    std::shared_ptr<Log> log;
};

// Tests the HTTP socket alone, with no application, preferences or timer around it.
class Socket : public ::testing::Test {
protected:
    // Looks at the totals, so it returns at once if the log still holds an earlier event. That is
    // why the tests empty the log before a new request.
    bool WaitForEvent() { return QTest::qWaitFor([&] { return log->pages + log->errors > 0; }, 10000); }
    QString Url(const QString& path) const { return "http://" + server.hostAndPort() + path; }
    // Requests a path that the server answers so, until the socket's event has come.
    ::testing::AssertionResult Fetch(const LoopbackHttpServer::Reply& reply)
    {
        *log = {};
        server.setReply("/reply", reply);
        auto socket = std::make_shared<RecordingSocket>(log);
        socket->Get(Url("/reply"));
        if (!WaitForEvent())
            return ::testing::AssertionFailure() << "no event";
        return ::testing::AssertionSuccess();
    }

    LoopbackHttpServer server;
    std::shared_ptr<RecordingSocket::Log> log = std::make_shared<RecordingSocket::Log>();
};

// The socket does not judge a status: 404, 500 and an unfollowed 301 arrive as pages just like
// 200, and so does an empty body. Turning them into connection errors is left to the fetcher.
TEST_F(Socket, EveryStatusArrivesAsAPageWithItsBody)
{
    struct Case {
        int status;
        QByteArray body;
    };
    const Case cases[] = {{200, "AAPL,1"}, {404, "Not Found here"}, {500, "<html>oops</html>"},
                          {301, "moved"}, {200, ""}, {200, "caf\xc3\xa9"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        *log = {};
        server.setReply("/page", c.status, c.body);
        auto socket = std::make_shared<RecordingSocket>(log);
        socket->Get(Url("/page"));
        ASSERT_TRUE(WaitForEvent());
        EXPECT_EQ(log->pages, 1);
        EXPECT_EQ(log->errors, 0);
        EXPECT_EQ(log->lastStatus, c.status);
        EXPECT_EQ(log->lastContent, QString::fromUtf8(c.body));
        EXPECT_EQ(log->lastUrl, Url("/page"));
        EXPECT_EQ(log->contentType, "text/plain");
    }
}

TEST_F(Socket, FailuresArriveAsErrorCodes)
{
    LoopbackHttpServer::Reply hang, nothing;
    hang.behaviour = LoopbackHttpServer::Behaviour::Hang;
    nothing.behaviour = LoopbackHttpServer::Behaviour::Raw;   // closes without a byte
    server.setReply("/hang", hang);
    server.setReply("/nothing", nothing);
    struct Case {
        QString url;
        int code;
    };
    // Only a failed name lookup gives kErrorNoConnection. A refused connection and one closed
    // before a single byte both count as lost, silence runs into the deadline, and a scheme other
    // than http is reported as an unreadable reply.
    const Case cases[] = {
        {"http://" + kUnresolvableHost + "/x", HTTPSocket::kErrorNoConnection},
        {QString("http://127.0.0.1:%1/x").arg(ClosedLoopbackPort()), HTTPSocket::kErrorConnectionLost},
        {Url("/nothing"), HTTPSocket::kErrorConnectionLost},
        {Url("/hang"), HTTPSocket::kErrorTimedOut},
        {"nonsense://127.0.0.1/x", HTTPSocket::kErrorUnreadableReply},
        {"https://" + server.hostAndPort() + "/x", HTTPSocket::kErrorUnreadableReply},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        *log = {};
        auto socket = std::make_shared<RecordingSocket>(log);
        // Keeps the hanging case short. The other failures have to show up within the same 300 ms,
        // or they would be recorded as timeouts.
        socket->SetDeadline(300);
        socket->Get(c.url);
        // Even an error that could be known at once, such as the unknown scheme, must wait for the
        // event loop, so that a caller's code after Get runs before its error handler.
        EXPECT_EQ(log->errors, 0) << "raised before Get returned";
        ASSERT_TRUE(WaitForEvent());
        EXPECT_EQ(log->pages, 0);
        EXPECT_EQ(log->errors, 1);
        EXPECT_EQ(log->lastCode, c.code);
    }
}

// A reply with that body, framing and content coding.
LoopbackHttpServer::Reply Answer(const QByteArray& body, LoopbackHttpServer::Framing framing,
                                 const QByteArray& encoding = {})
{
    LoopbackHttpServer::Reply r;
    r.body = body;
    r.framing = framing;
    r.contentEncoding = encoding;
    return r;
}

// A reply of exactly these bytes, after which the connection closes.
LoopbackHttpServer::Reply Raw(const QByteArray& bytes)
{
    LoopbackHttpServer::Reply r;
    r.behaviour = LoopbackHttpServer::Behaviour::Raw;
    // The body is the whole reply here, status line and headers included; status, framing and
    // coding in the struct are left at their defaults.
    r.body = bytes;
    return r;
}

// A reply cut short within the body it announces.
LoopbackHttpServer::Reply CutShort(LoopbackHttpServer::Framing framing)
{
    LoopbackHttpServer::Reply r;
    r.behaviour = LoopbackHttpServer::Behaviour::CloseEarly;
    r.body = "AAPL,123.45";
    r.framing = framing;
    return r;
}

// A header block of exactly `size` bytes, status line and final empty line included, before
// a body of four bytes.
QByteArray ReplyWithHeaderBlockOf(qsizetype size)
{
    // The padding makes up the difference: the head is 43 bytes and the closing "\r\n\r\n" is 4,
    // so a block of 65536 bytes gets 65489 letters. The size must be at least 47, as a smaller one
    // would leave a negative padding.
    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Length: 4\r\nX-Pad: ";
    return head + QByteArray(size - head.size() - 4, 'p') + "\r\n\r\nbody";
}

TEST_F(Socket, RepliesAreReadWhicheverWayTheirEndIsMarked)
{
    using F = LoopbackHttpServer::Framing;
    const QByteArray quote = "AAPL,123.45,6/15/2007,4:00pm,+1.5,122.00,124.10,121.90,12345678";
    const QByteArray longer = QByteArray(5000, 'q') + quote;   // over several chunks
    struct Case {
        const char* what;
        LoopbackHttpServer::Reply reply;
        int status;
        QByteArray content;
    };
    // Some rules behind these cases: coding names are matched in any letter case, and x-gzip means
    // gzip. Deflate is read with or without its zlib wrapper. Joined gzip members are decoded one
    // after the other. Interim 100 and 103 replies are skipped until the final status. Repeated
    // lengths are accepted if they agree, bytes beyond the length are dropped, and a 204 has no
    // body whatever length it announces.
    const Case cases[] = {
        {"with its length", Answer(quote, F::Length), 200, quote},
        {"chunked", Answer(longer, F::Chunked), 200, longer},
        {"until the connection ends", Answer(longer, F::UntilClose), 200, longer},
        {"gzip", Answer(Compressed(longer, "gzip"), F::Length, "gzip"), 200, longer},
        {"gzip, chunked", Answer(Compressed(longer, "gzip"), F::Chunked, "x-gzip"), 200, longer},
        {"gzip until the connection ends", Answer(Compressed(quote, "gzip"), F::UntilClose, "GZIP"), 200, quote},
        {"two gzip members", Answer(Compressed("AAPL,", "gzip") + Compressed("1.5", "gzip"), F::Length, "gzip"), 200,
         "AAPL,1.5"},
        {"deflate", Answer(Compressed(longer, "deflate"), F::Length, "deflate"), 200, longer},
        {"bare deflate", Answer(Compressed(longer, "raw deflate"), F::Chunked, "deflate"), 200, longer},
        {"identity", Answer(quote, F::Length, "identity"), 200, quote},
        {"an empty gzip body", Answer("", F::Length, "gzip"), 200, ""},
        {"chunk extensions and trailers",
         Raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;name=value\r\nAAPL,\r\n3\r\n1.5\r\n0\r\n"
             "X-Trailer: t\r\n\r\n"),
         200, "AAPL,1.5"},
        {"interim replies first",
         Raw("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </x>\r\n\r\n"
             "HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\nbody"),
         404, "body"},
        {"bare line feeds, a folded header", Raw("HTTP/1.0 200 OK\nContent-Type: text/plain;\n charset=iso-8859-1\n\ncaf\xe9"),
         200, "caf\xc3\xa9"},
        {"no reason phrase, blank lines before it", Raw("\r\n\r\nHTTP/1.1 200\r\nContent-Length: 4\r\n\r\nbody"), 200,
         "body"},
        {"bytes after the announced length", Raw("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nbodyEXTRA"), 200, "body"},
        {"the same length twice", Raw("HTTP/1.1 200 OK\r\nContent-Length: 4\r\nContent-Length: 4, 4\r\n\r\nbody"), 200,
         "body"},
        {"no body after 204", Raw("HTTP/1.1 204 No Content\r\nContent-Length: 4\r\n\r\n"), 204, ""},
        {"a header block of exactly its bound", Raw(ReplyWithHeaderBlockOf(64 * 1024)), 200, "body"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Fetch(c.reply));
        EXPECT_EQ(log->errors, 0) << "error " << log->lastCode;
        EXPECT_EQ(log->pages, 1);
        EXPECT_EQ(log->lastStatus, c.status);
        EXPECT_EQ(log->lastContent, QString::fromUtf8(c.content));
    }
    // The headers as they came, a folded one joined up.
    ASSERT_TRUE(Fetch(Raw("HTTP/1.1 200 OK\r\nX-One: 1\r\nX-Folded: a\r\n\tb\r\nx-one: 2\r\nContent-Length: 0\r\n\r\n")));
    // Entries keep the order, the spelling and the duplicates of the reply. A folded line is
    // joined with one space in place of its line break and tab, so "a\r\n\tb" becomes "a b".
    EXPECT_EQ(log->headers.Entries, (QList<QPair<QByteArray, QByteArray>>{
                                        {"X-One", "1"}, {"X-Folded", "a b"}, {"x-one", "2"}, {"Content-Length", "0"}}));
    // Lookup ignores letter case and takes the first match: "1" from X-One, not "2" from the later
    // x-one.
    EXPECT_EQ(log->headers.Value("X-ONE"), "1");
}

TEST_F(Socket, RepliesThatCannotBeReadWholeAreErrors)
{
    using F = LoopbackHttpServer::Framing;
    const QByteArray text = QByteArray(20000, 't');
    const QByteArray badCheck = GzipWithBadCheck(text);
    QByteArray corrupt = Compressed(text, "deflate");
    // Flips bits of one byte in the middle, so the stream begins correctly and the damage only
    // shows while it is being decoded.
    corrupt[corrupt.size() / 2] = char(corrupt[corrupt.size() / 2] ^ 0x55);
    const QByteArray ok = "HTTP/1.1 200 OK\r\n";
    const QByteArray chunked = ok + "Transfer-Encoding: chunked\r\n\r\n";
    struct Case {
        const char* what;
        LoopbackHttpServer::Reply reply;
    };
    // A reply is delivered whole or not at all, so the part already read never arrives as a page.
    // Some cases are about size and not meaning: 2000 zeros before a 4 are still the number 4 but
    // exceed the bound of a chunk-size line, and 5000 interim replies of 25 bytes each add up to
    // 125000 bytes. Chopping 8 bytes off a gzip body removes just its checksum and length, so the
    // full text could be decoded and must still be refused.
    const Case cases[] = {
        {"cut short of its length", CutShort(F::Length)},
        {"cut short within a chunk", CutShort(F::Chunked)},
        {"cut short before the last chunk", Raw(chunked + "4\r\nAAPL\r\n")},
        {"cut short within the headers", Raw(ok + "Content-Ty")},
        {"cut short within the status line", Raw("HTTP/1.1 2")},
        {"not HTTP", Raw("SSH-2.0-OpenSSH_9.2\r\n\r\n")},
        {"HTTP/2's preface", Raw("PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n")},
        {"a header block one byte over its bound", Raw(ReplyWithHeaderBlockOf(64 * 1024 + 1))},
        {"a 1 MB header line", Raw(ok + "X-Long: " + QByteArray(1 << 20, 'x') + "\r\n\r\n")},
        {"endless interim replies", Raw(QByteArray("HTTP/1.1 100 Continue\r\n\r\n").repeated(5000))},
        {"a switch of protocols", Raw("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n\r\n")},
        {"two different lengths", Raw(ok + "Content-Length: 4\r\nContent-Length: 5\r\n\r\nbody!")},
        {"a length that is no number", Raw(ok + "Content-Length: four\r\n\r\nbody")},
        {"a chunk size that is no number", Raw(chunked + "zz\r\nbody\r\n0\r\n\r\n")},
        {"a chunk-size line over its bound", Raw(chunked + QByteArray(2000, '0') + "4\r\nbody\r\n0\r\n\r\n")},
        {"a chunk without its line end", Raw(chunked + "4\r\nbodyX\r\n0\r\n\r\n")},
        {"trailers over their bound", Raw(chunked + "0\r\nX-Trailer: " + QByteArray(70000, 't') + "\r\n\r\n")},
        {"a transfer coding other than chunked", Raw(ok + "Transfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n")},
        {"an unknown content coding", Answer(text, F::Length, "br")},
        {"two content codings", Answer(Compressed(Compressed(text, "gzip"), "gzip"), F::Length, "gzip, gzip")},
        {"gzip with a bad check", Answer(badCheck, F::Length, "gzip")},
        {"gzip with a bad check, until the connection ends", Answer(badCheck, F::UntilClose, "gzip")},
        {"gzip cut short", Answer(Compressed(text, "gzip").chopped(8), F::Length, "gzip")},
        {"gzip that is not gzip", Answer(text, F::Chunked, "gzip")},
        {"corrupt deflate", Answer(corrupt, F::Length, "deflate")},
        {"bytes after the deflate stream", Answer(Compressed(text, "deflate") + "junk", F::Length, "deflate")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Fetch(c.reply));
        EXPECT_EQ(log->pages, 0) << log->lastContent.left(60).toStdString();
        EXPECT_EQ(log->errors, 1);
        EXPECT_EQ(log->lastCode, HTTPSocket::kErrorUnreadableReply);
    }
}

// The process's resident size in kB: now, and at its peak since the peak was last reset.
long StatusKilobytes(const char* field)
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // A line looks like "VmRSS:    5120 kB". What follows the field name is trimmed to "5120 kB",
    // and its first word gives 5120. The field must be passed with its colon; -1 means that it or
    // the file could not be read.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLong();
    return -1;
}

// On Linux, writing 5 to this file sets the peak (VmHWM) back to the present resident size.
// Without it, the peak of an earlier case would be measured again.
bool ResetPeakResidentSize()
{
    QFile clear("/proc/self/clear_refs");
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

TEST_F(Socket, ABodyBeyondTheLimitIsAnErrorAndIsNeverHeldWhole)
{
    // The bound applies to the decoded body, not to the bytes on the wire, so a small gzip stream
    // can exceed it as well. A body of exactly this size still passes.
    const qint64 limit = HTTPSocket::kMaximumBodySize;
    struct Case {
        const char* what;
        LoopbackHttpServer::Reply reply;
        bool page;
    };
    using B = LoopbackHttpServer::Behaviour;
    using F = LoopbackHttpServer::Framing;
    auto gzip = [](qint64 bytes, F framing) {
        // By position: status, body, behaviour, delay, number of bytes to stream, framing, content
        // type and content coding. The byte count is the size after decoding.
        return LoopbackHttpServer::Reply{200, {}, B::Stream, 0, bytes, framing, "text/plain", "gzip"};
    };
    const Case cases[] = {
        {"one byte over, announced", {200, QByteArray(limit + 1, 'x'), B::Answer, 0}, false},
        {"200 MB with its length", {200, {}, B::Stream, 0, 200'000'000, F::Length}, false},
        {"200 MB chunked", {200, {}, B::Stream, 0, 200'000'000, F::Chunked}, false},
        {"200 MB until the connection ends", {200, {}, B::Stream, 0, 200'000'000, F::UntilClose}, false},
        {"200 MB error page, chunked", {500, {}, B::Stream, 0, 200'000'000, F::Chunked}, false},
        {"exactly the limit, chunked", {200, {}, B::Stream, 0, limit, F::Chunked}, true},
        // A small compressed body that decodes to far more than the limit.
        {"a 1 GB gzip bomb without a length", gzip(1'000'000'000, F::UntilClose), false},
        {"a 1 GB gzip bomb, chunked", gzip(1'000'000'000, F::Chunked), false},
        {"exactly the limit once decoded", gzip(limit, F::UntilClose), true},
        {"one byte over once decoded", gzip(limit + 1, F::UntilClose), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        *log = {};
        server.setReply("/big", c.reply);
        auto socket = std::make_shared<RecordingSocket>(log);
        // Taken after the cases are built, so the large body stored in the first of them is
        // already part of the starting size and does not count as growth.
        const long before = StatusKilobytes("VmRSS:");
        ASSERT_TRUE(ResetPeakResidentSize());
        socket->Get(Url("/big"));
        ASSERT_TRUE(WaitForEvent());
        if (c.page) {
            EXPECT_EQ(log->pages, 1);
            EXPECT_EQ(log->lastContent.size(), limit);
            // An accepted body is rightly held in memory, so the growth is checked only for the
            // rejected ones.
            continue;
        }
        EXPECT_EQ(log->pages, 0);
        EXPECT_EQ(log->lastCode, HTTPSocket::kErrorUnreadableReply);
        // Nowhere near the body: the reply is read as it comes and given up at the limit.
        const long grown = StatusKilobytes("VmHWM:") - before;
        // 48 MB leaves room for buffers and for the part read up to the limit, yet is far below
        // the 200 MB or 1 GB that holding the whole body would take.
        EXPECT_LT(grown, 48 * 1024) << "peak grew by " << grown << " kB";
    }
}

TEST_F(Socket, EndlessHeaderLinesEndTheRequestInBoundedMemory)
{
    LoopbackHttpServer::Reply endless;
    endless.behaviour = LoopbackHttpServer::Behaviour::EndlessHeaders;
    server.setReply("/endless", endless);
    // As fast as the server can send them: the header bound ends the request.
    {
        auto socket = std::make_shared<RecordingSocket>(log);
        const long before = StatusKilobytes("VmRSS:");
        ASSERT_TRUE(ResetPeakResidentSize());
        socket->Get(Url("/endless"));
        ASSERT_TRUE(WaitForEvent());
        EXPECT_EQ(log->pages, 0);
        EXPECT_EQ(log->lastCode, HTTPSocket::kErrorUnreadableReply);
        const long grown = StatusKilobytes("VmHWM:") - before;
        EXPECT_LT(grown, 8 * 1024) << "peak grew by " << grown << " kB";
        // The connection is dropped: the server can no longer send.
        EXPECT_TRUE(QTest::qWaitFor([&] { return server.sending() == 0; }, 5000));
    }

    // Slowly, one line every 20 ms: the deadline ends it, long before the bound is reached.
    endless.delayMs = 20;
    server.setReply("/slow", endless);
    server.setReply("/page", 200, "AAPL,1");
    *log = {};
    server.clearRequests();
    auto socket = std::make_shared<RecordingSocket>(log);
    // At one line every 20 ms about 30 lines arrive in 600 ms, far short of the 64 kB header
    // bound, so only the deadline can end this request.
    socket->SetDeadline(600);
    QElapsedTimer clock;
    clock.start();
    socket->Get(Url("/slow"));
    ASSERT_TRUE(WaitForEvent());
    // Slightly under the 600 ms set, since Qt's default timers may fire up to 5 percent early,
    // which here means after 570 ms.
    EXPECT_GE(clock.elapsed(), 550);
    EXPECT_EQ(log->lastCode, HTTPSocket::kErrorTimedOut);

    // A new request while such a reply streams: it goes out at once and is answered, and the
    // reply in flight raises nothing.
    *log = {};
    // The timed-out connection must be gone first, or the wait below for one sending connection
    // could be met by the old one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.sending() == 0; }, 5000));
    // Back to the long deadline on the reused socket; with 600 ms the slow reply might time out
    // before the new request replaces it.
    socket->SetDeadline(HTTPSocket::kDefaultDeadline);
    socket->Get(Url("/slow"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.sending() == 1; }, 5000));
    QTest::qWait(100);
    socket->Get(Url("/page"));
    ASSERT_TRUE(WaitForEvent());
    EXPECT_EQ(log->errors, 0);
    EXPECT_EQ(log->lastContent, "AAPL,1");
    EXPECT_EQ(server.requestCount("/page"), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.sending() == 0; }, 5000)) << "the first connection is dropped";
    QTest::qWait(100);
    // Exactly one event for the two requests: the page of the second. The replaced request reports
    // neither a page nor an error, even after a further pause.
    EXPECT_EQ(log->pages + log->errors, 1);
}

TEST_F(Socket, ARequestEndsAtItsDeadlineEvenWhileBytesKeepComing)
{
    EXPECT_EQ(RecordingSocket(log).Deadline(), 60000);
    LoopbackHttpServer::Reply trickle;
    trickle.behaviour = LoopbackHttpServer::Behaviour::Trickle;
    // A byte every 20 ms would keep restarting a timeout that measures silence. The deadline runs
    // from Get and is not extended by arriving data.
    trickle.delayMs = 20;
    server.setReply("/trickle", trickle);
    auto socket = std::make_shared<RecordingSocket>(log);
    socket->SetDeadline(600);
    QElapsedTimer clock;
    clock.start();
    socket->Get(Url("/trickle"));
    ASSERT_TRUE(WaitForEvent());
    EXPECT_GE(clock.elapsed(), 550);
    EXPECT_EQ(log->pages, 0);
    EXPECT_EQ(log->errors, 1);
    EXPECT_EQ(log->lastCode, HTTPSocket::kErrorTimedOut);
    // The server may still be sending when the deadline strikes; the pause shows that what comes
    // afterwards raises no second event.
    QTest::qWait(100);
    EXPECT_EQ(log->errors, 1);
}

TEST_F(Socket, ANewGetAbandonsTheRequestInFlight)
{
    LoopbackHttpServer::Reply slow;
    slow.body = "first";
    slow.delayMs = 200;
    server.setReply("/first", slow);
    server.setReply("/second", 200, "second");
    auto socket = std::make_shared<RecordingSocket>(log);
    socket->Get(Url("/first"));
    // The first request has to have reached the server, so that the second Get replaces one that
    // is truly in flight.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 1; }, 5000));
    socket->Get(Url("/second"));
    ASSERT_TRUE(WaitForEvent());
    // Twice the first reply's delay, so that a late "first" would have arrived by now and been
    // counted.
    QTest::qWait(400);
    EXPECT_EQ(log->pages, 1);
    EXPECT_EQ(log->errors, 0);
    EXPECT_EQ(log->lastContent, "second");
    EXPECT_EQ(log->lastUrl, Url("/second"));

    // Close abandons it as well.
    *log = {};
    socket->Get(Url("/first"));
    // Follows Get directly, before the event loop has run, so a request that has barely begun must
    // be abandoned just as quietly.
    socket->Close();
    QTest::qWait(400);
    EXPECT_EQ(log->pages + log->errors, 0);
}

TEST_F(Socket, ASocketNobodyHoldsLivesUntilItsEventIsHandled)
{
    server.setReply("/page", 200, "body");
    std::weak_ptr<RecordingSocket> watch;
    {
        auto socket = std::make_shared<RecordingSocket>(log);
        socket->Get(Url("/page"));
        // A weak pointer observes the socket without keeping it alive. Once the block ends, only
        // the socket's own hold during the request can do that.
        watch = socket;
    }
    ASSERT_FALSE(watch.expired());
    ASSERT_TRUE(WaitForEvent());
    EXPECT_EQ(log->lastContent, "body");
    // The hold is given up together with the event, so a finished socket does not linger. The log
    // is a separate object and can still be read.
    EXPECT_TRUE(watch.expired());

    // The same for an error.
    *log = {};
    {
        auto socket = std::make_shared<RecordingSocket>(log);
        socket->Get(QString("http://127.0.0.1:%1/x").arg(ClosedLoopbackPort()));
        watch = socket;
    }
    ASSERT_TRUE(WaitForEvent());
    EXPECT_EQ(log->errors, 1);
    EXPECT_TRUE(watch.expired());
}

TEST_F(Socket, ASocketDestroyedInFlightRaisesNothing)
{
    LoopbackHttpServer::Reply slow;
    slow.body = "late";
    slow.delayMs = 100;
    server.setReply("/slow", slow);
    {
        RecordingSocket socket(log);   // not shared: nothing keeps it
        socket.Get(Url("/slow"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 1; }, 5000));
    }
    // Well beyond the reply's 100 ms. Whatever was waiting for the reply must not reach the
    // destroyed socket; an event would show in the log, which the fixture keeps alive.
    QTest::qWait(300);
    EXPECT_EQ(log->pages + log->errors, 0);
}

TEST_F(Socket, TheRequestCarriesNoHeaderOfTheProgramsOwn)
{
    server.setReply("/page", 200, "body");
    auto socket = std::make_shared<RecordingSocket>(log);
    socket->Get(Url("/page?s=^DJI&t=a b#fragment"));
    ASSERT_TRUE(WaitForEvent());
    ASSERT_EQ(server.requests().size(), 1);
    const auto& request = server.requests()[0];
    EXPECT_EQ(request.method, "GET");
    // The caret and the space are escaped, and the fragment is left out, as it is never part of an
    // HTTP request.
    EXPECT_EQ(request.target, "/page?s=%5EDJI&t=a%20b");
    // What any plain client sends; no cookies, no offer of compressed replies.
    QStringList names;
    for (const auto& [name, value] : request.headers)
        names << QString::fromLatin1(name.toLower());
    names.sort();
    // Sorted, so that only the set of names is tested, not their order. The missing
    // accept-encoding means compressed replies are not asked for, although the socket can decode
    // them.
    EXPECT_EQ(names, (QStringList{"connection", "host", "user-agent"}));
    // Host comes first and includes the port. Using value(0) gives an empty pair when there are no
    // headers, so the test fails instead of reading past the end.
    EXPECT_EQ(request.headers.value(0), (QPair<QByteArray, QByteArray>{"Host", server.hostAndPort().toLatin1()}));
}

TEST(NetworkLayer, LookupGivesTheAddressOrNothing)
{
    struct Case {
        QString name;
        QStringList addresses;   // any of these; empty: the empty text
    };
    const Case cases[] = {
        {"127.0.0.1", {"127.0.0.1"}},
        {"localhost", {"127.0.0.1", "::1"}},
        {kUnresolvableHost, {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        QObject context;
        QStringList answers;
        Network::LookupIPAddress(c.name, &context, [&](const QString& address) { answers << address; });
        // The answer may not come from within the call, even for a numeric address that needs no
        // lookup, so callers can finish their own setup first.
        EXPECT_TRUE(answers.isEmpty()) << "answered before the event loop ran";
        ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.isEmpty(); }, 5000));
        // Gives a second answer the chance to arrive before the count is checked.
        QTest::qWait(20);
        ASSERT_EQ(answers.size(), 1);
        if (c.addresses.isEmpty())
            EXPECT_EQ(answers[0], "");
        else
            EXPECT_TRUE(c.addresses.contains(answers[0])) << answers[0].toStdString();
    }
    // A lookup whose receiver has gone answers nobody.
    int late = 0;
    {
        // The context object ends at the closing brace, before the event loop has run, and the
        // callback goes with it. This lets an owner be destroyed during a lookup without being
        // called back.
        QObject context;
        Network::LookupIPAddress("127.0.0.1", &context, [&](const QString&) { ++late; });
    }
    QTest::qWait(100);
    EXPECT_EQ(late, 0);

    Network::SetConnectedForTesting(false);
    EXPECT_FALSE(Network::IsConnected());
    Network::SetConnectedForTesting(true);
    EXPECT_TRUE(Network::IsConnected());
    // This test has no fixture to clean up after it, so it must end its own override before other
    // tests use the network state.
    Network::SetConnectedForTesting(std::nullopt);
}

} // namespace
