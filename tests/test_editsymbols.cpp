// The symbol editor, driven with real mouse and key events: loading, the single window, Tab
// moves, upper-casing, add and remove, "Select" with its tidying, alerts and writes, sorting by
// a heading, and commas and line ends kept out of the stored lists. (Its placement is in
// test_placement.cpp.)

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

#include "AddRemoveButtons.h"
#include "Dictionary.h"
#include "Listbox.h"
#include "ModalResponder.h"
#include "Picture.h"
#include "ProjectPictures.h"
#include "PushButton.h"
#include <QPushButton>
#include "WindowEditSymbols.h"
#include "WindowTestApp.h"
#include "LayoutShot.h"

namespace {

using Rows = std::vector<std::pair<QString, QString>>;

// Fixture for driving the editor as a user would. A test stores its settings with Settings, opens
// the window with Choose, then sends events through the helpers and compares the list, the stored
// values and the counters on app. Settings has to come before Choose, because the rows are filled
// from the stored values when a window opens; a window that is already open keeps the rows it has.
class EditorTest : public ::testing::Test {
protected:
    void SetUp() override { app = WindowTestApp::Install(); }
    void TearDown() override { WindowTestApp::Uninstall(); }

    // The two lists are comma-separated and paired by position: "AAPL,GOOG" with "Apple,Google"
    // gives two rows. The values are saved as well as set, so the settings file agrees with memory
    // and can serve as the baseline for tests that compare its bytes.
    void Settings(const QString& symbols, const QString& names, const QString& selection)
    {
        app->PrefsDictionary->SetValue(QStringLiteral("stocksymbols"), symbols);
        app->PrefsDictionary->SetValue(QStringLiteral("stocknames"), names);
        app->PrefsDictionary->SetValue(QStringLiteral("selection"), selection);
        app->SavePrefs();
    }

    // What the "Edit Symbols..." command does.
    std::shared_ptr<class WindowEditSymbols> Choose()
    {
        // WindowEditSymbols here is a function that hands out the shared window. It hides the
        // class of the same name, which is why the types in this fixture have to be spelled "class
        // WindowEditSymbols".
        auto window = WindowEditSymbols();
        window->Show();
        // Type and Key send to the application's focus widget, and there is none until a window of
        // the application is active. EXPECT is used because ASSERT cannot stand in a function that
        // returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window->NativeWidget()));
        return window;
    }

    static void CloseAll() { WindowTestApp::CloseAll(); }

    static QTreeWidget* Tree(const std::shared_ptr<class WindowEditSymbols>& w)
    {
        return qobject_cast<QTreeWidget*>(w->ListboxStockSymbols->NativeWidget());
    }

    // The row is the position shown, so after a sort or a removal it means whichever row stands
    // there now. The point is in viewport coordinates, so the clicks are sent to the viewport and
    // not to the tree, whose origin also takes in the frame and the heading.
    static QPoint CellCentre(const std::shared_ptr<class WindowEditSymbols>& w, int row, int column)
    {
        return Tree(w)->visualRect(Tree(w)->model()->index(row, column)).center();
    }

    static void ClickCell(const std::shared_ptr<class WindowEditSymbols>& w, int row, int column)
    {
        QTest::mouseClick(Tree(w)->viewport(), Qt::LeftButton, {}, CellCentre(w, row, column));
    }

    // A double click into a cell opens its editor.
    static void StartEditing(const std::shared_ptr<class WindowEditSymbols>& w, int row, int column)
    {
        // The plain click comes first so that the row is selected, and an edit open in another row
        // has ended, before the double click lands.
        ClickCell(w, row, column);
        QTest::mouseDClick(Tree(w)->viewport(), Qt::LeftButton, {}, CellCentre(w, row, column));
    }

    // True if the cell has an editor that is visible and holds the focus. The focus matters as
    // much as the editor itself: Type and Key follow the focus, so with it elsewhere the
    // keystrokes would miss the cell.
    static bool EditingCell(const std::shared_ptr<class WindowEditSymbols>& w, int row, int column)
    {
        QWidget* editor = Tree(w)->indexWidget(Tree(w)->model()->index(row, column));
        return editor && editor->isVisible() && editor == QApplication::focusWidget();
    }

