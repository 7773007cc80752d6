// Quit while host-name lookups hang: the program, started as it runs (zentrilo_loopback: the
// real process entry with its outside hosts on 127.0.0.1), with a resolver that never answers
// the names of its quote service and its maker's server, so that its first refresh, its update
// check and the update helper's request all wait on lookups. Quit chosen from its status menu
// ends the process with 0 within a second.
//
// The resolver is pointed at a silent server on 127.0.0.1 in a private mount and network
// namespace: the test program runs itself again there (under `unshare`, as root), with its own
// resolv.conf, hosts and nsswitch.conf bound over the machine's, a private X server with a tray,
// and the program as its child.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <sys/prctl.h>

#include "SilentResolver.h"
#include "XvfbSession.h"

namespace {
const char* const kInNamespace = "ZENTRILO_TEST_QUIT_SILENT_RESOLVER";
// Names under a domain reserved for testing; in the namespace nothing answers them.
const QString kQuoteService = QStringLiteral("quotes.zentrilo.test");
const QString kMakerServer = QStringLiteral("maker.zentrilo.test");
}

// Only the run in the namespace needs a display.
bool gTestWantsXvfb = qEnvironmentVariableIsSet(kInNamespace);

namespace {

void TheRunInTheNamespace()
{
    XvfbSession* x = XvfbSession::Current();
    ASSERT_TRUE(x) << "no X server: " << XvfbSession::SkipReason().toStdString();
    ASSERT_TRUE(BringLoopbackUp());
    SilentDnsServer dns;
    ASSERT_TRUE(dns.Listen());
    ASSERT_EQ(x->StartTray({QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                            QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request"),
                            QStringLiteral("--height"), QStringLiteral("24")}),
              QString());

    // Quit soon after start, and later while the lookups still wait.
    for (int quitAfterMs : {1000, 4000}) {
        SCOPED_TRACE(quitAfterMs);
        QTemporaryDir config, runtime;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QString::fromLatin1(kInNamespace));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("ZENTRILO_TEST_QUOTE_SERVER"), kQuoteService);
        env.insert(QStringLiteral("ZENTRILO_TEST_MAKER_SERVER"), kMakerServer);
        QProcess program;
        program.setProgram(QStringLiteral(ZENTRILO_LOOPBACK_EXECUTABLE));
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
        QElapsedTimer sinceStart;
        sinceStart.start();
        program.start();
        ASSERT_TRUE(program.waitForStarted(5000));
        const pid_t pid = pid_t(program.processId());

        // Up, in the tray, and waiting on the resolver for both hosts.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !x->DockedWindowsOf(pid).empty(); }, 10000))
            << program.readAll().toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return dns.Asked(kQuoteService) && dns.Asked(kMakerServer); }, 5000));
        QTest::qWait(int(std::max<qint64>(0, quitAfterMs - sinceStart.elapsed())));

        // Quit, as the user chooses it: a click on the item opens its menu (still the loading
        // state's, whose one row is Quit), a click on the row.
        const QRect item = x->GeometryOnRoot(x->DockedWindowsOf(pid).front());
        ASSERT_TRUE(x->Click(item.center(), 1));
        std::vector<uint32_t> menus;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !(menus = x->ShownTopLevelsOf(pid)).empty(); }, 3000))
            << "the menu did not open";
        ASSERT_EQ(menus.size(), 1u);
        QTest::qWait(300);   // the menu takes clicks once it is on the screen
        QElapsedTimer sinceQuit;
        sinceQuit.start();
        ASSERT_TRUE(x->Click(x->GeometryOnRoot(menus.front()).center(), 1));

        const bool ended = QTest::qWaitFor([&] { return program.state() == QProcess::NotRunning; }, 15000);
        const qint64 took = sinceQuit.elapsed();
        ASSERT_TRUE(ended) << "the program did not end";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0) << program.readAll().toStdString();
        EXPECT_LT(took, 1000) << "the program ended " << took << " ms after Quit";
    }
    x->StopTray();
}

TEST(QuitWhileLookupsHang, EndsTheProcessWithinASecond)
{
    if (qEnvironmentVariableIsSet(kInNamespace)) {
        TheRunInTheNamespace();
        return;
    }
    SilentResolverNamespace resolver;
    ASSERT_TRUE(resolver.Prepare());
    const auto run = resolver.RunTest(QStringLiteral("QuitWhileLookupsHang.EndsTheProcessWithinASecond"), kInNamespace,
                                      QProcessEnvironment::systemEnvironment());
    EXPECT_TRUE(run.passed) << run.output.toStdString();
}

}
