// The status menu in its four states, the "Symbols" submenu, how long App.items holds rows,
// and the rendering of a menu to a QMenu.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include "App.h"
#include "ClassPriceUpdateTimer.h"
#include "ClassStockDataRetriever.h"
#include "Dictionary.h"
#include "MenuUpdater.h"
#include "MyCustomMenuItem.h"
#include "NSMenuMBS.h"
#include "NSStatusItemMBS.h"

namespace {
// Counts the calls and passes them on, so the real timer still does its work while tests see how
// often it was told.
class CountingTimer : public ClassPriceUpdateTimer {
public:
    void RapidCheck() override
    {
        ++rapidChecks;
        ClassPriceUpdateTimer::RapidCheck();
    }
    int rapidChecks = 0;
};

// The values index the kinds array in operator<<, so the two must keep the same order.
enum Kind { Info, Command, Separator };

// The stand-in status item's widget: a click on it opens the installed menu.
QWidget* StatusItemWidget()
{
    // Finds the widget by its object name, and gives null when there is none; callers must check
    // that before they click.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("ZentriloStatusItem"))
            return w;
    return nullptr;
}

// What the event loop does between two events: pending events and deferred deletions.
void Settle()
{
    QCoreApplication::processEvents();
    // processEvents called from outside an event loop can leave objects given to deleteLater()
    // alive, so those deletions are sent by hand. The last pass handles what the deletions posted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// One menu row as plain data, so whole menus can be compared as vectors. Tag and state default to
// 0, which lets information rows and separators be written with a title alone.
struct Row {
    Kind kind;
    QString title;
    int tag = 0;
    int state = 0;
    bool operator==(const Row&) const = default;
};

// GoogleTest prints a row through this when a comparison fails.
std::ostream& operator<<(std::ostream& os, const Row& r)
{
    const char* kinds[] = {"info", "command", "separator"};
    return os << kinds[r.kind] << " \"" << r.title.toStdString() << "\" tag " << r.tag << " state " << r.state;
}

// Turns a menu into Rows, checking on the way what holds for each kind: commands are
// MyCustomMenuItem objects and enabled, information rows are disabled and unmarked, separators are
// enabled but no commands. Submenus are not entered; tests call this on them separately.
std::vector<Row> Describe(const std::shared_ptr<NSMenuMBS>& menu)
{
    std::vector<Row> rows;
    for (int i = 0; i < menu->Count(); ++i) {
        const auto item = menu->Item(i);
        const bool command = dynamic_cast<MyCustomMenuItem*>(item.get()) != nullptr;
        if (item->IsSeparator()) {
            EXPECT_FALSE(command);
            EXPECT_TRUE(item->Enabled);
            rows.push_back({Separator, QString()});
        } else if (command) {
            EXPECT_TRUE(item->Enabled) << item->Title.toStdString();
            rows.push_back({Command, item->Title, item->tag, item->state});
        } else {
            // The tag of an information row or separator is not recorded, so a difference there
            // goes unnoticed.
            EXPECT_FALSE(item->Enabled) << item->Title.toStdString();
            EXPECT_EQ(item->state, 0);
            rows.push_back({Info, item->Title});
        }
        // No row carries a keyboard shortcut.
        EXPECT_EQ(item->KeyEquivalent(), QString());
    }
    return rows;
}

// The rows below the quote rows: the same in the normal and the reduced menus.
std::vector<Row> LowerRows()
{
    // The tag identifies the command. Tag 2 is absent here because it belongs to "Edit Symbols..."
    // inside the submenu.
    return {
        {Command, "Symbols", 0},
        {Command, "Update Quote", 1},
        {Separator, ""},
        {Command, "Preferences...", 3},
        {Separator, ""},
        {Command, "About Zentrilo", 4},
        {Command, "Software Update...", 5},
        {Separator, ""},
        {Command, "Help...", 8},
        {Separator, ""},
        {Command, "Quit", 9},
    };
}

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override { MakeApp(); }
    void TearDown() override { Application::SetCurrent(nullptr); }

    // Also called inside the tests' loops, so each case starts with an empty App.items and a count
    // of 0; the earlier application is let go when its last holder drops it.
    void MakeApp()
    {
        app = std::make_shared<class App>();
        Application::SetCurrent(app);
        app->PrefsDictionary = std::make_shared<Dictionary>();
        Dictionary& d = *app->PrefsDictionary;
        d.SetValue("showsymbol", "True");
        d.SetValue("showprice", "True");
        d.SetValue("showchange", "True");
        d.SetValue("percentage", "False");
        d.SetValue("greyscale", "False");
        // Three symbols, which is the N = 3 in the row counts below.
        d.SetValue("stocksymbols", "AAPL,GOOG,^DJI");
        d.SetValue("stocknames", "Apple,Google,Dow Jones Ind. Avg.");
        d.SetValue("selection", "GOOG");
        auto quote = std::make_shared<ClassStockDataRetriever>();
        quote->StockName = "Google";
        quote->StockSymbol = "GOOG";
        quote->StockPrice = "1,234.50";
        quote->DayChange = "+12.25";
        quote->DayPercentChange = "+1.00%";
        quote->QuotationDate = "Today";
        quote->QuotationTime = "4:00pm";
        quote->Open = "1,222.25";
        quote->DayHigh = "1,240.00";
        quote->DayLow = "1,220.10";
        quote->Volume = "2,345,678";
        app->DataFetcher = quote;
        NSStatusItemMBS::SetStatusAreaForTesting(true, 0);
        app->StockMenu = std::make_shared<NSStatusItemMBS>();
        ASSERT_TRUE(app->StockMenu->CreateMenu());
        // Kept under its own type as well as in the application, since rapidChecks cannot be read
        // through the base class.
        timer = std::make_shared<CountingTimer>();
        app->MyTimer = timer;
        app->MyMenuUpdater = std::make_shared<MenuUpdater>();
    }

    // Builds through a passing MenuUpdater and not app->MyMenuUpdater, so the result must rest on
    // the application's state and not on the updater object.
    static void FullRebuild() { MenuUpdater().PublishMenu(); }

    // The row objects of the installed menu and its submenus, in the order they were made.
    std::vector<std::shared_ptr<NSMenuItemMBS>> InstalledRows() const
    {
        std::vector<std::shared_ptr<NSMenuItemMBS>> rows;
        const auto menu = app->StockMenu->Menu();
        for (int i = 0; i < menu->Count(); ++i) {
            rows.push_back(menu->Item(i));
            // Goes one level down, placing a submenu's rows right after the row that holds it.
            if (const auto sub = menu->Item(i)->submenu)
                for (int j = 0; j < sub->Count(); ++j)
                    rows.push_back(sub->Item(j));
        }
        return rows;
    }

    std::shared_ptr<class App> app;
    std::shared_ptr<CountingTimer> timer;
};
}

