#pragma once
// Builds the status item's menu (and sets its picture) in the four states.

#include <memory>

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
    void ShowStatusMessage(const char* message);
};
