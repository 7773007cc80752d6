#pragma once
// A command row of the status menu; its tag selects the command.

#include "NSMenuMBS.h"

class MyCustomMenuItem : public NSMenuItemMBS {
public:
    void Event_Action() override;

protected:
    virtual void ShowMoreInfo();
};
