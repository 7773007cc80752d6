#include "SilentResolver.h"

#include <QCoreApplication>
#include <QFile>
#include <QNetworkDatagram>
#include <QProcess>
#include <cstring>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

SilentDnsServer::SilentDnsServer()
{
    QObject::connect(&mSocket, &QUdpSocket::readyRead, [this] {
        while (mSocket.hasPendingDatagrams())
            mQueries += mSocket.receiveDatagram().data();
    });
}

bool SilentDnsServer::Listen()
{
    return mSocket.bind(QHostAddress::LocalHost, 53);
}

bool SilentDnsServer::Asked(const QString& name) const
{
    // DNS writes a name's labels each after its length.
    QByteArray wire;
    for (const QString& label : name.split(QLatin1Char('.')))
        wire += char(label.size()) + label.toLatin1();
    return mQueries.contains(wire);
}

bool BringLoopbackUp()
{
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (s < 0)
        return false;
    ifreq ifr = {};
    std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
    bool ok = ::ioctl(s, SIOCGIFFLAGS, &ifr) == 0;
    ifr.ifr_flags |= IFF_UP | IFF_RUNNING;
    ok = ok && ::ioctl(s, SIOCSIFFLAGS, &ifr) == 0;
    ::close(s);
    return ok;
}

bool SilentResolverNamespace::Prepare()
{
    auto write = [&](const char* name, const QByteArray& content) {
        QFile f(mDir.filePath(QLatin1String(name)));
        return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
    };
    return mDir.isValid() && write("resolv.conf", "nameserver 127.0.0.1\noptions timeout:9 attempts:1\n") &&
           write("hosts", "127.0.0.1 localhost\n") && write("nsswitch.conf", "hosts: files dns\n");
}

QString SilentResolverNamespace::HostsFile() const
{
    return mDir.filePath(QStringLiteral("hosts"));
}

void SilentResolverNamespace::Start(QProcess& child, const QString& program, const QStringList& arguments) const
{
    const QString script = QStringLiteral(
        "mount --bind \"$1/resolv.conf\" /etc/resolv.conf && mount --bind \"$1/hosts\" /etc/hosts && "
        "mount --bind \"$1/nsswitch.conf\" /etc/nsswitch.conf && shift && exec \"$@\"");
    child.start(QStringLiteral("unshare"), QStringList{QStringLiteral("--mount"), QStringLiteral("--net"),
                                                       QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"),
                                                       script, QStringLiteral("sh"), mDir.path(), program} +
                                               arguments);
}

SilentResolverNamespace::TestRun SilentResolverNamespace::RunTest(const QString& test, const char* marker,
                                                                  QProcessEnvironment environment) const
{
    QProcess child;
    environment.insert(QString::fromLatin1(marker), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    Start(child, QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + test});
    TestRun run;
    if (!child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished(5000);
        run.output = QStringLiteral("the run in the namespace did not end\n");
    }
    run.output += QString::fromLocal8Bit(child.readAll());
    run.passed = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
                 run.output.contains(QLatin1String("[  PASSED  ] 1 test"));
    return run;
}
