/*
 * Carries out the command of a chosen menu row. Event_Action switches on the tag that MenuUpdater
 * gave the row, and either calls App, opens a window or opens a web page. Symbol rows all share
 * tag 99, so their title tells them apart.
 */
#include "MyCustomMenuItem.h"

#include "App.h"
#include "Dictionary.h"
#include "Hosts.h"
#include "SoftwareUpdateChecker.h"
#include "TextFunctions.h"
#include "WindowAbout.h"
#include "WindowEditSymbols.h"
#include "WindowPreferences.h"

namespace {
struct MoreInfoSource {
    const char* name;           // as the settings name it
    // A pointer makes the host be read when the page is opened, so a value changed after start-up
    // still counts.
    const QString* host;
    const char* pathAndQuery;   // the symbol follows
};

const MoreInfoSource kMoreInfoSources[] = {
    {"Yahoo Finance", &Hosts::YahooFinance, "/q?s="},
    {"Google Finance", &Hosts::GoogleFinance, "/finance?q="},
    {"MSN Money", &Hosts::MSNMoney, "/detail/stock_quote?ipage=qd&Symbol="},
    {"MarketWatch", &Hosts::MarketWatch, "/quotes/"},
    {"CNN Money", &Hosts::CNNMoney, "/quote/quote.html?symb="},
    {"Reuters", &Hosts::Reuters, "/stocks/overview.asp?symbol="},
};

void ChooseSymbol(const QString& title)
{
    // The symbol is the title up to its first blank.
    const QString symbol = NthField(title, QStringLiteral(" "), 1);
    App().PrefsDictionary->SetValue(QStringLiteral("selection"), symbol);
    App().SavePrefs();
    App().GetStockData();
}
}

void MyCustomMenuItem::Event_Action()
{
    switch (tag) {
    case 0:
        ShowMoreInfo();
        break;
    case 1:
        App().GetStockData();
        break;
    case 2:
        WindowEditSymbols()->Show();
        break;
    case 3:
        WindowPreferences()->Show();
        break;
    case 4:
        // The window lives while it is open; nobody here needs to keep it.
        std::make_shared<WindowAbout>()->Show();
        App().BringAppToFront();
        break;
    case 5: {
        // The checker keeps itself alive until its reply or error has been handled.
        auto checker = std::make_shared<SoftwareUpdateChecker>();
        checker->DoTheCheck();
        App().BringAppToFront();
        break;
    }
    case 8:
        ShowURL(QStringLiteral("http://") + Hosts::MakerServer + QStringLiteral("/forum"));
        break;
    case 9:
        // Ends the event loop with code 0; Run returns it to main, which then does its clean-up.
        Quit(0);
        break;
    case 99:
        ChooseSymbol(Title);
        break;
    default:
        break;
    }
}

void MyCustomMenuItem::ShowMoreInfo()
{
    const Dictionary& prefs = *App().PrefsDictionary;
    // AAPL stands in when no selection is stored.
    const QString symbol = VariantToText(prefs.Lookup(QStringLiteral("selection"), QStringLiteral("AAPL")));
    const QString source = VariantToText(prefs.Value(QStringLiteral("moreinfo")));
    for (const MoreInfoSource& s : kMoreInfoSources) {
        // The name must match exactly; for an unknown source the loop ends and no page opens.
        // "MarketWatch" with symbol IBM gives a path of "/quotes/IBM".
        if (source == QLatin1String(s.name)) {
            ShowURL(QStringLiteral("http://") + *s.host + QLatin1String(s.pathAndQuery) + symbol);
            return;
        }
    }
}