TEST_F(MenuTest, NormalMenuRows)
{
    struct Case {
        const char* name;
        QString stockName;
        QString date;
        QString time;
        QString quoteTimeRow;   // empty: as for "Today"/"4:00pm"
    };
    // A date containing "N/A" is shown alone, without the time. An empty time still leaves its
    // blank, so two spaces stand before "ET".
    const Case cases[] = {
        {"with a name", "Google", "Today", "4:00pm", "Quote Time: \tToday - 4:00pm ET"},
        {"without a name", "", "Monday", "4:00pm", "Quote Time: \tMonday - 4:00pm ET"},
        {"date N/A", "Google", "N/A", "4:00pm", "Quote Time: \tN/A"},
        {"N/A inside the date", "Google", "x n/a N/A", "", "Quote Time: \tx n/a N/A"},
        {"empty time", "Google", "12/1/26", "", "Quote Time: \t12/1/26 -  ET"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeApp();
        app->DataFetcher->StockName = c.stockName;
        app->DataFetcher->QuotationDate = c.date;
        app->DataFetcher->QuotationTime = c.time;
        FullRebuild();

        std::vector<Row> expected;
        // Without a stock name the row is left out altogether, not shown empty.
        if (!c.stockName.isEmpty())
            expected.push_back({Info, "Name: \t\t\t" + c.stockName});
        const std::vector<Row> quoteRows = {
            {Info, "Symbol: \t\tGOOG"},
            {Info, "Stock Price: \t\t1,234.50"},
            {Info, "Day's Change: \t+12.25 (+1.00%)"},
            {Info, c.quoteTimeRow},
            {Info, " "},
            {Info, "Opening Price: \t1,222.25"},
            {Info, "Day's High: \t\t1,240.00"},
            {Info, "Day's Low: \t\t1,220.10"},
            {Info, "Volume: \t\t2,345,678"},
            {Info, " "},
            {Command, "More Information...", 0},
            {Separator, ""},
        };
        expected.insert(expected.end(), quoteRows.begin(), quoteRows.end());
        const auto lower = LowerRows();
        expected.insert(expected.end(), lower.begin(), lower.end());

        // The application's menu must be the very object installed on the status item, not an
        // equal copy.
        ASSERT_EQ(app->StockMenu->Menu(), app->menu);
        EXPECT_EQ(Describe(app->menu), expected);

        // Every row made is held in App.items, in the order made: 26 + N, or 25 + N without
        // the name row.
        const size_t n = 3;
        // With a name: 1 name row, 12 quote rows, 11 lower rows, then 3 symbols, a separator and
        // "Edit Symbols..." in the submenu, 29 in all.
        EXPECT_EQ(app->items.size(), (c.stockName.isEmpty() ? 25 : 26) + n);
        const auto made = InstalledRows();
        // The std::equal below reads as many items as made has, so the sizes must agree first.
        ASSERT_EQ(app->items.size(), made.size());
        // Compares the pointers, so App.items must hold the same objects, not rows that look
        // alike.
        EXPECT_TRUE(std::equal(made.begin(), made.end(), app->items.begin()));
        EXPECT_EQ(timer->rapidChecks, 0);
    }
}

TEST_F(MenuTest, ReducedMenusAfterANormalOne)
{
    struct Case {
        const char* name;
        // A pointer to member lets one loop drive both calls. shared_ptr has no "->*" operator, so
        // they go through get().
        void (MenuUpdater::*call)();
    };
    const Case cases[] = {
        {"no connection", &MenuUpdater::IndicateNoConnection},
        {"connection error", &MenuUpdater::IndicateConnectionError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeApp();
        FullRebuild();
        // Holding the old menu here keeps it alive after it is replaced, so its rows can be
        // described again.
        const auto normal = app->StockMenu->Menu();
        const auto normalRows = Describe(normal);
        const auto normalImage = app->StockMenu->image();

        (app->MyMenuUpdater.get()->*c.call)();
        EXPECT_EQ(Describe(app->StockMenu->Menu()), LowerRows());
        EXPECT_NE(app->StockMenu->Menu(), normal);
        EXPECT_NE(app->StockMenu->image(), normalImage);
        // The menu that was installed is left as it was built.
        EXPECT_EQ(Describe(normal), normalRows);
        EXPECT_EQ(timer->rapidChecks, 1);
        // 13 + N rows made for this menu, after the 26 + N of the one before.
        EXPECT_EQ(app->items.size(), size_t(26 + 3 + 13 + 3));
        const auto made = InstalledRows();
        // New rows are appended, so this menu's 16 are the last ones in the list.
        EXPECT_TRUE(std::equal(made.begin(), made.end(), app->items.end() - std::ptrdiff_t(made.size())));

        // The same state again: a new menu, and the timer told again.
        const auto first = app->StockMenu->Menu();
        (app->MyMenuUpdater.get()->*c.call)();
        // The earlier menu is still held in "first", so a new one cannot take its address and seem
        // to be the same.
        EXPECT_NE(app->StockMenu->Menu(), first);
        EXPECT_EQ(Describe(app->StockMenu->Menu()), LowerRows());
        EXPECT_EQ(timer->rapidChecks, 2);
    }
}

TEST_F(MenuTest, LoadingMenuHoldsQuitAlone)
{
    // The loading menu must leave the picture alone, unlike the two reduced menus.
    const auto imageBefore = app->StockMenu->image();
    app->MyMenuUpdater->ShowLoadingMenu();
    EXPECT_EQ(Describe(app->StockMenu->Menu()), (std::vector<Row>{{Command, "Quit", 9}}));
    EXPECT_EQ(app->items.size(), 1u);
    EXPECT_EQ(app->StockMenu->image(), imageBefore);
    EXPECT_EQ(timer->rapidChecks, 0);
}

TEST_F(MenuTest, SymbolsSubmenu)
{
    struct Case {
        const char* name;
        QString symbols;
        QString names;
        QString selection;
        std::vector<QString> titles;
        std::vector<int> checked;   // positions with the check mark
    };
    // A name of up to two blanks counts as none, while three blanks are shown, as in "D". Symbols
    // are compared whole, case and blanks included, so " B" is not the selection "B", and a symbol
    // listed twice is marked twice.
    const Case cases[] = {
        {"names and marks", "AAPL,GOOG,^DJI", "Apple,Google,Dow Jones", "GOOG",
         {"AAPL - Apple", "GOOG - Google", "^DJI - Dow Jones"}, {1}},
        {"blank names", "A,B,C,D", ", ,  ,   ", "A", {"A", "B", "C", "D -    "}, {0}},
        {"short names list", "A,B,C", "Alpha", "C", {"A - Alpha", "B", "C"}, {2}},
        {"names beyond the symbols", "A", "Alpha,Beta", "Z", {"A - Alpha"}, {}},
        {"selection twice", "A,B,A", "", "A", {"A", "B", "A"}, {0, 2}},
        {"selection differs in case", "AAPL", "", "aapl", {"AAPL"}, {}},
        {"selection begins another symbol", "AAPL,AAPL.MX", "", "AAPL", {"AAPL", "AAPL.MX"}, {0}},
        {"blank in front, empty field", "A, B,,C", "x,y,z,", "B",
         {"A - x", " B - y", " - z", "C"}, {}},
        {"no symbols", "", "", "A", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeApp();
        app->PrefsDictionary->SetValue("stocksymbols", c.symbols);
        app->PrefsDictionary->SetValue("stocknames", c.names);
        app->PrefsDictionary->SetValue("selection", c.selection);
        // A reduced menu has no quote rows, which puts "Symbols" at index 0.
        app->MyMenuUpdater->IndicateNoConnection();

        const auto symbolsRow = app->StockMenu->Menu()->Item(0);
        ASSERT_EQ(symbolsRow->Title, "Symbols");
        ASSERT_TRUE(symbolsRow->submenu);
        EXPECT_EQ(symbolsRow->submenu, app->SymbolSelectSubMenu);

        std::vector<Row> expected;
        for (int i = 0; i < int(c.titles.size()); ++i) {
            // Looks up this position among those that should be marked; the row is expected to
            // carry state 1 then, otherwise 0.
            const bool marked = std::find(c.checked.begin(), c.checked.end(), i) != c.checked.end();
            expected.push_back({Command, c.titles[size_t(i)], 99, marked ? 1 : 0});
        }
        expected.push_back({Separator, ""});
        expected.push_back({Command, "Edit Symbols...", 2});
        EXPECT_EQ(Describe(app->SymbolSelectSubMenu), expected);
        // 11 lower rows, the submenu's separator and its "Edit Symbols..." make the 13; the
        // symbols come on top.
        EXPECT_EQ(app->items.size(), 13 + c.titles.size());
    }
}

TEST_F(MenuTest, AppHoldsTheRowsOfTheInstalledMenuAndOfMenusStillOnTheScreen)
{
    // The loading menu is opened on the status item and stays open through many rebuilds.
    app->MyMenuUpdater->ShowLoadingMenu();
    // Weak pointers, so that the test does not itself keep alive the rows whose release it checks.
    std::weak_ptr<NSMenuItemMBS> loadingQuit = app->items.back();
    // Becomes null if the menu is deleted, so the check after the rebuilds can tell a deleted menu
    // from a hidden one.
    QPointer<QMenu> open = app->StockMenu->RenderedMenu();
    ASSERT_TRUE(StatusItemWidget());
    QTest::mouseClick(StatusItemWidget(), Qt::LeftButton);
    ASSERT_TRUE(open && open->isVisible());

    // From here on the open loading menu is no longer the installed one.
    FullRebuild();
    std::weak_ptr<NSMenuItemMBS> normalRow = app->items.back();
    Settle();
    EXPECT_FALSE(normalRow.expired()) << "the installed menu's rows";
    for (int i = 0; i < 50; ++i) {
        app->MyMenuUpdater->IndicateNoConnection();
        // Lets the deferred deletions run after each rebuild; without it a replaced menu would
        // still count in the sizes below.
        Settle();
    }
    ASSERT_TRUE(open && open->isVisible());
    EXPECT_FALSE(loadingQuit.expired()) << "a menu on the screen keeps its rows";
    EXPECT_TRUE(normalRow.expired()) << "a replaced menu that was never open lets them go";
    // 1 for the loading menu's "Quit" and 16 for the installed reduced menu, 17 in all.
    EXPECT_EQ(app->items.size(), size_t(1 + 13 + 3)) << "the open menu's and the installed menu's";

    open->hide();
    // The rows go once events are handled after hiding, not inside hide() as far as this test
    // asks.
    Settle();
    EXPECT_TRUE(loadingQuit.expired()) << "let go once the menu has closed";
    EXPECT_EQ(app->items.size(), size_t(13 + 3));

    // A long offline spell, a rebuild every 5 seconds, with no menu open: the list never holds
    // more than two menus' rows, even when no event is handled in between, and only the
    // installed menu's once the replaced ones are gone.
    for (int i = 0; i < 1000; ++i)
        app->MyMenuUpdater->IndicateNoConnection();
    // 32 rows: the installed menu's 16 and those of one replaced menu, although 1000 were built
    // without a pass of the event loop.
    EXPECT_EQ(app->items.size(), size_t(2 * (13 + 3)));
    Settle();
    EXPECT_EQ(app->items.size(), size_t(13 + 3));
    // One call for each IndicateNoConnection; the loading menu and the full rebuild add none.
    EXPECT_EQ(timer->rapidChecks, 50 + 1000);
}

// ---- Rendering to a QMenu ----

namespace {
// A row whose Action can be counted. The count sits behind a shared pointer, so a test can copy
// that and read it after the row is gone.
class CountingRow : public NSMenuItemMBS {
public:
    void Event_Action() override { ++*counter; }
    // Outlives the row.
    std::shared_ptr<int> counter = std::make_shared<int>(0);
};

// The menu and the caller both hold the row afterwards, so both must let go before it is released.
std::shared_ptr<CountingRow> AddRow(NSMenuMBS& menu, const QString& title)
{
    auto row = std::make_shared<CountingRow>();
    row->CreateMenuItem(QString(), QString());
    row->Title = title;
    menu.addItem(row);
    return row;
}

// What the menu shows for an action's text: "&&" shows one "&", a lone "&" marks the next
// character and is not shown.
QString Shown(const QString& text)
{
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Skips the first "&" and takes what follows unseen: "S&&P" gives "S&P" and "&Quit" gives
        // "Quit". An "&" at the very end has no partner and is kept.
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        shown += text[i];
    }
    return shown;
}
}

TEST(RenderTest, TitlesAreShownAsWritten)
{
    struct Case {
        QString title;
        QString label;    // left column
        QString second;   // right column; empty when none
    };
    // The first run of tabs divides the columns, however long it is; a later run becomes one
    // blank, so "a", "b" and "c" give "a" and "b c".
    const Case cases[] = {
        {"S&P 500", "S&P 500", ""},
        {"AT&&T &x", "AT&&T &x", ""},
        {"Name: \t\t\tProcter & Gamble", "Name: ", "Procter & Gamble"},
        {"Day's Change: \t+1.25 (+.73%)", "Day's Change: ", "+1.25 (+.73%)"},
        {"a\t\tb\t\tc", "a", "b c"},
        {" ", " ", ""},
        {"", "", ""},
    };
    auto model = std::make_shared<NSMenuMBS>(QString());
    model->CreateMenu(QString());
    for (const Case& c : cases)
        AddRow(*model, c.title);
    std::unique_ptr<QMenu> menu(RenderToQMenu(model));
    const auto actions = menu->actions();
    ASSERT_EQ(actions.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].title.toStdString());
        const QString text = actions[i]->text();
        // An "&" that was not doubled would become a mnemonic and vanish from the title.
        EXPECT_TRUE(QKeySequence::mnemonic(text).isEmpty());
        const QString shown = Shown(text);
        // QMenu sets text after a tab in a column of its own, which is how the values line up.
        const qsizetype tab = shown.indexOf('\t');
        // Without a tab indexOf gives -1; the whole text is then the label and the second column
        // is empty.
        EXPECT_EQ(tab < 0 ? shown : shown.left(tab), cases[i].label);
        EXPECT_EQ(tab < 0 ? QString() : shown.mid(tab + 1), cases[i].second);
    }
}

