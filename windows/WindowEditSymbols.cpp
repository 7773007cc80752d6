/*
 * Turns two comma-separated settings, one of symbols and one of names, into rows of an editable
 * list and back again, pairing them by position. Opening the window fills the list from
 * App().PrefsDictionary; from then on the list itself is the only working copy, and the handlers
 * for keys, lost focus and the add/remove strip change nothing else. "Select" commits the open
 * cell, drops blank rows and sorts, then checks and stores the result, in that order. The window
 * closes only when the storing step succeeds.
 */
#include "WindowEditSymbols.h"

#include "AddRemoveButtons.h"
#include "App.h"
#include "PlaceUnderStatusItem.h"
#include "Dictionary.h"
#include "Listbox.h"
#include "MessageDialog.h"
#include "NSStatusItemMBS.h"
#include "PushButton.h"
#include "TextFunctions.h"

namespace {
const int kWidth = 366;
const int kHeight = 247;

// The comparison is exact: an empty cell, one space or two spaces count as blank, and any other
// text counts as a symbol.
bool IsBlankSymbol(const QString& symbol)
{
    return symbol.isEmpty() || symbol == QLatin1String(" ") || symbol == QLatin1String("  ");
}

// The lists are stored comma-separated, one value per line of the settings file: a cell keeps
// neither commas nor line ends.
QString Storable(QString text)
{
    text.remove(QLatin1Char(','));
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text;
}
}

// The function has the same name as the class and hides it, so the type has to be written "class
// WindowEditSymbols" wherever both are visible.
std::shared_ptr<class WindowEditSymbols> WindowEditSymbols()
{
    return ImplicitInstance<class WindowEditSymbols>();
}

WindowEditSymbols::WindowEditSymbols() : Window(Frame::PlainBox, kWidth, kHeight)
{
    AddRemoveButtons1 = std::make_shared<AddRemoveButtons>();
    AddControl(AddRemoveButtons1, 20, 214, 45, 20);
    // The handlers hold a bare this, so they may run only while the window exists. They call
    // virtual methods, so an override in a derived class is reached.
    AddRemoveButtons1->Add = [this] { AddRemoveButtons1_Add(); };
    AddRemoveButtons1->Remove = [this] { AddRemoveButtons1_Remove(); };

    ListboxStockSymbols = std::make_shared<Listbox>(2);
    AddControl(ListboxStockSymbols, 20, 14, 326, 188);
    ListboxStockSymbols->SetColumnWidths(QStringLiteral("30%, 70%"));
    ListboxStockSymbols->SetHasHeading(true);
    ListboxStockSymbols->SetHeading(0, QStringLiteral("Symbol"));
    ListboxStockSymbols->SetHeading(1, QStringLiteral("Name"));
    ListboxStockSymbols->Open = [this] { ListboxStockSymbols_Open(); };
    ListboxStockSymbols->CellKeyDown = [this](int row, int column, const QString& key) {
        return ListboxStockSymbols_CellKeyDown(row, column, key);
    };
    ListboxStockSymbols->CellLostFocus = [this](int row, int column) {
        ListboxStockSymbols_CellLostFocus(row, column);
    };

    PushButtonSelect = std::make_shared<PushButton>();
    AddControl(PushButtonSelect, 279, 214, 67, 20);
    PushButtonSelect->SetCaption(QStringLiteral("Select"));
    PushButtonSelect->Action = [this] { PushButtonSelect_Action(); };
}

void WindowEditSymbols::Event_Open()
{
    App().BringAppToFront();
    // Placed once; the window does not follow the status item while it is open.
    PlaceUnderStatusItem(*this);
    SetUpControls();
}

// Appends to the list without clearing it, so it expects an empty list; a second call would double
// the rows. The symbols alone decide the number of rows.
void WindowEditSymbols::SetUpControls()
{
    const QString symbols = VariantToText(App().PrefsDictionary->Value(QStringLiteral("stocksymbols")));
    const QString names = VariantToText(App().PrefsDictionary->Value(QStringLiteral("stocknames")));
    const QString chosen = VariantToText(App().PrefsDictionary->Value(QStringLiteral("selection")));
    const QString comma = QStringLiteral(",");
    // Row 0 stays selected when no symbol equals the stored selection.
    int selected = 0;
    const int count = CountFields(symbols, comma);
    for (int i = 1; i <= count; ++i) {
        ListboxStockSymbols->AddRow(QString());
        const int row = ListboxStockSymbols->ListCount() - 1;
        // Fields count from 1 and rows from 0. With symbols "AAA,BBB" and the selection "BBB", the
        // match comes at i = 2 and selects row 1.
        ListboxStockSymbols->SetCell(row, 0, NthField(symbols, comma, i));
        ListboxStockSymbols->SetCell(row, 1, NthField(names, comma, i));
        // The last row that holds the chosen symbol wins.
        if (NthField(symbols, comma, i) == chosen)
            selected = i - 1;
    }
    ListboxStockSymbols->SetListIndex(selected);
}

