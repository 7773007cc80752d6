/*
 * Turns the fetched quote and the stored symbol list into menu rows. The rows gather in
 * App().menu, which InstallMenu passes to the status item once they are complete. PublishMenu
 * draws the picture, then adds the quote rows, the symbol submenu and the fixed commands; rows are
 * just appended, so call order is screen order. A failure reuses the submenu and the fixed
 * commands but leaves the quote rows out.
 */
#include "MenuUpdater.h"

#include "App.h"
#include "ClassPriceUpdateTimer.h"
#include "ClassStockDataRetriever.h"
#include "Dictionary.h"
#include "MyCustomMenuItem.h"
#include "NSMenuMBS.h"
#include "NSStatusItemMBS.h"
#include "StockPriceGraphicCreator.h"
#include "TextFunctions.h"

namespace {
const QString kTab = QStringLiteral("\t");

// Every row is built the same way: its object, its entry, its title, its kind's settings, then
// it is appended to its menu and to App.items.
void Append(NSMenuMBS& menu, const std::shared_ptr<NSMenuItemMBS>& row)
{
    menu.addItem(row);
    App().items.push_back(row);
}

// The longest title of an information row: no quote text makes a row wider than that. A longer
// title is cut and ends in an ellipsis.
constexpr qsizetype kLongestInformationRow = 100;

// A title of 101 characters keeps its first 99 and gains the ellipsis, 100 in all; if the 99th is
// the first half of a surrogate pair, 98 are kept.
QString FittingTitle(const QString& title)
{
    if (title.size() <= kLongestInformationRow)
        return title;
    qsizetype keep = kLongestInformationRow - 1;
    if (title.at(keep - 1).isHighSurrogate())
        --keep;   // not half a character
    return title.left(keep) + QChar(0x2026);
}

void AddInformationRow(NSMenuMBS& menu, const QString& title)
{
    auto row = std::make_shared<NSMenuItemMBS>();
    row->CreateMenuItem(QString(), QString());
    row->Title = FittingTitle(title);
    row->Enabled = false;
    Append(menu, row);
}

// Returns the row unattached, so that the caller can set its tag or mark before appending it.
// Titles are not shortened here, unlike those of information rows.
std::shared_ptr<MyCustomMenuItem> MakeCommandRow(const QString& title)
{
    auto row = std::make_shared<MyCustomMenuItem>();
    row->CreateMenuItem(QString(), QString());
    row->Title = title;
    return row;
}

void AddCommandRow(NSMenuMBS& menu, const QString& title, int tag)
{
    auto row = MakeCommandRow(title);
    row->tag = tag;
    Append(menu, row);
}

void AddSeparator(NSMenuMBS& menu)
{
    auto row = std::make_shared<NSMenuItemMBS>();
    row->CreateSeparator();
    Append(menu, row);
}

std::shared_ptr<NSMenuMBS> NewMenu()
{
    auto menu = std::make_shared<NSMenuMBS>(QString());
    menu->CreateMenu(QString());
    return menu;
}

void InstallMenu()
{
    App().StockMenu->SetMenu(App().menu);
}

// A name that shows: not empty, and not one or two blanks.
bool ShownName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(" ") && name != QLatin1String("  ");
}
}

// Must come before any step that adds rows, since they write to App().menu. The status item is not
// told of the new menu until InstallMenu.
void MenuUpdater::ResetMenu()
{
    App().menu = NewMenu();
}

void MenuUpdater::PublishMenu()
{
    // A fresh creator starts with PicWidth 0, and CreateMyPic leaves the width alone when no
    // layout applies. A reused one would then draw at the width of an earlier quote instead of
    // leaving the shown picture in place.
    StockPriceGraphicCreator = std::make_shared<class StockPriceGraphicCreator>();
    ResetMenu();
    UpdateMenuTitle();
    ShowStockDataItems();
    CreateStockSymbolSubmenu();
    CreateRemainingItems();
    InstallMenu();
}

void MenuUpdater::UpdateMenuTitle()
{
    const ClassStockDataRetriever& quote = *App().DataFetcher;
    StockPriceGraphicCreator->DRAWPICTURE(quote.StockSymbol, quote.StockPrice, quote.DayChange,
                                          quote.DayPercentChange);
}

