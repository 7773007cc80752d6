#pragma once
// The preferences window: what the status picture shows, greyscale, the source of "More
// Information...", the refresh interval, the update check at start-up and start at login.
// "Save" writes the nine settings and applies them; "Cancel" closes without writing. At most
// one is open at a time: the accessor WindowPreferences() gives it.

#include <memory>

#include "Window.h"

class CheckBox;
class PopupMenu;
class PushButton;
class Separator;
class StaticText;

class WindowPreferences : public Window {
public:
    WindowPreferences();

    std::shared_ptr<StaticText> StaticText1;
    std::shared_ptr<CheckBox> CheckBoxStockSymbol;
    std::shared_ptr<CheckBox> CheckBoxStockPrice;
    std::shared_ptr<CheckBox> CheckBoxDaysChange;
    std::shared_ptr<CheckBox> CheckBoxUsePercentage;
    std::shared_ptr<CheckBox> CheckBoxUseGreyscale;
    std::shared_ptr<PopupMenu> PopupMenuMoreInfoSource;
    std::shared_ptr<PopupMenu> PopupMenuUpdateFrequency;
    std::shared_ptr<CheckBox> CheckBoxUpdateAutocheck;
    std::shared_ptr<CheckBox> CheckBoxStartAtLogin;
    std::shared_ptr<PushButton> PushButton2;   // Cancel
    std::shared_ptr<PushButton> PushButton1;   // Save
    std::shared_ptr<StaticText> StaticText2;
    std::shared_ptr<StaticText> StaticText3;
    std::shared_ptr<StaticText> StaticText4;
    std::shared_ptr<StaticText> StaticText5;
    std::shared_ptr<StaticText> StaticText6;
    std::shared_ptr<Separator> Separator1;

    virtual void PushButton2_Action();
    virtual void PushButton1_Action();
    void Event_Open() override;
    virtual void UpdatePrefsDictionary();
    virtual void SetUpControls();

private:
    void CreateControls();
};

// The open preferences window, or a new one (which places itself and reads the settings).
std::shared_ptr<class WindowPreferences> WindowPreferences();
