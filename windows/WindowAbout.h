#pragma once
// The About window: the program's picture, its name, its version, "by" and the maker's name on
// white. Every "About Zentrilo" makes a new one; it lives until the user closes it.

#include <memory>

#include "Window.h"

class Canvas;
class StaticText;

class WindowAbout : public Window {
public:
    WindowAbout();

    std::shared_ptr<Canvas> Canvas1;
    std::shared_ptr<StaticText> StaticTextAppName;
    std::shared_ptr<StaticText> StaticTextVersion;
    std::shared_ptr<StaticText> StaticTextBy;
    std::shared_ptr<StaticText> StaticTextOrvane;

    virtual void StaticTextVersion_Open();
    void Event_Open() override;
};