TEST(RenderTest, KindsStatesAndActions)
{
    auto model = std::make_shared<NSMenuMBS>(QString());
    model->CreateMenu(QString());
    auto info = AddRow(*model, "Symbol: \t\tAAPL");
    info->Enabled = false;
    auto separator = std::make_shared<CountingRow>();
    separator->CreateSeparator();
    model->addItem(separator);
    auto holder = AddRow(*model, "Symbols");
    holder->submenu = std::make_shared<NSMenuMBS>(QString());
    auto plain = AddRow(*holder->submenu, "AAPL - Apple");
    auto marked = AddRow(*holder->submenu, "GOOG - Google");
    marked->state = 1;
    auto command = AddRow(*model, "Quit");

    std::unique_ptr<QMenu> menu(RenderToQMenu(model));
    const auto actions = menu->actions();
    // The rows of the submenu are not counted among these.
    ASSERT_EQ(actions.size(), 4);
    EXPECT_FALSE(actions[0]->isEnabled());
    EXPECT_TRUE(actions[1]->isSeparator());
    ASSERT_TRUE(actions[2]->menu());
    EXPECT_EQ(actions[2]->text(), "Symbols");
    EXPECT_TRUE(actions[3]->isEnabled());
    // The submenu's entries are made as it first opens, and only once.
    QMenu* sub = actions[2]->menu();
    EXPECT_TRUE(sub->actions().isEmpty());
    // Opening twice shows that the second time adds no duplicates: two entries are expected below.
    for (int i = 0; i < 2; ++i) {
        sub->popup(QPoint(0, 0));
        sub->hide();
    }
    const auto subActions = sub->actions();
    ASSERT_EQ(subActions.size(), 2);
    EXPECT_EQ(subActions[0]->text(), "AAPL - Apple");
    EXPECT_FALSE(subActions[0]->isChecked());
    EXPECT_TRUE(subActions[1]->isChecked());

    // Each choice raises its own row's Action; the submenu's row raises none, and a chosen
    // row keeps its mark.
    actions[3]->trigger();
    // Triggering a checkable action makes Qt turn its mark over, so this row would lose its mark
    // unless that were undone; the check comes further down.
    subActions[1]->trigger();
    actions[2]->trigger();
    actions[0]->trigger();
    EXPECT_EQ(*command->counter, 1);
    EXPECT_EQ(*marked->counter, 1);
    EXPECT_EQ(*holder->counter, 0);
    EXPECT_EQ(*plain->counter, 0);
    EXPECT_TRUE(subActions[1]->isChecked());

    // A released row does nothing when chosen.
    std::weak_ptr<CountingRow> released = command;
    // Copied before the row is released, so the count can still be read.
    const auto counter = command->counter;
    // The row has two holders, this variable and the model. Once both are gone, expired() shows
    // that the rendered menu does not keep it alive.
    command.reset();
    model.reset();
    ASSERT_TRUE(released.expired());
    // The action outlives its row, so it must find the row gone and leave the count at 1.
    actions[3]->trigger();
    EXPECT_EQ(*counter, 1);
}
