#include "Network.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>

namespace {
std::optional<bool>& ConnectedOverride()
{
    static std::optional<bool> value;
    return value;
}
}

namespace Network {

bool IsConnected()
{
    if (ConnectedOverride())
        return *ConnectedOverride();
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& iface : interfaces) {
        const auto flags = iface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning)
            || flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : iface.addressEntries()) {
            if (!entry.ip().isNull() && !entry.ip().isLoopback())
                return true;
        }
    }
    return false;
}

QString LookupIPAddress(const QString& hostName)
{
    if (hostName.isEmpty())
        return QString();
    const QHostInfo info = QHostInfo::fromName(hostName);
    if (info.error() != QHostInfo::NoError)
        return QString();
    const auto addresses = info.addresses();
    for (const QHostAddress& address : addresses)
        if (!address.isNull())
            return address.toString();
    return QString();
}

void SetConnectedForTesting(std::optional<bool> connected)
{
    ConnectedOverride() = connected;
}

}
