#include "StatusNotifierWatcherStub.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>
#include <QThread>
#include <atomic>

namespace {

const QString kService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kPath = QStringLiteral("/StatusNotifierWatcher");
// A name of its own gives the stub a connection apart from the default session connection;
// disconnectFromBus needs the same name.
const QString kConnectionName = QStringLiteral("zentrilo-test-watcher");

// The watcher's interface, answered message by message.
class Watcher : public QDBusVirtualObject {
public:
    QStringList Items() const
    {
        QMutexLocker lock(&mMutex);
        return mItems;
    }

    QString introspect(const QString&) const override
    {
        return QStringLiteral(
            "<interface name=\"org.kde.StatusNotifierWatcher\">"
            "<method name=\"RegisterStatusNotifierItem\"><arg name=\"service\" type=\"s\" direction=\"in\"/></method>"
            "<method name=\"RegisterStatusNotifierHost\"><arg name=\"service\" type=\"s\" direction=\"in\"/></method>"
            "<property name=\"RegisteredStatusNotifierItems\" type=\"as\" access=\"read\"/>"
            "<property name=\"IsStatusNotifierHostRegistered\" type=\"b\" access=\"read\"/>"
            "<property name=\"ProtocolVersion\" type=\"i\" access=\"read\"/>"
            "<signal name=\"StatusNotifierItemRegistered\"><arg type=\"s\"/></signal>"
            "<signal name=\"StatusNotifierItemUnregistered\"><arg type=\"s\"/></signal>"
            "<signal name=\"StatusNotifierHostRegistered\"/>"
            "</interface>");
    }

    // Returns true once a reply has been sent here and false for a message it does not answer. The
    // interface argument of Get is not looked at, only the property name.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const QString member = message.member();
        const QVariantList args = message.arguments();
        if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties")) {
            if (member == QLatin1String("Get") && args.size() == 2) {
                const QVariantMap all = Properties();
                const QString name = args.at(1).toString();
                if (!all.contains(name))
                    return false;
                // Get must answer with a D-Bus variant, so the value is wrapped; without
                // QDBusVariant the reply would carry a bare bool, int or list.
                connection.send(message.createReply(QVariant::fromValue(QDBusVariant(all.value(name)))));
                return true;
            }
            if (member == QLatin1String("GetAll")) {
                connection.send(message.createReply(Properties()));
                return true;
            }
            return false;
        }
        if (member == QLatin1String("RegisterStatusNotifierItem") && args.size() == 1) {
            {
                // The item is recorded before the reply goes out, so a client that has its answer
                // is already in RegisteredItems(). The inner scope frees the mutex before sending.
                QMutexLocker lock(&mMutex);
                mItems << args.at(0).toString();
            }
            connection.send(message.createReply());
            return true;
        }
        if (member == QLatin1String("RegisterStatusNotifierHost")) {
            connection.send(message.createReply());
            return true;
        }
        return false;
    }

private:
    QVariantMap Properties() const
    {
        return {{QStringLiteral("RegisteredStatusNotifierItems"), Items()},
                {QStringLiteral("IsStatusNotifierHostRegistered"), true},
                {QStringLiteral("ProtocolVersion"), 0}};
    }

    mutable QMutex mMutex;
    QStringList mItems;
};

} // namespace

class StatusNotifierWatcherStub::Thread : public QThread {
public:
    QSemaphore ready;
    std::atomic<bool> running = false;
    // Points at a local object of run(), so it is set only while that object exists.
    std::atomic<Watcher*> watcher = nullptr;

protected:
    void run() override
    {
        {
            QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, kConnectionName);
            Watcher object;
            // The name is claimed last: whoever sees it on the bus finds the object already
            // registered. A failed step skips the later ones.
            running = bus.isConnected() && bus.registerVirtualObject(kPath, &object)
                && bus.registerService(kService);
            // Must be stored before the release, because the constructor returns as soon as it
            // gets the semaphore.
            watcher = &object;
            ready.release();
            if (running)
                exec();
            running = false;
            watcher = nullptr;
            bus.unregisterService(kService);
            bus.unregisterObject(kPath);
        }
        QDBusConnection::disconnectFromBus(kConnectionName);
    }
};

StatusNotifierWatcherStub::StatusNotifierWatcherStub() : mThread(std::make_unique<Thread>())
{
    mThread->start();
    mThread->ready.acquire();
}

StatusNotifierWatcherStub::~StatusNotifierWatcherStub()
{
    mThread->quit();
    mThread->wait();
}

bool StatusNotifierWatcherStub::Running() const { return mThread->running; }

QStringList StatusNotifierWatcherStub::RegisteredItems() const
{
    // Loaded once, so that the null test and the call use the same pointer.
    Watcher* watcher = mThread->watcher;
    return watcher ? watcher->Items() : QStringList();
}
