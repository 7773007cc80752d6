#include "App.h"

#include <algorithm>

#include <QObject>
#include <QVariant>

#include "ClassLoginItemsHandler.h"
#include "ClassPriceUpdateTimer.h"
#include "ClassStockDataRetriever.h"
#include "Dictionary.h"
#include "Hosts.h"
#include "MenuUpdater.h"
#include "Monitor.h"
#include "NSMenuMBS.h"
#include "NSStatusItemMBS.h"
#include "Network.h"
#include "SimpleMessageDialog.h"
#include "SoftwareUpdateChecker.h"
#include "SoftwareUpdateHelper.h"
#include "StockPriceGraphicCreator.h"
#include "TextFunctions.h"
#include "EasyPrefs.h"
#include "FolderItem.h"

App::App() : mLookups(std::make_unique<QObject>())
{
    // The version fields come from the build.
    ShortVersion = QStringLiteral(ZENTRILO_SHORT_VERSION);
    MajorVersion = ZENTRILO_VERSION_MAJOR;
    MinorVersion = ZENTRILO_VERSION_MINOR;
    BugVersion = ZENTRILO_VERSION_PATCH;
}
App::~App() = default;

App::ItemList::~ItemList()
{
    // The menus may outlive the list.
    for (const Menu& m : mMenus)
        if (m.menu)
            m.menu->Closed = nullptr;
}

void App::ItemList::push_back(Row row)
{
    if (mMenus.empty() || mMenus.back().menu != mOwner.menu) {
        // A new menu is being built.
        Release();
        if (mOwner.menu) {
            std::weak_ptr<ItemList*> self = mSelf;
            mOwner.menu->Closed = [self] {
                if (const std::shared_ptr<ItemList*> list = self.lock())
                    (*list)->Release();
            };
        }
        mMenus.push_back({mOwner.menu, 0});
    }
    mRows.push_back(std::move(row));
    ++mMenus.back().count;
}

void App::ItemList::Release()
{
    const std::shared_ptr<NSMenuMBS> installed = mOwner.StockMenu ? mOwner.StockMenu->Menu() : nullptr;
    auto held = [&](const Menu& m) {
        return m.menu == mOwner.menu || m.menu == installed || (m.menu && m.menu->Shown());
    };
    if (std::all_of(mMenus.begin(), mMenus.end(), held))
        return;
    std::vector<Row> released;   // declared first: the rows go once the list is whole again
    std::vector<Row> rows;
    std::vector<Menu> menus;
    auto first = mRows.begin();
    for (Menu& m : mMenus) {
        const auto last = first + std::ptrdiff_t(m.count);
        if (held(m)) {
            rows.insert(rows.end(), std::make_move_iterator(first), std::make_move_iterator(last));
            menus.push_back(std::move(m));
        } else {
            released.insert(released.end(), std::make_move_iterator(first), std::make_move_iterator(last));
            if (m.menu)
                m.menu->Closed = nullptr;
        }
        first = last;
    }
    mRows = std::move(rows);
    mMenus = std::move(menus);
}

class App& App()
{
    // The cast is unchecked: a current application must be set, and it must be of this class.
    return static_cast<class App&>(*Application::Current());
}

void App::Event_Open()
{
    SetUpSleepWakeMonitor();
    EstablishPrefsFile();
    LoadPrefs();
    EstablishDataFetcher();
    SetTimers();
    SetUpStatusItem();
    // Without a status item there is no MyMenuUpdater, which the steps below use.
    if (mClosing)
        return;
    ShowLoadingMessage();
    GetStockData();
    SetUpUpdateHelper();
    CheckAddToLoginItems();
    CheckForUpdates();
}

void App::Event_Activate()
{
    GetStockData();
}

void App::DrawMenu()
{
    // A new builder serves each rebuild and is released afterwards; MyMenuUpdater is the lasting
    // one, used for the loading and connection states.
    auto builder = std::make_shared<MenuUpdater>();
    builder->PublishMenu();
}

