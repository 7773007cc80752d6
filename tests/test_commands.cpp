// The commands of the status menu rows: symbol choice, "More Information...", "Update Quote",
// "Help...", "Quit", and what the rows of a menu still open after rebuilds do.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QTest>

#include "App.h"
#include "ClassPriceUpdateTimer.h"
#include "ClassStockDataRetriever.h"
#include "Dictionary.h"
#include "EasyPrefs.h"
#include "Hosts.h"
#include "MenuUpdater.h"
#include "MyCustomMenuItem.h"
#include "NSStatusItemMBS.h"
#include "LoopbackHttpServer.h"
#include "ModalResponder.h"
#include "Window.h"
#include "WindowAbout.h"
#include "WindowEditSymbols.h"
#include "WindowPreferences.h"

namespace {
// Catches the addresses that would go to the browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    UrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open"); }
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("http")); }
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.append(url); }
};

// Records the symbols handed to the quote fetcher.
class RecordingFetcher : public ClassStockDataRetriever {
public:
    void GetStockData(const QString& symbol) override { requested.append(symbol); }
    QStringList requested;
};

// An App with a settings file of its own and a connection that is always there.
class CommandApp : public App {
public:
    void EstablishAndLoad()
    {
        EstablishPrefsFile();
        LoadPrefs();
    }
    void ConnectionAvailable(std::function<void(bool)> answer) override { answer(true); }
    void BringAppToFront() override { ++fronts; }
    int fronts = 0;
};

QString PrefsPath()
{
    return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Zentrilo Prefs.txt");
}

QByteArray PrefsFile()
{
    QFile f(PrefsPath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class CommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile::remove(PrefsPath());
        EasyPrefs::Release();
        app = std::make_shared<CommandApp>();
        Application::SetCurrent(app);
        app->EstablishAndLoad();
        fetcher = std::make_shared<RecordingFetcher>();
        app->DataFetcher = fetcher;
        app->MyTimer = std::make_shared<ClassPriceUpdateTimer>();
        NSStatusItemMBS::SetStatusAreaForTesting(true, 0);
        app->StockMenu = std::make_shared<NSStatusItemMBS>();
        ASSERT_TRUE(app->StockMenu->CreateMenu());
        app->MyMenuUpdater = std::make_shared<MenuUpdater>();
    }
    void TearDown() override
    {
        Application::SetCurrent(nullptr);
        EasyPrefs::Release();
        QFile::remove(PrefsPath());
    }

    static std::shared_ptr<MyCustomMenuItem> Row(const QString& title, int tag)
    {
        auto row = std::make_shared<MyCustomMenuItem>();
        row->CreateMenuItem(QString(), QString());
        row->Title = title;
        row->tag = tag;
        return row;
    }

    void SetPref(const QString& key, const QString& value) { app->PrefsDictionary->SetValue(key, value); }
    QString Pref(const QString& key) const { return VariantToText(app->PrefsDictionary->Value(key)); }

    std::shared_ptr<CommandApp> app;
    std::shared_ptr<RecordingFetcher> fetcher;
    UrlCatcher catcher;
};
}

TEST_F(CommandTest, SymbolRowSelectsSavesAndRefreshes)
{
    struct Case {
        const char* title;
        const char* selection;
    };
    const Case cases[] = {
        {"GOOG - Google", "GOOG"},
        {"AAPL - Apple", "AAPL"},   // the symbol already shown
        {"^DJI", "^DJI"},
        {"BRK A - Berkshire", "BRK"},
        {" GOOG - Google", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        SetPref("selection", "AAPL");
        QFile::remove(PrefsPath());
        fetcher->requested.clear();

        Row(QString::fromLatin1(c.title), 99)->Event_Action();
        EXPECT_EQ(Pref("selection"), QString::fromLatin1(c.selection));
        // The file is written anew with the choice.
        EXPECT_TRUE(PrefsFile().contains(QByteArray("\nselection\n") + c.selection + "\n"));
        // The refresh hands the new symbol to the fetcher, which asks for nothing when empty.
        EXPECT_EQ(fetcher->requested, QStringList{QString::fromLatin1(c.selection)});
    }
}

TEST_F(CommandTest, MoreInformationOpensTheSourcePageForTheSelection)
{
    struct Case {
        const char* source;   // nullptr: "moreinfo" missing
        const QString* host;  // nullptr: nothing opens
        const char* path;
    };
    const Case cases[] = {
        {"Yahoo Finance", &Hosts::YahooFinance, "/q?s="},
        {"Google Finance", &Hosts::GoogleFinance, "/finance?q="},
        {"MSN Money", &Hosts::MSNMoney, "/detail/stock_quote?ipage=qd&Symbol="},
        {"MarketWatch", &Hosts::MarketWatch, "/quotes/"},
        {"CNN Money", &Hosts::CNNMoney, "/quote/quote.html?symb="},
        {"Reuters", &Hosts::Reuters, "/stocks/overview.asp?symbol="},
        {"yahoo finance", nullptr, ""},
        {"Bloomberg", nullptr, ""},
        {nullptr, nullptr, ""},
    };
    for (const char* symbol : {"AAPL", "^DJI", "S&P", "fte.pa"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << symbol << " at " << (c.source ? c.source : "(none)"));
            catcher.urls.clear();
            app->PrefsDictionary = std::make_shared<Dictionary>();
            SetPref("selection", QString::fromLatin1(symbol));
            if (c.source)
                SetPref("moreinfo", QString::fromLatin1(c.source));
            const QByteArray before = PrefsFile();

            Row("More Information...", 0)->Event_Action();
            if (!c.host) {
                EXPECT_TRUE(catcher.urls.isEmpty());
                continue;
            }
            ASSERT_EQ(catcher.urls.size(), 1);
            const QString expected = "http://" + *c.host + c.path + symbol;
            const QByteArray sent = catcher.urls[0].toEncoded();
            // The symbol is appended as it is: the address holds its characters, with those
            // that an address cannot hold literally ("^") in their %-form.
            EXPECT_EQ(QUrl::fromPercentEncoding(sent), expected);
            EXPECT_TRUE(sent.endsWith(QUrl::toPercentEncoding(symbol, "&")));
            EXPECT_TRUE(fetcher->requested.isEmpty());
            EXPECT_EQ(PrefsFile(), before);
        }
    }
}

