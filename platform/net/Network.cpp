#include "Network.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {
std::optional<bool>& ConnectedOverride()
{
    static std::optional<bool> value;
    return value;
}

// Guards every lookup's relay, and gClosed.
std::mutex gMutex;
// Set when the application object goes: a late answer is then dropped on its thread.
bool gClosed = false;

// One lookup under way. The answer, or the end of the wait, is delivered through the relay, an
// object of the event loop's thread; the relay goes once the lookup has settled.
class Relay : public QObject {
public:
    std::function<void(const QStringList&)> settle;
};
struct Lookup {
    Relay* relay = nullptr;   // guarded by gMutex; nullptr once settled
};

// The resolver's threads. A lookup the resolver never answers holds its thread until the
// resolver gives up; a few of them must not hold up the rest, and too many must not pile up:
// a lookup still queued when its wait ends is not sent at all. The pool is never destroyed, so
// that the end of the program does not wait for a resolver that does not answer.
QThreadPool* ResolverThreads()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(8);
        p->setExpiryTimeout(10000);
        if (QCoreApplication* app = QCoreApplication::instance()) {
            QObject::connect(app, &QObject::destroyed, [] {
                const std::lock_guard<std::mutex> lock(gMutex);
                gClosed = true;
            });
        }
        return p;
    }();
    return pool;
}

// The addresses the resolver gives for the name (in its ASCII form), in its order and each once;
// none when it cannot be resolved.
QStringList Resolve(const QByteArray& asciiName)
{
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo* result = nullptr;
    int status = getaddrinfo(asciiName.constData(), nullptr, &hints, &result);
    if (status == EAI_BADFLAGS) {
        hints.ai_flags = 0;
        status = getaddrinfo(asciiName.constData(), nullptr, &hints, &result);
    }
    if (status != 0)
        return QStringList();
    QStringList addresses;
    for (const addrinfo* node = result; node; node = node->ai_next) {
        QHostAddress a;
        if (node->ai_family == AF_INET || node->ai_family == AF_INET6)
            a.setAddress(node->ai_addr);
        if (!a.isNull() && !addresses.contains(a.toString()))
            addresses.append(a.toString());
    }
    freeaddrinfo(result);
    return addresses;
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

void LookupIPAddresses(const QString& hostName, const QObject* context,
                       std::function<void(const QStringList&)> done, int limitMs)
{
    QThreadPool* threads = ResolverThreads();
    auto lookup = std::make_shared<Lookup>();
    auto* relay = new Relay;
    lookup->relay = relay;
    // Runs on the event loop's thread; the first call settles the lookup.
    relay->settle = [lookup, receiver = QPointer<const QObject>(context),
                     done = std::move(done)](const QStringList& addresses) {
        Relay* r = nullptr;
        {
            const std::lock_guard<std::mutex> lock(gMutex);
            r = std::exchange(lookup->relay, nullptr);
        }
        if (!r)
            return;
        r->deleteLater();
        if (receiver)
            done(addresses);
    };
    // Without a receiver nobody waits for the answer.
    if (context)
        QObject::connect(context, &QObject::destroyed, relay, [relay] { relay->settle({}); });

    // The name as the resolver wants it; a name that has no such form is not a host name.
    const QByteArray ascii = hostName.isEmpty() ? QByteArray() : QUrl::toAce(hostName);
    if (ascii.isEmpty()) {
        QMetaObject::invokeMethod(relay, [relay] { relay->settle({}); }, Qt::QueuedConnection);
        return;
    }
    QTimer::singleShot(std::max(limitMs, 0), Qt::PreciseTimer, relay, [relay] { relay->settle({}); });
    threads->start([lookup, ascii] {
        {
            const std::lock_guard<std::mutex> lock(gMutex);
            if (!lookup->relay || gClosed)
                return;   // the wait is over already
        }
        const QStringList addresses = Resolve(ascii);
        const std::lock_guard<std::mutex> lock(gMutex);
        if (Relay* relay = lookup->relay; relay && !gClosed)
            QMetaObject::invokeMethod(relay, [relay, addresses] { relay->settle(addresses); },
                                      Qt::QueuedConnection);
    });
}

void LookupIPAddress(const QString& hostName, const QObject* context,
                     std::function<void(const QString&)> done, int limitMs)
{
    LookupIPAddresses(
        hostName, context,
        [done = std::move(done)](const QStringList& addresses) { done(addresses.value(0)); }, limitMs);
}

void SetConnectedForTesting(std::optional<bool> connected)
{
    ConnectedOverride() = connected;
}

}