void App::SetUpStatusItem()
{
    StockMenu = std::make_shared<NSStatusItemMBS>();
    if (!StockMenu->CreateMenu()) {
        // From here on the program only waits for the user to close the alert: no timer tick
        // and no activation may start a refresh.
        mClosing = true;
        SimpleMessageDialog(
            QStringLiteral("Zentrilo is compatible only with version 10.3 of OS X and more recent versions."),
            QStringLiteral("Zentrilo must now close."));
        Quit(0);
        return;
    }
    StockMenu->SetHighlightMode(true);
    MyMenuUpdater = std::make_shared<MenuUpdater>();
}

void App::ShowLoadingMessage()
{
    auto creator = std::make_shared<StockPriceGraphicCreator>();
    creator->ShowStatusMessage(QStringLiteral("Loading..."), QStringLiteral("Grey"));
    MyMenuUpdater->ShowLoadingMenu();
}

void App::BringAppToFront()
{
    auto event = NewAppleEvent(QStringLiteral("misc"), QStringLiteral("actv"), QString());
    if (!event->Send())
        Beep();
}

void App::EstablishDataFetcher()
{
    DataFetcher = std::make_shared<ClassStockDataRetriever>();
}

void App::SetUpUpdateHelper()
{
    UpdateHelper = std::make_shared<SoftwareUpdateHelper>();
}

void App::SetUpSleepWakeMonitor()
{
    SleepWakeMonitor = std::make_shared<Monitor>();
    // Events are switched on only for a monitor that reports itself valid.
    if (SleepWakeMonitor->Valid())
        SleepWakeMonitor->CallEvents = true;
}

void App::CheckAddToLoginItems()
{
    // Any text other than exactly "False" counts as yes, including an empty value.
    if (VariantToText(PrefsDictionary->Value(QStringLiteral("startatlogin"))) != QLatin1String("False")) {
        auto handler = std::make_shared<ClassLoginItemsHandler>();
        handler->AddLoginItem();
    }
}

void App::CheckForUpdates()
{
    if (VariantToBoolean(PrefsDictionary->Value(QStringLiteral("autocheck")))) {
        // Nobody keeps the checker: the socket keeps itself alive until its reply or error
        // has been handled.
        auto checker = std::make_shared<SoftwareUpdateChecker>();
        checker->DoTheSilentCheck();
    }
}

void App::GetStockData()
{
    // Nothing to refresh with before start-up has made the settings, the fetcher, the timer and
    // the menu builder (a wake, a tick or an activation while a start-up alert is open).
    if (!PrefsDictionary || !DataFetcher || !MyTimer || !MyMenuUpdater)
        return;
    if (mClosing)
        return;
    // A refresh asked while the connectivity test runs joins it: one test, then one request.
    if (mTestingConnection)
        return;
    mTestingConnection = true;
    ConnectionAvailable([this](bool available) {
        mTestingConnection = false;
        if (mClosing)
            return;
        if (!available) {
            MyMenuUpdater->IndicateNoConnection();
            return;
        }
        const QString symbol =
            VariantToText(PrefsDictionary->Lookup(QStringLiteral("selection"), QStringLiteral("AAPL")));
        DataFetcher->GetStockData(symbol);
    });
}

void App::ConnectionAvailable(std::function<void(bool)> answer)
{
    if (!Network::IsConnected()) {
        answer(false);
        return;
    }
    // Both names are looked up every time, side by side; either one resolving is enough.
    struct Test {
        int waiting = 2;
        bool resolved = false;
        std::function<void(bool)> answer;
    };
    auto test = std::make_shared<Test>();
    test->answer = std::move(answer);
    for (const QString& name : {Hosts::ConnectivityFirst, Hosts::ConnectivitySecond}) {
        Network::LookupIPAddress(name, mLookups.get(), [test](const QString& address) {
            test->resolved = test->resolved || !address.isEmpty();
            if (--test->waiting == 0)
                test->answer(test->resolved);
        });
    }
}

void App::SetTimers()
{
    // The previous timer stops for good, even while something else still holds it.
    if (MyTimer)
        MyTimer->SetMode(Timer::ModeOff);
    MyTimer = std::make_shared<ClassPriceUpdateTimer>();
    MyTimer->StartTimer();
}

