#pragma once
// Builds the status item's menu (and sets its picture) in the four states: loading, normal,
// no connection and connection error. Every build makes a whole new menu and installs it only
// when all its rows are in.

#include <QString>
#include <memory>

class NSMenuMBS;
class StockPriceGraphicCreator;

class MenuUpdater {
public:
    virtual ~MenuUpdater() = default;

    std::shared_ptr<class StockPriceGraphicCreator> StockPriceGraphicCreator;

    virtual void IndicateNoConnection();
    virtual void PublishMenu();
    virtual void ShowLoadingMenu();
    virtual void IndicateConnectionError();

private:
    void ResetMenu();
    void UpdateMenuTitle();
    void ShowStockDataItems();
    void CreateStockSymbolSubmenu();
    void CreateRemainingItems();
    // The reduced menu of the two failure states, under the grey message.
    void ShowFailure(const QString& message);
};
