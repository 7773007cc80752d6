#include "MenuUpdater.h"

void MenuUpdater::IndicateNoConnection() {}
void MenuUpdater::PublishMenu() {}
void MenuUpdater::ShowLoadingMenu() {}
void MenuUpdater::IndicateConnectionError() {}
void MenuUpdater::ResetMenu() {}
void MenuUpdater::UpdateMenuTitle() {}
void MenuUpdater::ShowStockDataItems() {}
void MenuUpdater::CreateStockSymbolSubmenu() {}
void MenuUpdater::CreateRemainingItems() {}
void MenuUpdater::ShowStatusMessage(const char*) {}
