#pragma once
// A private D-Bus daemon for the tests, started with the session configuration; it can stand
// in for the system bus when its address is put into DBUS_SYSTEM_BUS_ADDRESS before the
// program's first use of the system bus. The daemon ends with the object.

#include <QProcess>
#include <QString>

class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();

    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // The daemon's address ("unix:path=..."); empty when it could not be started.
    QString address() const { return mAddress; }

private:
    QProcess mDaemon;
    QString mAddress;
};
