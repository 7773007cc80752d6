#include "ClassStockDataRetriever.h"

#include <cmath>

#include "App.h"
#include "ClassPriceUpdateTimer.h"
#include "Date.h"
#include "Dictionary.h"
#include "Hosts.h"
#include "MenuUpdater.h"
#include "TextFunctions.h"

namespace {
const QString kPriceMask = QStringLiteral("###,###.00");
const QString kVolumeMask = QStringLiteral("###,###,###,###");
const QString kChangeMask = QStringLiteral("+###,###.00;-###,###.00;###,###.00");
const QString kPercentMask = QStringLiteral("+###,###.00%;-###,###.00%;###,###.00%");
// The service's own word for a value it does not have.
const QString kNotAvailable = QStringLiteral("N/A");
// Four days of 24 hours.
constexpr double kWeekdayWindowSeconds = 345600;
// A quote is one line of nine short fields; a reply longer than this cannot be one.
constexpr qsizetype kLongestQuoteReply = 4096;

// A reply that cannot be a quote: an error status, nothing but blanks, more than a quote line
// can hold, or an error page of the quote service ("HTML" after its first character).
bool NotAQuote(int httpStatus, const QString& content)
{
    return httpStatus >= 400 || content.size() > kLongestQuoteReply || content.trimmed().isEmpty()
        || InStr(content, QStringLiteral("HTML")) > 1;
}
}

void ClassStockDataRetriever::Event_PageReceived(const QString&, int httpStatus, const InternetHeaders&,
                                                 const QString& content)
{
    if (NotAQuote(httpStatus, content)) {
        if (auto updater = App().MyMenuUpdater)
            updater->IndicateConnectionError();
        return;
    }
    if (auto timer = App().MyTimer)
        timer->NormalCheck();
    ParseStockData(content);
}

void ClassStockDataRetriever::Event_Error(int code)
{
    const auto updater = App().MyMenuUpdater;
    if (!updater)
        return;
    if (code == kErrorNoConnection)
        updater->IndicateNoConnection();
    // A reply came but could not be read whole (too big, undecodable, cut short): it is no
    // quote, and fails like an error page.
    else if (code == kErrorUnreadableReply)
        updater->IndicateConnectionError();
}

void ClassStockDataRetriever::GetStockData(const QString& symbol)
{
    if (symbol.isEmpty())
        return;
    // The symbol goes into the query as it is; only a "#" is encoded, since it would end the
    // address there and drop the rest of the query.
    const QString s = ReplaceAll(symbol, QStringLiteral("#"), QStringLiteral("%23"));
    // The f parameter requests nine columns in the order in which ParseStockData reads them by
    // position, so the two must change together.
    Get(QStringLiteral("http://") + Hosts::QuoteService + QStringLiteral("/d/quotes.csv?s=") + s
        + QStringLiteral("&f=sl1d1t1c1ohgv&e=.csv"));
}

void ClassStockDataRetriever::UpdateMenu()
{
    App().DrawMenu();
}

void ClassStockDataRetriever::ParseStockData(const QString& data)
{
    const QString text = ReplaceAll(data, Chr(34), QString());
    const QString comma = QStringLiteral(",");

    StockSymbol = NthField(text, comma, 1);
    StockPrice = NthField(text, comma, 2);
    QuotationDate = NthField(text, comma, 3);
    QuotationTime = NthField(text, comma, 4);
    DayChange = NthField(text, comma, 5);
    Open = NthField(text, comma, 6);
    DayHigh = NthField(text, comma, 7);
    DayLow = NthField(text, comma, 8);
    Volume = NthField(text, comma, 9);

    if (const auto prefs = App().PrefsDictionary) {
        const QString symbols = VariantToText(prefs->Value(QStringLiteral("stocksymbols")));
        const QString names = VariantToText(prefs->Value(QStringLiteral("stocknames")));
        // Split once: looking each field up anew would make a long list cost its square.
        const QStringList symbolFields = symbols.isEmpty() ? QStringList() : symbols.split(comma);
        const QStringList nameFields = names.isEmpty() ? QStringList() : names.split(comma);
        for (qsizetype i = 0; i < symbolFields.size(); ++i) {
            // Symbols compare without regard to letter case.
            if (StockSymbol.compare(symbolFields.at(i), Qt::CaseInsensitive) == 0) {
                StockName = nameFields.value(i);
                break;
            }
        }
    }

    const double open = Val(Open);
    const double change = Val(DayChange);
    double ratio = 0;
    bool ratioKnown = true;
    if (change != 0) {
        ratio = change / open;
        // An open of 0 (or numbers beyond range) leave no finite percentage to show.
        ratioKnown = open != 0 && std::isfinite(ratio);
    }

    StockPrice = Format(Val(StockPrice), kPriceMask);
    Open = Format(open, kPriceMask);
    DayHigh = Format(Val(DayHigh), kPriceMask);
    DayLow = Format(Val(DayLow), kPriceMask);
    Volume = Format(Val(Volume), kVolumeMask);
    DayChange = Format(change, kChangeMask);
    DayPercentChange = ratioKnown ? Format(ratio, kPercentMask) : kNotAvailable;

    QuotationDate = DetermineDateFormat(QuotationDate);

    UpdateMenu();
}

QString ClassStockDataRetriever::DetermineDateFormat(const QString& text)
{
    const Date now;
    Date parsed;
    // Text that is not a date, such as the service's "N/A", is shown unchanged.
    if (!ParseDate(text, parsed))
        return text;
    if (parsed.Year() == now.Year() && parsed.Month() == now.Month() && parsed.Day() == now.Day())
        return QStringLiteral("Today");
    // A quote exactly three days old is 259200 seconds back and gets its weekday name; at exactly
    // four days it gets the short date. Within this window a weekday name cannot mean two
    // different past dates.
    if (now.TotalSeconds() - parsed.TotalSeconds() < kWeekdayWindowSeconds)
        return DayName(parsed.DayOfWeek());
    return parsed.ShortDate();
}

// Days run from 1 for Sunday to 7 for Saturday; any other number gives an empty string.
QString ClassStockDataRetriever::DayName(int n)
{
    switch (n) {
    case 1: return QStringLiteral("Sunday");
    case 2: return QStringLiteral("Monday");
    case 3: return QStringLiteral("Tuesday");
    case 4: return QStringLiteral("Wednesday");
    case 5: return QStringLiteral("Thursday");
    case 6: return QStringLiteral("Friday");
    case 7: return QStringLiteral("Saturday");
    default: return QString();
    }
}
