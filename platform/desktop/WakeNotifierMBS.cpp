#include "WakeNotifierMBS.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

namespace {
const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSignal = QStringLiteral("PrepareForSleep");

// Receives logind's PrepareForSleep(start) on the event loop: true just before the machine
// sleeps, false once it has woken.
class SleepSignalReceiver : public QObject {
    Q_OBJECT
public:
    explicit SleepSignalReceiver(WakeNotifierMBS* owner) : mOwner(owner) {}

public Q_SLOTS:
    void prepareForSleep(bool start)
    {
        if (!start && mOwner->CallEvents)
            mOwner->Event_WakeUp();
    }

private:
    WakeNotifierMBS* mOwner;
};
}

struct WakeNotifierMBS::Impl {
    std::unique_ptr<SleepSignalReceiver> receiver;
    bool valid = false;
};

WakeNotifierMBS::WakeNotifierMBS() : d(std::make_unique<Impl>())
{
    d->receiver = std::make_unique<SleepSignalReceiver>(this);
    QDBusConnection bus = QDBusConnection::systemBus();
    if (bus.isConnected())
        d->valid = bus.connect(kService, kPath, kInterface, kSignal, d->receiver.get(),
                               SLOT(prepareForSleep(bool)));
}

WakeNotifierMBS::~WakeNotifierMBS()
{
    if (d->valid)
        QDBusConnection::systemBus().disconnect(kService, kPath, kInterface, kSignal, d->receiver.get(),
                                                SLOT(prepareForSleep(bool)));
}

bool WakeNotifierMBS::Valid() const
{
    return d->valid;
}

#include "WakeNotifierMBS.moc"
