#include "ReadOnlyFolder.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {
const char* const kVariable = "ZENTRILO_TEST_READONLY_FOLDER";
}

int RunCurrentTestWithReadOnlyFolder(const QString& folder)
{
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!test)
        return -1;
    const QString filter =
        QStringLiteral("--gtest_filter=%1.%2").arg(QString::fromUtf8(test->test_suite_name()),
                                                   QString::fromUtf8(test->name()));
    QStringList arguments;
    // Outside root, a user namespace gives the rights to mount in the private namespace.
    if (::geteuid() != 0)
        arguments << QStringLiteral("--map-root-user");
    arguments << QStringLiteral("--mount") << QStringLiteral("--propagation") << QStringLiteral("private")
              << QStringLiteral("sh") << QStringLiteral("-c")
              << QStringLiteral("mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\" && shift && exec \"$@\"")
              << QStringLiteral("sh") << folder << QCoreApplication::applicationFilePath() << filter;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kVariable), folder);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QStringLiteral("unshare"), arguments);
    if (!child.waitForStarted(10000))
        return -1;
    if (!child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished(5000);
        return -1;
    }
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
}

QString ReadOnlyFolderOfThisRun()
{
    return qEnvironmentVariable(kVariable);
}
