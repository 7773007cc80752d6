#include "ClassStockDataRetriever.h"

void ClassStockDataRetriever::Event_PageReceived(const QString&, int, const InternetHeaders&, const QString&) {}
void ClassStockDataRetriever::Event_Error(int) {}
void ClassStockDataRetriever::GetStockData(const QString&) {}
void ClassStockDataRetriever::UpdateMenu() {}
void ClassStockDataRetriever::ParseStockData(const QString&) {}
QString ClassStockDataRetriever::DetermineDateFormat(const QString& text) { return text; }
QString ClassStockDataRetriever::DayName(int) { return QString(); }
