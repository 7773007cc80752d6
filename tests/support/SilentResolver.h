#pragma once
// A name resolver that never answers, for a program run in a private mount and network
// namespace (under `unshare`, as root): a DNS server on 127.0.0.1 that reads every query and
// answers none, the namespace's loopback interface brought up, and the run started there with
// its own resolv.conf, hosts and nsswitch.conf bound over the machine's.

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUdpSocket>

class QProcess;

// A DNS server that reads every query and never answers; it notes the names asked for.
class SilentDnsServer {
public:
    SilentDnsServer();
    // Listens on 127.0.0.1:53; false when it cannot.
    bool Listen();
    // Whether a query for the name came.
    bool Asked(const QString& name) const;

private:
    QUdpSocket mSocket;
    QByteArray mQueries;
};

// The loopback interface of a fresh network namespace is down.
bool BringLoopbackUp();

// The resolver files of the namespace, in a temporary folder of their own: the resolver asks
// only the server on 127.0.0.1 and gives up well after the program's own wait of 5 seconds; the
// hosts file knows localhost alone; names are looked up in the hosts file, then by DNS.
class SilentResolverNamespace {
public:
    // Writes the files; false when it could not.
    bool Prepare();
    // The file that is /etc/hosts in the namespace: names added to it resolve there.
    QString HostsFile() const;
    // Starts the program with the arguments in a fresh mount and network namespace, the files
    // bound over /etc's. The child's environment and channels are the caller's to set before.
    void Start(QProcess& child, const QString& program, const QStringList& arguments = {}) const;
    // Runs one test of this test program again there, with the marker variable set in its
    // environment (on top of the caller's), and waits for its end. Its output, and whether it
    // ended with its one test passed.
    struct TestRun {
        bool passed = false;
        QString output;
    };
    TestRun RunTest(const QString& test, const char* marker, QProcessEnvironment environment) const;

private:
    QTemporaryDir mDir;
};
