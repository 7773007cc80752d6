#pragma once
// Every outside host the program talks to, in one place. Each entry is a host name, or
// host:port. They are variables only so that the tests can point them at servers of their own
// on 127.0.0.1; the program never changes them.

#include <QString>

namespace Hosts {
// The quote service ("/d/quotes.csv").
inline QString QuoteService = QStringLiteral("download.finance.yahoo.com");
// The two well-known public names of the connectivity test.
inline QString ConnectivityFirst = QStringLiteral("www.apple.com");
inline QString ConnectivitySecond = QStringLiteral("www.google.com");
// The maker's web server: version file, helper page, download page and help forum.
inline QString MakerServer = QStringLiteral("www.orvane.com");
// The maker's web-site domain name, as the user reads it.
inline QString MakerDomain = QStringLiteral("orvane.com");
// The six finance sources of "More Information...".
inline QString YahooFinance = QStringLiteral("finance.yahoo.com");
inline QString GoogleFinance = QStringLiteral("www.google.com");
inline QString MSNMoney = QStringLiteral("moneycentral.msn.com");
inline QString MarketWatch = QStringLiteral("www.marketwatch.com");
inline QString CNNMoney = QStringLiteral("money.cnn.com");
inline QString Reuters = QStringLiteral("www.reuters.com");
}