TEST_F(CommandTest, MoreInformationWithoutASelectionShowsAAPL)
{
    auto d = std::make_shared<Dictionary>();
    d->SetValue("moreinfo", "Yahoo Finance");
    app->PrefsDictionary = d;
    Row("More Information...", 0)->Event_Action();
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0].toString(), "http://" + Hosts::YahooFinance + "/q?s=AAPL");
}

TEST_F(CommandTest, UpdateQuoteHelpAndOtherTags)
{
    SetPref("selection", "GOOG");
    const QByteArray before = PrefsFile();

    Row("Update Quote", 1)->Event_Action();
    EXPECT_EQ(fetcher->requested, QStringList{"GOOG"});
    EXPECT_TRUE(catcher.urls.isEmpty());

    Row("Help...", 8)->Event_Action();
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0].toString(), "http://" + Hosts::MakerServer + "/forum");

    // Tags outside the table, and the "Symbols" row, do nothing.
    for (int tag : {6, 7, 42, -1})
        Row("Nothing", tag)->Event_Action();
    EXPECT_EQ(fetcher->requested.size(), 1);
    EXPECT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(PrefsFile(), before);
}

TEST_F(CommandTest, QuitEndsWithCodeZeroAndWritesNothing)
{
    const QByteArray before = PrefsFile();
    const QDateTime modified = QFileInfo(PrefsPath()).lastModified();
    // The application's own loop: a quit ends it, and it is ready for the next test after.
    auto quit = Row("Quit", 9);
    QTimer::singleShot(0, [&] { quit->Event_Action(); });
    QTimer guard;
    guard.callOnTimeout([] { QCoreApplication::exit(42); });
    guard.start(5000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_EQ(PrefsFile(), before);
    EXPECT_EQ(QFileInfo(PrefsPath()).lastModified(), modified);
    EXPECT_TRUE(fetcher->requested.isEmpty());
}

namespace {
// The stand-in status item's widget: a click on it opens the installed menu.
QWidget* StatusItemWidget()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("ZentriloStatusItem"))
            return w;
    return nullptr;
}

QAction* EntryTitled(QMenu* menu, const QString& text)
{
    for (QAction* a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

// A click on the entry, through the menu's window, as the display server's events come.
void ClickEntry(QMenu* menu, QAction* entry)
{
    QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, menu->actionGeometry(entry).center());
}

// Runs body as one event of the application's own loop. The loop's exit code: kBodyReturned
// when the body did not end the loop.
constexpr int kBodyReturned = 1;
int RunInEventLoop(const std::function<void()>& body)
{
    QTimer returned;
    returned.setSingleShot(true);
    returned.callOnTimeout([] { QCoreApplication::exit(kBodyReturned); });
    QTimer::singleShot(0, &returned, [&] {
        body();
        returned.start(0);
    });
    QTimer guard;
    guard.callOnTimeout([] { QCoreApplication::exit(42); });
    guard.start(10000);
    return QCoreApplication::exec();
}
}