namespace {
const QString kPrefsFileName = QStringLiteral("Zentrilo Prefs.txt");

// Holds two defaults per setting: one written to a new file, one used when an existing file lacks
// the key. The symbol and name lists pair up by position, so each pair of texts must keep the same
// number of entries, 8 and 7 here.
struct PrefKey {
    const char* key;
    const char* firstRun;   // nullptr: the application's short version
    const char* missing;    // nullptr: the application's short version
};

// Table order: the order of a first-run file and of loading.
const PrefKey kPrefKeys[] = {
    {"versionnumber", nullptr, nullptr},
    {"stocksymbols", "AAPL,GOOG,YHOO,EBAY,XOHO.OB,FMAGX,FTE.PA,0269.HK",
     "AAPL,GOOG,YHOO,EBAY,^DJI,^IXIC,^GSPC"},
    {"stocknames",
     "Apple,Google,Yahoo,eBay,XO Holdings,Fidelity Magellan Fund,France T\u00e9l\u00e9com (Paris Exchange),"
     "China Timber (Hong Kong Exchange)",
     "Apple,Google,Yahoo,eBay,Dow Jones Ind. Avg.,NASDAQ Composite,S&P 500"},
    {"showsymbol", "True", "True"},
    {"showprice", "True", "True"},
    {"showchange", "True", "True"},
    {"updatefrequency", "1", "1"},
    {"selection", "AAPL", "AAPL"},
    {"moreinfo", "Yahoo Finance", "Yahoo Finance"},
    {"autocheck", "True", "True"},
    {"greyscale", "False", "False"},
    {"percentage", "False", "False"},
    {"startatlogin", "True", "True"},
};

// Save order: decides where keys that the file lacked are appended.
const char* const kSaveOrder[] = {
    "versionnumber", "stocksymbols", "stocknames", "showsymbol", "showprice",
    "showchange", "moreinfo", "updatefrequency", "selection", "autocheck",
    "greyscale", "percentage", "startatlogin",
};
}

void App::EstablishPrefsFile()
{
    auto folder = SpecialFolder::Preferences();
    const bool exists = folder && folder->Child(kPrefsFileName)->Exists();
    EasyPrefs::InitPrefFile(kPrefsFileName);
    EasyPrefs::SetPrefString(QStringLiteral("versionnumber"), ShortVersion);
    if (!exists) {
        for (const PrefKey& k : kPrefKeys) {
            if (k.firstRun)
                EasyPrefs::SetPrefString(QString::fromLatin1(k.key), QString::fromUtf8(k.firstRun));
        }
    }
    // An existing file that could not be read is left as it is; the failed write tells the
    // user so.
    EasyPrefs::WritePrefsFile();
}

// Builds a new dictionary instead of changing the old one, so code still holding the earlier
// pointer keeps the earlier values.
void App::LoadPrefs()
{
    PrefsDictionary = std::make_shared<Dictionary>();
    for (const PrefKey& k : kPrefKeys) {
        const QString fallback = k.missing ? QString::fromUtf8(k.missing) : ShortVersion;
        PrefsDictionary->SetValue(QString::fromLatin1(k.key),
                                  EasyPrefs::GetPrefString(QString::fromLatin1(k.key), fallback));
    }
    const QString frequency = QStringLiteral("updatefrequency");
    // A frequency of 0 or 0.5 becomes 1, so the refresh interval is at least one minute.
    if (Val(VariantToText(PrefsDictionary->Value(frequency))) < 1)
        PrefsDictionary->SetValue(frequency, 1);
}

void App::SavePrefs()
{
    for (const char* key : kSaveOrder) {
        const QString k = QString::fromLatin1(key);
        EasyPrefs::SetPrefString(k, VariantToText(PrefsDictionary->Value(k)));
    }
    EasyPrefs::WritePrefsFile();
    // Reloading applies the defaults and the lower limit to the saved values again.
    // PrefsDictionary is a different object afterwards.
    LoadPrefs();
}
