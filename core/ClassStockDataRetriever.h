/*
 * Holds a quote as public text fields that MenuUpdater reads directly: some go to the status
 * picture, and the menu rows show them all. The two Event_ overrides receive the socket's reply or
 * error.
 */
#pragma once
// The quote fetcher: one GET per refresh; the reply becomes eleven display-ready texts.

#include <QString>

#include "HTTPSocket.h"

class ClassStockDataRetriever : public HTTPSocket {
public:
    QString StockPrice;
    QString Volume;
    QString Open;
    QString DayHigh;
    QString DayLow;
    // If this contains "N/A", the menu shows it without a time.
    QString QuotationDate;
    QString QuotationTime;
    QString StockSymbol;
    // A plus or minus sign in this text decides the pill's colour.
    QString DayChange;
    QString DayPercentChange;
    QString StockName;

    void Event_PageReceived(const QString& url, int httpStatus, const InternetHeaders& headers,
                            const QString& content) override;
    void Event_Error(int code) override;
    virtual void GetStockData(const QString& symbol);
    virtual void UpdateMenu();

private:
    void ParseStockData(const QString& data);
    QString DetermineDateFormat(const QString& text);
    QString DayName(int n);
};