TEST_F(CommandTest, EveryRowOfAMenuOnTheScreenActsThroughRebuilds)
{
    struct Case {
        const char* entry;
        bool inSymbols;            // the entry is in the "Symbols" submenu
        int exitCode;              // of the application's loop
        const char* requested;     // nullptr: no refresh
        const char* selection;
    };
    const Case cases[] = {
        {"Update Quote", false, kBodyReturned, "AAPL", "AAPL"},
        {"GOOG - Google", true, kBodyReturned, "GOOG", "GOOG"},
        {"Quit", false, 0, nullptr, "AAPL"},
    };
    for (int rebuilds : {2, 50}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.entry << " after " << rebuilds << " rebuilds");
            SetPref("selection", "AAPL");
            app->SavePrefs();
            const QByteArray before = PrefsFile();
            fetcher->requested.clear();

            app->MyMenuUpdater->IndicateNoConnection();
            std::vector<std::weak_ptr<NSMenuItemMBS>> rows(app->items.begin(), app->items.end());
            QPointer<QMenu> open = app->StockMenu->RenderedMenu();
            bool chosen = false;
            const int code = RunInEventLoop([&] {
                QTest::mouseClick(StatusItemWidget(), Qt::LeftButton);
                ASSERT_TRUE(open && QTest::qWaitForWindowExposed(open.data()));
                // The timer's rebuilds while the menu stays open.
                for (int i = 0; i < rebuilds; ++i) {
                    app->MyMenuUpdater->IndicateNoConnection();
                    QTest::qWait(1);
                }
                ASSERT_TRUE(open && open->isVisible()) << "the open menu stays on the screen";
                ASSERT_NE(app->StockMenu->RenderedMenu(), open.data());
                QMenu* menu = open;
                if (c.inSymbols) {
                    QAction* symbols = EntryTitled(open, QStringLiteral("Symbols"));
                    ASSERT_TRUE(symbols && symbols->menu());
                    ClickEntry(open, symbols);
                    menu = symbols->menu();
                    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 3000)) << "the submenu opens";
                    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
                }
                QAction* entry = EntryTitled(menu, QString::fromLatin1(c.entry));
                ASSERT_TRUE(entry);
                ClickEntry(menu, entry);
                chosen = true;
            });
            ASSERT_TRUE(chosen);
            EXPECT_EQ(code, c.exitCode);
            EXPECT_EQ(fetcher->requested,
                      c.requested ? QStringList{QString::fromLatin1(c.requested)} : QStringList());
            EXPECT_EQ(Pref("selection"), QString::fromLatin1(c.selection));
            if (c.inSymbols)
                EXPECT_TRUE(PrefsFile().contains(QByteArray("\nselection\n") + c.selection + "\n"));
            else
                EXPECT_EQ(PrefsFile(), before);

            // Closed and replaced: its rows are let go.
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
            EXPECT_TRUE(open.isNull() || !open->isVisible());
            EXPECT_TRUE(std::all_of(rows.begin(), rows.end(), [](const auto& r) { return r.expired(); }));
        }
    }
}

TEST_F(CommandTest, WindowAndUpdateCheckRowsOpenTheirWindowsAndStartACheck)
{
    auto count = [](auto* sample) {
        int n = 0;
        for (const auto& w : Window::OpenWindows())
            if (dynamic_cast<decltype(sample)>(w.get()))
                ++n;
        return n;
    };
    // "Edit Symbols..." and "Preferences..." show their one window, also when chosen again.
    for (int tag : {2, 3}) {
        SCOPED_TRACE(tag);
        Row("row", tag)->Event_Action();
        Row("row", tag)->Event_Action();
    }
    EXPECT_EQ(count(static_cast<class WindowEditSymbols*>(nullptr)), 1);
    EXPECT_EQ(count(static_cast<class WindowPreferences*>(nullptr)), 1);
    EXPECT_TRUE(WindowEditSymbols()->IsOpen());

    // "About Zentrilo" opens a new window each time and brings the program to the front.
    const int frontsBefore = app->fronts;
    Row("About Zentrilo", 4)->Event_Action();
    Row("About Zentrilo", 4)->Event_Action();
    EXPECT_EQ(count(static_cast<WindowAbout*>(nullptr)), 2);
    EXPECT_GE(app->fronts - frontsBefore, 2);

    // "Software Update..." asks the maker's server, and its dialog follows the reply.
    LoopbackHttpServer server;
    server.setReply("/versions/zentrilo.txt", 200, "Zentrilo,100,100");
    Hosts::MakerServer = server.hostAndPort();
    ModalResponder responder;
    Row("Software Update...", 5)->Event_Action();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !responder.seen().empty(); }, 5000));
    EXPECT_EQ(server.requestCount("/versions/zentrilo.txt"), 1);
    ASSERT_EQ(responder.seen().size(), 1u);
    EXPECT_EQ(responder.seen()[0].text, "No update of Zentrilo is available at this time.");

    Window::CloseAll();
}

#include "test_commands.moc"
