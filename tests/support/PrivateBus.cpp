/*
 * Starts a separate D-Bus session daemon as a child process, takes its address from the first line
 * of its output and stops it on destruction.
 */
#include "PrivateBus.h"

#include <QElapsedTimer>

PrivateBus::PrivateBus()
{
    mDaemon.setProcessChannelMode(QProcess::SeparateChannels);
    mDaemon.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                   QStringLiteral("--print-address=1")});
    if (!mDaemon.waitForStarted(5000))
        return;
    // The daemon prints its address on one line once it listens.
    QByteArray out;
    QElapsedTimer t;
    t.start();
    // Ends at a full line, after about 5 seconds, or when the daemon exits; without a full line
    // mAddress is not set.
    while (!out.contains('\n') && t.elapsed() < 5000 && mDaemon.state() == QProcess::Running) {
        if (mDaemon.waitForReadyRead(100))
            out += mDaemon.readAllStandardOutput();
    }
    if (out.contains('\n'))
        mAddress = QString::fromLocal8Bit(out.left(out.indexOf('\n'))).trimmed();
}

PrivateBus::~PrivateBus()
{
    if (mDaemon.state() == QProcess::NotRunning)
        return;
    // Asks politely first and kills only after 3 seconds.
    mDaemon.terminate();
    if (!mDaemon.waitForFinished(3000)) {
        mDaemon.kill();
        mDaemon.waitForFinished(3000);
    }
}
