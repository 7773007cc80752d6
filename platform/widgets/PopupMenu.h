#pragma once
// The framework's pop-up menu: a list of texts of which one is selected. Items count from 0.

#include <QString>
#include <functional>

#include "Control.h"

class QComboBox;

class PopupMenu : public Control {
public:
    PopupMenu();
    ~PopupMenu() override;

    void AddRow(const QString& text);
    int ListCount() const;
    QString List(int index) const;
    // The selected item; -1 when none. Assigning an index outside the items selects none.
    int ListIndex() const;
    void SetListIndex(int index);
    // The selected item's text; empty when none is selected.
    QString Text() const;

    // Raised when the selection changes.
    std::function<void()> Change;
    virtual void Event_Change();

private:
    QComboBox* mCombo;
};
