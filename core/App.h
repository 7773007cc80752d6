#pragma once
// The single application object.

#include <functional>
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
class QObject;
class SoftwareUpdateHelper;

class App : public Application {
public:
    App();
    ~App() override;

    std::shared_ptr<NSStatusItemMBS> StockMenu;
    std::shared_ptr<NSMenuMBS> menu;
    // The row objects of the status menus, in the order they were made; holding them keeps
    // their rows working. The rows of the menu being built or installed and of the menu before
    // it (which may still be open on the screen) are held; the rows of older menus are let go
    // when the first row of a newer menu comes in.
    class ItemList {
    public:
        using Row = std::shared_ptr<NSMenuItemMBS>;
        using const_iterator = std::vector<Row>::const_iterator;

        explicit ItemList(const class App& owner) : mOwner(owner) {}
        void push_back(Row row);
        size_t size() const { return mRows.size(); }
        bool empty() const { return mRows.empty(); }
        const Row& operator[](size_t i) const { return mRows[i]; }
        const Row& at(size_t i) const { return mRows.at(i); }
        const Row& front() const { return mRows.front(); }
        const Row& back() const { return mRows.back(); }
        const_iterator begin() const { return mRows.begin(); }
        const_iterator end() const { return mRows.end(); }

    private:
        const class App& mOwner;
        std::weak_ptr<NSMenuMBS> mMenu;   // the menu of the newest rows
        size_t mNewestStart = 0;          // where its rows begin
        std::vector<Row> mRows;
    };
    ItemList items{*this};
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
    // The connectivity test. It does not block: `answer` is called with its result once both
    // names have been looked up (at once, when the machine has no network).
    virtual void ConnectionAvailable(std::function<void(bool available)> answer);

protected:
    void SetUpStatusItem();
    void EstablishPrefsFile();
    void LoadPrefs();
    void EstablishDataFetcher();

private:
    // Set once the status item could not be made: the program is on its way out and runs no
    // refresh any more.
    bool mClosing = false;
    // A connectivity test is under way; a refresh asked meanwhile joins it.
    bool mTestingConnection = false;
    // Receives the answers of the connectivity test's lookups; they are dropped once the
    // application object has gone.
    std::unique_ptr<QObject> mLookups;
};

// The one application object (the class is reached as `class App` where a type is meant).
class App& App();