    // The text goes to whatever has the focus, so an editor must be open first. The old text is
    // selected when an editor opens, so typing replaces it: "msft" typed over "aapl" leaves
    // "msft". An empty text sends no key.
    static void Type(const QString& text) { QTest::keyClicks(QApplication::focusWidget(), text); }
    // A key, and what it starts (Return commits on the next turn of the event loop).
    static void Key(Qt::Key key, Qt::KeyboardModifiers mods = {})
    {
        QTest::keyClick(QApplication::focusWidget(), key, mods);
        QCoreApplication::processEvents();
    }

    static void ClickAdd(const std::shared_ptr<class WindowEditSymbols>& w)
    {
        // The strip is 45 wide and 20 high. Its add half covers x 0 to 22 and its remove half x 23
        // to 44, so x 11 and x 33 fall in the middle of each.
        QTest::mouseClick(w->AddRemoveButtons1->NativeWidget(), Qt::LeftButton, {}, QPoint(11, 10));
    }
    static void ClickRemove(const std::shared_ptr<class WindowEditSymbols>& w)
    {
        QTest::mouseClick(w->AddRemoveButtons1->NativeWidget(), Qt::LeftButton, {}, QPoint(33, 10));
    }
    static void ClickSelect(const std::shared_ptr<class WindowEditSymbols>& w)
    {
        QTest::mouseClick(w->PushButtonSelect->NativeWidget(), Qt::LeftButton);
    }
    static void ClickHeading(const std::shared_ptr<class WindowEditSymbols>& w, int column)
    {
        QHeaderView* header = Tree(w)->header();
        // The middle of the section is used because a press near its edge would start a column
        // resize instead of a sort.
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    }
    // A click in the empty part of the list, below the rows.
    static void ClickBelowRows(const std::shared_ptr<class WindowEditSymbols>& w)
    {
        // Three pixels above the bottom edge is clear of the rows only while they do not fill the
        // list, so this suits short lists.
        QTest::mouseClick(Tree(w)->viewport(), Qt::LeftButton, {}, QPoint(50, Tree(w)->viewport()->height() - 3));
    }

    // A new row from the add half, with the symbol and the name typed in.
    static void AddTyped(const std::shared_ptr<class WindowEditSymbols>& w, const QString& symbol,
                         const QString& name)
    {
        // The add half must leave the new row's symbol cell in editing, as the symbol is typed
        // without another click. Tab then commits it and opens the name. The name is ended with
        // Return, because Tab from the last name would append one more row.
        ClickAdd(w);
        Type(symbol);
        Key(Qt::Key_Tab);
        Type(name);
        Key(Qt::Key_Return);
    }

    // The cells are read through the listbox, in the order shown and untrimmed, so a stray blank
    // or a wrong letter case makes a comparison fail.
    static Rows RowsOf(const std::shared_ptr<class WindowEditSymbols>& w)
    {
        Rows rows;
        for (int i = 0; i < w->ListboxStockSymbols->ListCount(); ++i)
            rows.emplace_back(w->ListboxStockSymbols->Cell(i, 0), w->ListboxStockSymbols->Cell(i, 1));
        return rows;
    }

    // Reads the value held in memory. What reached the disk is checked separately with
    // PrefsFileValue or PrefsFileBytes.
    QString Pref(const char* key) const
    {
        return VariantToText(app->PrefsDictionary->Value(QString::fromLatin1(key)));
    }

