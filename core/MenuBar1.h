#pragma once
// The default menu bar: File (Quit) and Edit (the standard editing commands).

#include <memory>

#include "MenuBar.h"

class MenuBar1 : public MenuBar {
public:
    MenuBar1();
    virtual void Untitled0();
    virtual void Untitled1();
};

// The implicit instance, made on first use.
std::shared_ptr<class MenuBar1> MenuBar1();
// Releases the implicit instance (end of the run).
void ReleaseMenuBar1();
