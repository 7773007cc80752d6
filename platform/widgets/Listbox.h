#pragma once
// The framework's list box: rows of text cells in one or more columns, a heading row whose
// click sorts, single selection (which may be empty), and cells that the user can edit in
// place. Rows and columns count from 0.
//
// Editing: a cell of an editable column is edited in place on a double click, a click on the
// selected row, or F2; EditCell opens the editor under program control. While a cell is being
// edited, every key typed is offered to CellKeyDown first (true takes the key); when the
// editing ends, CellLostFocus follows, with the typed text already in the cell.

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "Control.h"

class Listbox : public Control {
public:
    static constexpr int TypeDefault = 0;
    static constexpr int TypeEditable = 3;

    explicit Listbox(int columnCount = 1);
    ~Listbox() override;

    int ColumnCount() const;
    void SetColumnCount(int count);
    // Widths as the framework writes them: "30%, 70%" (percent of the list's width) or pixels
    // ("120, 80"); the last column takes what is left. The user cannot resize the columns.
    void SetColumnWidths(const QString& widths);
    void SetHeading(int column, const QString& heading);
    QString Heading(int column) const;
    void SetHasHeading(bool has);
    void SetColumnType(int column, int type);
    int ColumnType(int column) const;

    // Appends a row whose first cell is the text and whose other cells are empty.
    void AddRow(const QString& text);
    void RemoveRow(int row);
    int ListCount() const;
    QString Cell(int row, int column) const;
    void SetCell(int row, int column, const QString& text);

    // The selected row; -1 when none. Assigning a row selects it alone; -1 selects none.
    int ListIndex() const;
    void SetListIndex(int row);
    bool Selected(int row) const;
    void SetSelected(int row, bool selected);
    int SelCount() const;

    // Orders the rows by the column whose heading the user chose, in that heading's direction
    // (a second click on the same heading reverses it); nothing when no heading was chosen.
    void Sort();
    // The column of the chosen heading; -1 when none.
    int SortedColumn() const;

    // Opens the in-place editor on a cell and gives it the keyboard focus (after ending the
    // editing of any other cell). The selection does not change.
    void EditCell(int row, int column);
    // Ends the editing of the cell being edited, if any, keeping what was typed.
    void CommitCellEdit();
    // Whether a cell is being edited now.
    bool Editing() const;

    // Events for the holder.
    std::function<bool(int row, int column, const QString& key)> CellKeyDown;
    std::function<void(int row, int column)> CellLostFocus;
    std::function<void()> Change;   // the selection changed

    virtual bool Event_CellKeyDown(int row, int column, const QString& key);
    virtual void Event_CellLostFocus(int row, int column);
    virtual void Event_Change();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    friend class ListboxView;
    friend class ListboxDelegate;
};
