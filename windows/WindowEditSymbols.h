#pragma once
// The symbol editor: a two-column list of the watched symbols and their display names, the
// add/remove strip below it and a "Select" button that saves the list and the selected symbol.
// A plain box without a title bar; "Select" is its only way out. At most one is open at a
// time: the accessor WindowEditSymbols() gives it.

#include <memory>

#include "Window.h"

class AddRemoveButtons;
class Listbox;
class PushButton;

class WindowEditSymbols : public Window {
public:
    WindowEditSymbols();

    std::shared_ptr<AddRemoveButtons> AddRemoveButtons1;
    std::shared_ptr<Listbox> ListboxStockSymbols;
    std::shared_ptr<PushButton> PushButtonSelect;

    virtual void AddRemoveButtons1_Add();
    virtual void AddRemoveButtons1_Remove();
    virtual void ListboxStockSymbols_Open();
    virtual bool ListboxStockSymbols_CellKeyDown(int row, int column, const QString& key);
    virtual void ListboxStockSymbols_CellLostFocus(int row, int column);
    virtual void PushButtonSelect_Action();
    void Event_Open() override;

private:
    void SetUpControls();
    bool UpdatePrefsDictionary();
    void ProcessEntries();
    void AddRow();
    void RemoveRow();
};

// The open symbol editor, or a new one (which places itself and reads the settings).
std::shared_ptr<class WindowEditSymbols> WindowEditSymbols();