    // Besides the preferences it carries the counters refreshes and fronts. They run on through a
    // test, so a loop that checks refreshes per case has to set it back to zero.
    std::shared_ptr<WindowTestApp> app;
};

TEST_F(EditorTest, OpeningListsTheSettingsAndSelectsTheChosenSymbol)
{
    struct Case {
        const char* name;
        QString symbols, names, selection;
        Rows rows;
        int selected;
    };
    // A missing name becomes an empty cell: the one name "Apple" for two symbols leaves GOOG with
    // "". The selection is matched against the symbols as stored; if none matches, row 0 is
    // chosen, and if AAPL stands in rows 0 and 2, row 2 is.
    const std::vector<Case> cases = {
        {"fewer names than symbols", "AAPL,GOOG", "Apple", "GOOG", {{"AAPL", "Apple"}, {"GOOG", ""}}, 1},
        {"no row holds the selection", "AAPL,GOOG", "Apple,Google", "MSFT",
         {{"AAPL", "Apple"}, {"GOOG", "Google"}}, 0},
        {"two rows hold it: the lower one", "AAPL,GOOG,AAPL", "A,G,A2", "AAPL",
         {{"AAPL", "A"}, {"GOOG", "G"}, {"AAPL", "A2"}}, 2},
        {"extra names are ignored, cells shown as stored", "ibm ,msft", " Big Blue,Microsoft,Extra", "msft",
         {{"ibm ", " Big Blue"}, {"msft", "Microsoft"}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings(c.symbols, c.names, c.selection);
        auto w = Choose();
        EXPECT_EQ(RowsOf(w), c.rows);
        EXPECT_EQ(w->ListboxStockSymbols->ListIndex(), c.selected);
        // One row is selected even when two hold the chosen symbol.
        EXPECT_EQ(w->ListboxStockSymbols->SelCount(), 1);
        EXPECT_FALSE(w->ListboxStockSymbols->Editing());
        // Without this the next Choose would return the window still open, with the rows of this
        // case.
        CloseAll();
    }
}

TEST_F(EditorTest, ChoosingItAgainShowsTheSameWindowWithItsEdits)
{
    Settings("AAPL", "Apple", "AAPL");
    auto w = Choose();
    AddTyped(w, "ibm", "International");
    auto again = Choose();
    EXPECT_EQ(again, w);
    // The stored list still holds just AAPL here, so the IBM row can come only from the window's
    // unsaved edits.
    EXPECT_EQ(RowsOf(again), (Rows{{"AAPL", "Apple"}, {"IBM", "International"}}));
    EXPECT_EQ(app->fronts, 1) << "a second Open ran";
    int editors = 0;
    for (const auto& open : Window::OpenWindows())
        editors += std::dynamic_pointer_cast<class WindowEditSymbols>(open) ? 1 : 0;
    EXPECT_EQ(editors, 1);

    // After a successful Select the next choice reads the saved settings anew.
    ClickCell(w, 1, 0);
    // Row 1 is selected, so IBM is stored as the selection, which is why the fresh window further
    // down opens with ListIndex 1.
    ClickSelect(w);
    EXPECT_FALSE(w->IsOpen());
    // Both w and again own the window, so both must let go before the weak pointer can show that
    // nothing else keeps the closed window alive. The events are processed first to let postponed
    // releases run.
    std::weak_ptr<class WindowEditSymbols> closed = w;
    w.reset();
    again.reset();
    QCoreApplication::processEvents();
    EXPECT_TRUE(closed.expired());
    auto fresh = Choose();
    EXPECT_EQ(RowsOf(fresh), (Rows{{"AAPL", "Apple"}, {"IBM", "International"}}));
    EXPECT_EQ(fresh->ListboxStockSymbols->ListIndex(), 1);
    EXPECT_EQ(app->fronts, 2);
}

TEST_F(EditorTest, TabMovesThroughTheCellsAndAppendsAfterTheLast)
{
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas stored here must capture nothing and get the
        // fixture as an argument. The helpers they call through it are static; a protected
        // non-static member could not be reached through an EditorTest reference from a derived
        // test class.
        void (*prepare)(EditorTest&, const std::shared_ptr<class WindowEditSymbols>&);
        int row, column;             // the cell being edited when Tab is pressed
        int toRow, toColumn;         // the cell being edited afterwards
        int rowsAfter;
        Rows shown;                  // the rows before Tab
    };
    auto nothing = [](EditorTest&, const std::shared_ptr<class WindowEditSymbols>&) {};
    auto removeSecond = [](EditorTest& t, const std::shared_ptr<class WindowEditSymbols>& w) {
        t.ClickCell(w, 1, 0);
        t.ClickRemove(w);
    };
    // The first click sorts by name ascending, the second turns it round: a, b, c becomes c, b, a,
    // so CCC stands in row 0.
    auto sortByNameDescending = [](EditorTest& t, const std::shared_ptr<class WindowEditSymbols>& w) {
        t.ClickHeading(w, 1);
        t.ClickHeading(w, 1);
    };
    const Rows abc = {{"AAA", "a"}, {"BBB", "b"}, {"CCC", "c"}};
    // Tab goes from symbol to name and then to the symbol of the row shown below. From cell (2,
    // 1), the last of three rows, it appends row 3 and edits (3, 0), giving four rows. The removal
    // and sorting cases check that "next" and "last" follow the rows now on display, not the order
    // they were loaded in.
    const std::vector<Case> cases = {
        {"symbol to name of the same row", nothing, 0, 0, 0, 1, 3, abc},
        {"name to symbol of the next row", nothing, 0, 1, 1, 0, 3, abc},
        {"symbol of the last row to its name", nothing, 2, 0, 2, 1, 3, abc},
        {"name of the last row appends a row", nothing, 2, 1, 3, 0, 4, abc},
        {"after a removal: name to the next row", removeSecond, 0, 1, 1, 0, 2, {{"AAA", "a"}, {"CCC", "c"}}},
        {"after a removal: the last row appends", removeSecond, 1, 1, 2, 0, 3, {{"AAA", "a"}, {"CCC", "c"}}},
        {"after sorting: the next row shown", sortByNameDescending, 0, 1, 1, 0, 3,
         {{"CCC", "c"}, {"BBB", "b"}, {"AAA", "a"}}},
        {"after sorting: the last row shown appends", sortByNameDescending, 2, 1, 3, 0, 4,
         {{"CCC", "c"}, {"BBB", "b"}, {"AAA", "a"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings("AAA,BBB,CCC", "a,b,c", "AAA");
        auto w = Choose();
        c.prepare(*this, w);
        EXPECT_EQ(RowsOf(w), c.shown);
        StartEditing(w, c.row, c.column);
        // If no editor opened, Tab would go to another widget and the checks below would say
        // nothing about the cell.
        ASSERT_TRUE(EditingCell(w, c.row, c.column));
        Key(Qt::Key_Tab);
        EXPECT_EQ(w->ListboxStockSymbols->ListCount(), c.rowsAfter);
        EXPECT_TRUE(EditingCell(w, c.toRow, c.toColumn));
        // More rows than before means that this case appends, as with 4 after 3.
        if (c.rowsAfter > int(c.shown.size())) {
            // The appended row is empty and selected.
            EXPECT_EQ(w->ListboxStockSymbols->Cell(c.toRow, 0), QString());
            EXPECT_EQ(w->ListboxStockSymbols->ListIndex(), c.toRow);
        }
        // Nothing was typed: the cells are as they were.
        for (size_t i = 0; i < c.shown.size(); ++i)
            EXPECT_EQ(w->ListboxStockSymbols->Cell(int(i), 0), c.shown[i].first);
        CloseAll();
    }
}

TEST_F(EditorTest, ASymbolIsUpperCasedWhenItsEditingEndsANameStaysAsTyped)
{
    struct Case {
        const char* name;
        void (*leave)(EditorTest&, const std::shared_ptr<class WindowEditSymbols>&);
    };
    // Three ways to end an edit, each used on a symbol and then on a name. Tab and Return go to
    // the open editor, while the click takes the focus away from it.
    const std::vector<Case> cases = {
        {"Tab", [](EditorTest& t, const std::shared_ptr<class WindowEditSymbols>&) { t.Key(Qt::Key_Tab); }},
        {"Return", [](EditorTest& t, const std::shared_ptr<class WindowEditSymbols>&) { t.Key(Qt::Key_Return); }},
        {"a click on another row",
         [](EditorTest& t, const std::shared_ptr<class WindowEditSymbols>& w) { t.ClickCell(w, 1, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings("aapl,goog", "apple,google", "aapl");
        auto w = Choose();
        StartEditing(w, 0, 0);
        Type(QStringLiteral("msft"));
        // Typed text stays in the editor until the edit ends; the cell keeps its old value up to
        // then, and the upper-casing happens on commit.
        EXPECT_EQ(w->ListboxStockSymbols->Cell(0, 0), QStringLiteral("aapl")) << "changed while typing";
        c.leave(*this, w);
        EXPECT_EQ(w->ListboxStockSymbols->Cell(0, 0), QStringLiteral("MSFT"));
        StartEditing(w, 0, 1);
        Type(QStringLiteral("microsoft corp"));
        c.leave(*this, w);
        EXPECT_EQ(w->ListboxStockSymbols->Cell(0, 1), QStringLiteral("microsoft corp"));
        // A symbol loaded in lower case that was not edited stays so.
        EXPECT_EQ(w->ListboxStockSymbols->Cell(1, 0), QStringLiteral("goog"));
        CloseAll();
    }
}

TEST_F(EditorTest, TheAddHalfAppendsAndTheRemoveHalfRemovesTheSelectedRow)
{
    Settings("AAPL,GOOG,EBAY", "Apple,Google,eBay", "GOOG");
    auto w = Choose();
    ClickAdd(w);
    EXPECT_EQ(w->ListboxStockSymbols->ListCount(), 4);
    // Row 1 was selected, yet the new row goes to the end, index 3, and takes the selection.
    EXPECT_EQ(w->ListboxStockSymbols->ListIndex(), 3);
    EXPECT_TRUE(EditingCell(w, 3, 0));
    Type(QStringLiteral("ibm"));
    Key(Qt::Key_Return);
    EXPECT_EQ(w->ListboxStockSymbols->Cell(3, 0), QStringLiteral("IBM"));

    ClickCell(w, 1, 0);
    ClickRemove(w);
    // The name goes together with its symbol, so the rows below keep their pairs. IBM has an empty
    // name because Return ended the edit before one was typed.
    EXPECT_EQ(RowsOf(w), (Rows{{"AAPL", "Apple"}, {"EBAY", "eBay"}, {"IBM", ""}}));
    EXPECT_EQ(w->ListboxStockSymbols->SelCount(), 0) << "another row was selected";
    EXPECT_FALSE(w->ListboxStockSymbols->Editing());

    // With no row selected the remove half does nothing.
    ClickRemove(w);
    EXPECT_EQ(w->ListboxStockSymbols->ListCount(), 3);
}

TEST_F(EditorTest, SelectWritesTheListsAndTheSelectedSymbolThenRefreshesAndCloses)
{
    Settings("AAPL,GOOG", "Apple", "AAPL");
    auto w = Choose();
    ClickSelect(w);
    EXPECT_EQ(Pref("stocksymbols"), QStringLiteral("AAPL,GOOG"));
    // The name list gets one entry for each row: "Apple" and an empty name join to "Apple,". The
    // trailing comma keeps both lists the same length.
    EXPECT_EQ(Pref("stocknames"), QStringLiteral("Apple,"));
    EXPECT_EQ(Pref("selection"), QStringLiteral("AAPL"));
    EXPECT_EQ(WindowTestApp::PrefsFileValue(QStringLiteral("stocksymbols")), QStringLiteral("AAPL,GOOG"));
    EXPECT_EQ(WindowTestApp::PrefsFileValue(QStringLiteral("stocknames")), QStringLiteral("Apple,"));
    EXPECT_EQ(WindowTestApp::PrefsFileValue(QStringLiteral("selection")), QStringLiteral("AAPL"));
    EXPECT_EQ(app->refreshes, 1);
    EXPECT_FALSE(w->IsOpen());
    // w still owns the closed window, so its widget can be asked here.
    EXPECT_FALSE(w->NativeWidget()->isVisible());
}

TEST_F(EditorTest, SelectDropsBlankRowsThenChecks)
{
    struct Typed {
        QString symbol, name;
    };
    struct Case {
        const char* name;
        std::vector<Typed> added;   // rows added below the loaded "AAPL"/"Apple"
        int select;                 // the row clicked before Select; -1: a click below the rows
        bool removeLoaded;          // remove the loaded row first
        QString alert;              // empty: Select goes through
        QString symbols, names, selection;
        Rows left;                  // the rows left in a window that stays open
    };
    // A symbol that is empty or has one or two blanks drops its row, but three blanks are kept as
    // a symbol, giving "AAPL,   ". Dropping comes before the checks, and the check for an empty
    // list before the one for a selection: in the second case the selected row vanishes too, yet
    // the alert asks for a symbol. In the last case row 2 is dropped with the selection, and the
    // two rows left stay without it although Select is refused.
    const std::vector<Case> cases = {
        {"empty, one and two blanks go; three blanks stay",
         {{"", "n0"}, {" ", "n1"}, {"  ", "n2"}, {"   ", "n3"}}, 0, false, "", "AAPL,   ", "Apple,n3", "AAPL", {}},
        {"only blank rows", {{"", "n0"}, {" ", "n1"}, {"  ", "n2"}}, 1, true,
         "Please enter at least one symbol.", "", "", "", {}},
        {"no row selected", {{"IBM", "i"}}, -1, false, "Please select a symbol.", "", "", "",
         {{"AAPL", "Apple"}, {"IBM", "i"}}},
        {"the selected row was blank", {{"IBM", "i"}, {" ", "b"}}, 2, false, "Please select a symbol.", "", "", "",
         {{"AAPL", "Apple"}, {"IBM", "i"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings("AAPL", "Apple", "AAPL");
        app->refreshes = 0;
        // Taken after Settings has saved, so any difference found later comes from the editor.
        const QByteArray before = WindowTestApp::PrefsFileBytes();
        auto w = Choose();
        if (c.removeLoaded) {
            ClickCell(w, 0, 0);
            ClickRemove(w);
        }
        for (const Typed& t : c.added)
            AddTyped(w, t.symbol, t.name);
        if (c.select >= 0)
            ClickCell(w, c.select, 1);
        else
            ClickBelowRows(w);
        // It has to exist before the click, because the alert appears and is answered within
        // ClickSelect, and seen() is read right after it.
        ModalResponder responder;
        ClickSelect(w);
        if (c.alert.isEmpty()) {
            EXPECT_TRUE(responder.seen().empty());
            EXPECT_EQ(Pref("stocksymbols"), c.symbols);
            EXPECT_EQ(Pref("stocknames"), c.names);
            EXPECT_EQ(Pref("selection"), c.selection);
            EXPECT_EQ(app->refreshes, 1);
            EXPECT_FALSE(w->IsOpen());
        } else {
            // The entry at index 0 is read next, so the test must stop here if there was no alert.
            ASSERT_EQ(responder.seen().size(), 1u);
            EXPECT_EQ(responder.seen()[0].text, c.alert);
            EXPECT_EQ(responder.seen()[0].buttons, QStringList{QStringLiteral("OK")});
            EXPECT_EQ(WindowTestApp::PrefsFileBytes(), before) << "the settings file was written";
            EXPECT_EQ(Pref("stocksymbols"), QStringLiteral("AAPL"));
            EXPECT_EQ(app->refreshes, 0);
            EXPECT_TRUE(w->IsOpen());
            EXPECT_EQ(RowsOf(w), c.left);
        }
        CloseAll();
    }
}

TEST_F(EditorTest, SelectWritesTheRowsInTheOrderOfTheClickedHeading)
{
    struct Case {
        const char* name;
        std::vector<int> headings;   // clicked in this order
        QString symbols, names;
    };
    // The row added later is sorted in only when Select is pressed. By name, the list shows Apple,
    // Google, Aardvark while editing and is written as Aardvark, Apple, Google, so the symbols
    // become "ZZZ,AAPL,GOOG". With no heading clicked the new row stays last.
    const std::vector<Case> cases = {
        {"no heading clicked: the order shown", {}, "GOOG,AAPL,ZZZ", "Google,Apple,Aardvark"},
        {"by name", {1}, "ZZZ,AAPL,GOOG", "Aardvark,Apple,Google"},
        {"by symbol", {0}, "AAPL,GOOG,ZZZ", "Apple,Google,Aardvark"},
        {"by symbol, clicked again: reversed", {0, 0}, "ZZZ,GOOG,AAPL", "Aardvark,Google,Apple"},
        {"letter case does not decide the order", {1}, "ZZZ,AAPL,GOOG", "Aardvark,Apple,Google"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings("GOOG,AAPL", "Google,Apple", "AAPL");
        auto w = Choose();
        for (int column : c.headings)
            ClickHeading(w, column);
        // Added at the bottom after the heading was clicked.
        AddTyped(w, "zzz", "Aardvark");
        // The new row is still at the bottom, whatever heading was clicked, so the last index
        // finds it.
        ClickCell(w, w->ListboxStockSymbols->ListCount() - 1, 1);
        ClickSelect(w);
        EXPECT_EQ(Pref("stocksymbols"), c.symbols);
        EXPECT_EQ(Pref("stocknames"), c.names);
        // The selection follows the row and not its index: ZZZ is stored even where sorting moves
        // it from the bottom to the top.
        EXPECT_EQ(Pref("selection"), QStringLiteral("ZZZ"));
        CloseAll();
    }
}

TEST_F(EditorTest, CommasTypedOrPastedNeverSplitTheStoredLists)
{
    Settings("AAPL,GOOG,EBAY", "Apple,Google,eBay", "AAPL");
    auto w = Choose();
    StartEditing(w, 0, 1);
    Type(QStringLiteral("Apple, Inc."));
    Key(Qt::Key_Return);
    // The comma goes and the blank after it stays. Kept, the comma would make four names for three
    // symbols, and Google would end up beside EBAY.
    EXPECT_EQ(w->ListboxStockSymbols->Cell(0, 1), QStringLiteral("Apple Inc."));

    QApplication::clipboard()->setText(QStringLiteral("Alpha,Beta\nGamma"));
    StartEditing(w, 1, 1);
    Key(Qt::Key_V, Qt::ControlModifier);
    Key(Qt::Key_Return);
    // Pasted text loses its line end as well as its comma, with nothing put in their place.
    EXPECT_EQ(w->ListboxStockSymbols->Cell(1, 1), QStringLiteral("AlphaBetaGamma"));

    QApplication::clipboard()->setText(QStringLiteral("eb,ay"));
    StartEditing(w, 2, 0);
    Key(Qt::Key_V, Qt::ControlModifier);
    Key(Qt::Key_Tab);
    EXPECT_EQ(w->ListboxStockSymbols->Cell(2, 0), QStringLiteral("EBAY"));
    // Tab has opened the name cell of the same row; Escape closes that editor and leaves "eBay" as
    // it was.
    Key(Qt::Key_Escape);

    ClickCell(w, 2, 0);
    ClickSelect(w);
    EXPECT_EQ(Pref("stocksymbols"), QStringLiteral("AAPL,GOOG,EBAY"));
    EXPECT_EQ(Pref("stocknames"), QStringLiteral("Apple Inc.,AlphaBetaGamma,eBay"));
    QCoreApplication::processEvents();

    // Read back, every name still stands beside its symbol.
    auto again = Choose();
    EXPECT_EQ(RowsOf(again), (Rows{{"AAPL", "Apple Inc."}, {"GOOG", "AlphaBetaGamma"}, {"EBAY", "eBay"}}));
}

TEST_F(EditorTest, LineEndsPastedIntoANameNeverReachTheStoredList)
{
    // A line end in a stored value would shift every later setting at the next launch.
    struct Case {
        const char* name;
        QString pasted;
        QString stored;
    };
    // Line ends are removed without a blank in their place, so "Apple\rInc." becomes "AppleInc.",
    // while the blank already inside "Apple Inc." survives.
    const Case cases[] = {
        {"carriage return", "Apple\rInc.", "AppleInc.,Google"},
        {"CR LF", "Apple\r\nInc.", "AppleInc.,Google"},
        {"at both ends", "\rApple Inc.\r", "Apple Inc.,Google"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings("AAPL,GOOG", "Apple,Google", "GOOG");
        auto w = Choose();
        QApplication::clipboard()->setText(c.pasted);
        StartEditing(w, 0, 1);
        Key(Qt::Key_A, Qt::ControlModifier);
        Key(Qt::Key_V, Qt::ControlModifier);
        Key(Qt::Key_Return);
        ClickCell(w, 1, 0);
        ClickSelect(w);
        // Select must have gone through; otherwise the stored values below would still be those
        // from Settings.
        ASSERT_FALSE(w->IsOpen());
        EXPECT_EQ(Pref("stocknames"), c.stored);
        EXPECT_EQ(WindowTestApp::PrefsFileValue(QStringLiteral("stocknames")), c.stored);
        // The whole file is searched, so a carriage return in another value would be noticed too.
        EXPECT_FALSE(WindowTestApp::PrefsFileBytes().contains('\r'));
        CloseAll();
    }
}

TEST_F(EditorTest, ACellStillBeingEditedCountsWhenSelectIsPressed)
{
    Settings("AAPL,GOOG", "Apple,Google", "AAPL");
    auto w = Choose();
    StartEditing(w, 1, 0);
    Type(QStringLiteral("msft"));
    ASSERT_TRUE(EditingCell(w, 1, 0));
    // Select has to commit the open editor before it reads the rows. The typed "msft" is thereby
    // upper-cased and stored, and since StartEditing selected row 1, MSFT also replaces AAPL as
    // the selection.
    ClickSelect(w);
    EXPECT_EQ(Pref("stocksymbols"), QStringLiteral("AAPL,MSFT"));
    EXPECT_EQ(Pref("selection"), QStringLiteral("MSFT"));
    EXPECT_FALSE(w->IsOpen());
}

TEST_F(EditorTest, TheWindowLooksAsLaidOut)
{
    auto w = Choose();
    QWidget* top = w->NativeWidget();
    EXPECT_EQ(top->size(), QSize(366, 247));
    EXPECT_TRUE(top->windowFlags().testFlag(Qt::FramelessWindowHint));
    // Equal minimum and maximum sizes fix the size of the window.
    EXPECT_EQ(top->minimumSize(), top->maximumSize()) << "resizable";
    EXPECT_TRUE(w->Title().isEmpty());

    struct Place {
        const char* name;
        QWidget* widget;
        QRect rect;
    };
    // The rectangles are relative to each widget's parent. List and button share their right edge
    // at 346 (20 + 326 and 279 + 67), which leaves the same margin of 20 as on the left.
    const std::vector<Place> places = {
        {"add/remove strip", w->AddRemoveButtons1->NativeWidget(), {20, 214, 45, 20}},
        {"list", w->ListboxStockSymbols->NativeWidget(), {20, 14, 326, 188}},
        {"Select", w->PushButtonSelect->NativeWidget(), {279, 214, 67, 20}},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(p.widget->geometry(), p.rect);
        EXPECT_TRUE(p.widget->isVisible());
    }
    QTreeWidget* tree = Tree(w);
    EXPECT_EQ(tree->headerItem()->text(0), QStringLiteral("Symbol"));
    EXPECT_EQ(tree->headerItem()->text(1), QStringLiteral("Name"));
    const int inner = tree->viewport()->width();
    // Widths are whole pixels, so 30 percent is allowed one pixel of rounding: a viewport 324 wide
    // would give 97.2. The sum in the next check has to be exact, so the second column takes up
    // whatever remains.
    EXPECT_NEAR(tree->columnWidth(0), inner * 0.3, 1.0);
    EXPECT_EQ(tree->columnWidth(0) + tree->columnWidth(1), inner);
    EXPECT_EQ(tree->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(w->AddRemoveButtons1->NativeWidget()->focusPolicy(), Qt::NoFocus);
    // A default button would be pressed by Return from elsewhere in the window.
    EXPECT_FALSE(qobject_cast<QPushButton*>(w->PushButtonSelect->NativeWidget())->isDefault());

    const QImage shot = top->grab().toImage();
    EXPECT_TRUE(SaveLayoutShot(shot, QStringLiteral("zentrilo-editor.png")));
    // An image counts device pixels, so this holds at a scale factor of 1, and so do the pixel
    // positions copied below.
    EXPECT_EQ(shot.size(), QSize(366, 247));
    // The strip shows its two enabled halves where it stands.
    EXPECT_EQ(shot.copy(20, 214, 23, 20).convertToFormat(QImage::Format_ARGB32),
              PicAdd()->Image().convertToFormat(QImage::Format_ARGB32));
    EXPECT_EQ(shot.copy(43, 214, 22, 20).convertToFormat(QImage::Format_ARGB32),
              PicRemove()->Image().convertToFormat(QImage::Format_ARGB32));
}

TEST_F(EditorTest, ReturnAndEscapeDoNotPressSelect)
{
    auto w = Choose();
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        // The keys go straight to the list and then to the button, so both are tried whichever has
        // the focus. Key_Return is the main key and Key_Enter the one on the keypad.
        QTest::keyClick(w->ListboxStockSymbols->NativeWidget(), key);
        QTest::keyClick(w->PushButtonSelect->NativeWidget(), key);
    }
    EXPECT_TRUE(w->IsOpen());
    EXPECT_EQ(app->refreshes, 0);
}
}
