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
    // their rows working. The rows of a menu are held while it is being built or installed,
    // and after a build has replaced it for as long as it is still on the screen or may be (a
    // StatusNotifierItem host's copy of it: see NSMenuMBS::Shown); once it is neither, its rows
    // are let go (when it closes, or at the latest when the next menu's first row comes in).
    class ItemList {
    public:
        using Row = std::shared_ptr<NSMenuItemMBS>;
        using const_iterator = std::vector<Row>::const_iterator;

        explicit ItemList(const class App& owner) : mOwner(owner) {}
        ~ItemList();
        ItemList(const ItemList&) = delete;
        ItemList& operator=(const ItemList&) = delete;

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
        // Lets go of the rows of the menus that are neither being built, installed nor shown.
        void Release();

        // The rows of one status menu (its submenus' rows included) lie together in mRows; the
        // menu is kept with them, to be asked whether it is still shown.
        struct Menu {
            std::shared_ptr<NSMenuMBS> menu;
            size_t count = 0;
        };
        const class App& mOwner;
        std::vector<Menu> mMenus;
        std::vector<Row> mRows;
        // What a menu's Closed handler reaches the list through; gone with the list.
        std::shared_ptr<ItemList*> mSelf = std::make_shared<ItemList*>(this);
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
