// Linked with the program's own process entry (core/main.cpp) into zentrilo_loopback: the
// program as it runs, with every outside host on 127.0.0.1 and the machine counted as
// connected. The ports come from the environment that the test gives the process:
//   ZENTRILO_TEST_QUOTE_SERVER   host:port of the quote service
//   ZENTRILO_TEST_MAKER_SERVER   host:port of the maker's server
// The hosts are set when the QApplication is made, before main goes on.

#include <QCoreApplication>

#include "Hosts.h"
#include "Network.h"

namespace {
void PointHostsAtLoopback()
{
    const QString quote = qEnvironmentVariable("ZENTRILO_TEST_QUOTE_SERVER");
    const QString maker = qEnvironmentVariable("ZENTRILO_TEST_MAKER_SERVER");
    // Whatever was not given points at a port where nothing listens: nothing leaves the machine.
    const QString nowhere = QStringLiteral("127.0.0.1:9");
    Hosts::QuoteService = quote.isEmpty() ? nowhere : quote;
    Hosts::MakerServer = maker.isEmpty() ? nowhere : maker;
    Hosts::ConnectivityFirst = QStringLiteral("127.0.0.1");
    Hosts::ConnectivitySecond = QStringLiteral("127.0.0.1");
    for (QString* site : {&Hosts::YahooFinance, &Hosts::GoogleFinance, &Hosts::MSNMoney, &Hosts::MarketWatch,
                          &Hosts::CNNMoney, &Hosts::Reuters})
        *site = nowhere;
    Network::SetConnectedForTesting(true);
}
}

Q_COREAPP_STARTUP_FUNCTION(PointHostsAtLoopback)