void WindowEditSymbols::ListboxStockSymbols_Open()
{
    ListboxStockSymbols->SetColumnType(0, Listbox::TypeEditable);
    ListboxStockSymbols->SetColumnType(1, Listbox::TypeEditable);
}

bool WindowEditSymbols::ListboxStockSymbols_CellKeyDown(int row, int column, const QString& key)
{
    // Tab walks the cells in reading order. With three rows it goes from (0,0) to (0,1), then to
    // (1,0), and from (2,1) it appends row 3 and starts editing there. Returning true keeps the
    // key from being handled as typed text.
    if (key == Chr(9)) {
        if (column == 0)
            ListboxStockSymbols->EditCell(row, 1);
        else if (row < ListboxStockSymbols->ListCount() - 1)
            ListboxStockSymbols->EditCell(row + 1, 0);
        else
            AddRow();
        return true;
    }
    // A comma would split the stored list; it is not typed.
    if (key == QLatin1String(","))
        return true;
    return false;
}

void WindowEditSymbols::ListboxStockSymbols_CellLostFocus(int row, int column)
{
    // Pasted text may still hold commas or line ends.
    QString text = Storable(ListboxStockSymbols->Cell(row, column));
    // Only symbols are upper-cased; names keep their case.
    if (column == 0)
        text = Uppercase(text);
    // The cell is written only when the cleaned text differs from what it holds.
    if (text != ListboxStockSymbols->Cell(row, column))
        ListboxStockSymbols->SetCell(row, column, text);
}

void WindowEditSymbols::AddRemoveButtons1_Add()
{
    AddRow();
}

void WindowEditSymbols::AddRemoveButtons1_Remove()
{
    RemoveRow();
}

void WindowEditSymbols::AddRow()
{
    ListboxStockSymbols->AddRow(QString());
    const int last = ListboxStockSymbols->ListCount() - 1;
    // The new row is selected as well as edited, so it is also the row that "Select" and the
    // remove button act on next.
    ListboxStockSymbols->SetListIndex(last);
    ListboxStockSymbols->EditCell(last, 0);
}

void WindowEditSymbols::RemoveRow()
{
    if (ListboxStockSymbols->SelCount() <= 0)
        return;
    // Goes from the last row to the first because removing a row moves the later ones up. With
    // rows 1 and 2 selected, removing 2 first leaves row 1 where it was.
    for (int i = ListboxStockSymbols->ListCount() - 1; i >= 0; --i)
        if (ListboxStockSymbols->Selected(i))
            ListboxStockSymbols->RemoveRow(i);
}

void WindowEditSymbols::PushButtonSelect_Action()
{
    // A cell still being edited counts as typed (and a symbol as upper-cased).
    ListboxStockSymbols->CommitCellEdit();
    // Must come before the check for an empty list, so that a list of nothing but blank rows is
    // refused.
    ProcessEntries();
    // On failure the window stays open with the entries in place. On success the settings are
    // already stored when the stock data is requested.
    if (UpdatePrefsDictionary()) {
        App().GetStockData();
        Close();
    }
}

// A row is judged by its symbol alone, so a name beside a blank symbol goes with it. The order
// left by Sort is the order that gets stored.
void WindowEditSymbols::ProcessEntries()
{
    for (int i = ListboxStockSymbols->ListCount() - 1; i >= 0; --i)
        if (IsBlankSymbol(ListboxStockSymbols->Cell(i, 0)))
            ListboxStockSymbols->RemoveRow(i);
    ListboxStockSymbols->Sort();
}

// Both checks come before the first SetValue, so a refusal leaves the settings untouched.
bool WindowEditSymbols::UpdatePrefsDictionary()
{
    if (ListboxStockSymbols->ListCount() == 0) {
        MsgBox(QStringLiteral("Please enter at least one symbol."));
        return false;
    }
    if (ListboxStockSymbols->ListIndex() < 0) {
        MsgBox(QStringLiteral("Please select a symbol."));
        return false;
    }
    QStringList symbols;
    QStringList names;
    // One pass fills both lists, and an empty name keeps its place. The rows AAA/Alpha and
    // BBB/(empty) become "AAA,BBB" and "Alpha,", so field 2 still belongs to BBB.
    for (int i = 0; i < ListboxStockSymbols->ListCount(); ++i) {
        symbols << ListboxStockSymbols->Cell(i, 0);
        names << ListboxStockSymbols->Cell(i, 1);
    }
    const QString comma = QStringLiteral(",");
    App().PrefsDictionary->SetValue(QStringLiteral("stocksymbols"), symbols.join(comma));
    App().PrefsDictionary->SetValue(QStringLiteral("stocknames"), names.join(comma));
    // The selection is stored as the symbol's text, not as a row number, so it does not depend on
    // the order of the list.
    App().PrefsDictionary->SetValue(QStringLiteral("selection"),
                                    ListboxStockSymbols->Cell(ListboxStockSymbols->ListIndex(), 0));
    App().SavePrefs();
    return true;
}
