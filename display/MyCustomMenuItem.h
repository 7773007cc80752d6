#pragma once
// A command row of the status menu; its tag selects the command.

#include "NSMenuMBS.h"

class MyCustomMenuItem : public NSMenuItemMBS {
public:
    void Event_Action() override;

protected:
    // Opens the page of the shown symbol at the finance source the settings name.
    virtual void ShowMoreInfo();
};