void MenuUpdater::ShowStockDataItems()
{
    const ClassStockDataRetriever& quote = *App().DataFetcher;
    NSMenuMBS& menu = *App().menu;
    if (!quote.StockName.isEmpty())
        AddInformationRow(menu, QStringLiteral("Name: ") + kTab + kTab + kTab + quote.StockName);
    AddInformationRow(menu, QStringLiteral("Symbol: ") + kTab + kTab + quote.StockSymbol);
    AddInformationRow(menu, QStringLiteral("Stock Price: ") + kTab + kTab + quote.StockPrice);
    AddInformationRow(menu, QStringLiteral("Day's Change: ") + kTab + quote.DayChange + QStringLiteral(" (") +
                                quote.DayPercentChange + QStringLiteral(")"));
    // An N/A date stands alone; otherwise date 5/1 and time 4:00pm give "5/1 - 4:00pm ET".
    if (InStr(quote.QuotationDate, QStringLiteral("N/A")) > 0)
        AddInformationRow(menu, QStringLiteral("Quote Time: ") + kTab + quote.QuotationDate);
    else
        AddInformationRow(menu, QStringLiteral("Quote Time: ") + kTab + quote.QuotationDate + QStringLiteral(" - ") +
                                    quote.QuotationTime + QStringLiteral(" ET"));
    AddInformationRow(menu, QStringLiteral(" "));
    AddInformationRow(menu, QStringLiteral("Opening Price: ") + kTab + quote.Open);
    AddInformationRow(menu, QStringLiteral("Day's High: ") + kTab + kTab + quote.DayHigh);
    AddInformationRow(menu, QStringLiteral("Day's Low: ") + kTab + kTab + quote.DayLow);
    AddInformationRow(menu, QStringLiteral("Volume: ") + kTab + kTab + quote.Volume);
    AddInformationRow(menu, QStringLiteral(" "));
    AddCommandRow(menu, QStringLiteral("More Information..."), 0);
    AddSeparator(menu);
}

void MenuUpdater::CreateStockSymbolSubmenu()
{
    App().SymbolSelectSubMenu = NewMenu();
    NSMenuMBS& submenu = *App().SymbolSelectSubMenu;

    // Appended first to take its place in the main menu; the filled submenu is attached at the
    // end.
    auto symbolsRow = MakeCommandRow(QStringLiteral("Symbols"));
    Append(*App().menu, symbolsRow);

    const Dictionary& prefs = *App().PrefsDictionary;
    const QString symbols = VariantToText(prefs.Value(QStringLiteral("stocksymbols")));
    const QString names = VariantToText(prefs.Value(QStringLiteral("stocknames")));
    const QString selection = VariantToText(prefs.Value(QStringLiteral("selection")));
    // Splitting an empty text would yield one empty field, and so a blank symbol row; hence the
    // check for empty first.
    const QString comma = QStringLiteral(",");
    // Split once: looking each field up anew would make a long list cost its square.
    const QStringList symbolFields = symbols.isEmpty() ? QStringList() : symbols.split(comma);
    const QStringList nameFields = names.isEmpty() ? QStringList() : names.split(comma);
    for (qsizetype i = 0; i < symbolFields.size(); ++i) {
        const QString& symbol = symbolFields.at(i);
        // Symbols and names pair by position, and a missing name is no error: symbols "AAA,BBB"
        // with names "First" give the rows "AAA - First" and "BBB".
        const QString name = i < nameFields.size() ? nameFields.at(i) : QString();
        auto row = MakeCommandRow(ShownName(name) ? symbol + QStringLiteral(" - ") + name : symbol);
        // Shared by the symbol rows, so the tag tells that a symbol was picked but not which one.
        row->tag = 99;
        if (symbol == selection)
            row->state = 1;
        Append(submenu, row);
    }
    AddSeparator(submenu);
    AddCommandRow(submenu, QStringLiteral("Edit Symbols..."), 2);
    symbolsRow->submenu = App().SymbolSelectSubMenu;
}

// The tags identify the commands, not their position: a row may move, but its number has to stay
// in step with the handler in MyCustomMenuItem.
void MenuUpdater::CreateRemainingItems()
{
    NSMenuMBS& menu = *App().menu;
    AddCommandRow(menu, QStringLiteral("Update Quote"), 1);
    AddSeparator(menu);
    AddCommandRow(menu, QStringLiteral("Preferences..."), 3);
    AddSeparator(menu);
    AddCommandRow(menu, QStringLiteral("About Zentrilo"), 4);
    AddCommandRow(menu, QStringLiteral("Software Update..."), 5);
    AddSeparator(menu);
    AddCommandRow(menu, QStringLiteral("Help..."), 8);
    AddSeparator(menu);
    AddCommandRow(menu, QStringLiteral("Quit"), 9);
}

void MenuUpdater::ShowFailure(const QString& message)
{
    ResetMenu();
    auto creator = std::make_shared<class StockPriceGraphicCreator>();
    creator->ShowStatusMessage(message, QStringLiteral("Grey"));
    CreateStockSymbolSubmenu();
    CreateRemainingItems();
    InstallMenu();
    App().MyTimer->RapidCheck();
}

void MenuUpdater::IndicateNoConnection()
{
    ShowFailure(QStringLiteral("No Connection"));
}

void MenuUpdater::IndicateConnectionError()
{
    ShowFailure(QStringLiteral("Connection Error"));
}

// Reads neither the quote nor the settings, so it works before either exists; the picture is left
// as it is.
void MenuUpdater::ShowLoadingMenu()
{
    ResetMenu();
    AddCommandRow(*App().menu, QStringLiteral("Quit"), 9);
    InstallMenu();
}
