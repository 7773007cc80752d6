#pragma once
// The single application object.

#include <memory>
#include <vector>

#include "Application.h"

class ClassPriceUpdateTimer;
class ClassStockDataRetriever;
class Dictionary;
class MenuUpdater;
class Monitor;
class NSMenuItemMBS;
class NSMenuMBS;
class NSStatusItemMBS;
class SoftwareUpdateHelper;

class App : public Application {
public:
    App();
    ~App() override;

    std::shared_ptr<NSStatusItemMBS> StockMenu;
    std::shared_ptr<NSMenuMBS> menu;
    std::vector<std::shared_ptr<NSMenuItemMBS>> items;
    std::shared_ptr<ClassStockDataRetriever> DataFetcher;
    std::shared_ptr<Dictionary> PrefsDictionary;
    std::shared_ptr<ClassPriceUpdateTimer> MyTimer;
    std::shared_ptr<MenuUpdater> MyMenuUpdater;
    std::shared_ptr<NSMenuMBS> SymbolSelectSubMenu;
    std::shared_ptr<Monitor> SleepWakeMonitor;
    std::shared_ptr<SoftwareUpdateHelper> UpdateHelper;

    void Event_Open() override;
    void Event_Activate() override;
    virtual void DrawMenu();
    virtual void GetStockData();
    virtual void SavePrefs();
    virtual void BringAppToFront();
    virtual void SetTimers();
    virtual void CheckForUpdates();
    virtual void ShowLoadingMessage();
    virtual void SetUpSleepWakeMonitor();
    virtual void SetUpUpdateHelper();
    virtual void CheckAddToLoginItems();
    virtual bool ConnectionAvailable();

protected:
    void SetUpStatusItem();
    void EstablishPrefsFile();
    void LoadPrefs();
    void EstablishDataFetcher();

private:
    // Set once the status item could not be made: the program is on its way out and runs no
    // refresh any more.
    bool mClosing = false;
};

// The one application object (the class is reached as `class App` where a type is meant).
class App& App();
