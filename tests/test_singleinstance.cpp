// One running program per desktop session: a second start activates the running program and
// ends. The program runs in processes of its own on a private X server with a tray and a
// private session bus: the real executable, and the same process entry built with its outside
// hosts on 127.0.0.1 (zentrilo_loopback), whose refreshes a quote server here counts. Last, the
// framework's handling of a request that comes while Open still runs, in this process.

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVirtualObject>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <vector>

#include "Application.h"
#include "LoopbackHttpServer.h"
#include "PrivateBus.h"
#include "XvfbSession.h"

bool gTestWantsXvfb = true;

namespace {

const QByteArray kQuoteLine = "AAPL,123.45,6/15/2007,4:00pm,+1.5,122.00,124.10,121.90,12345678";
const QString kQuotePath = QStringLiteral("/d/quotes.csv");

// What a file is, as far as a rewrite would change it: its bytes, and the inode and time that
// a rewrite (even with the same bytes) gives it anew.
struct FileState {
    QByteArray bytes;
    ino_t inode = 0;
    long long modifiedNs = 0;
    bool operator==(const FileState&) const = default;
};

// Every file under a folder, by its path relative to the folder.
QMap<QString, FileState> FilesUnder(const QString& folder)
{
    QMap<QString, FileState> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        FileState state;
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            state.bytes = f.readAll();
        struct stat st {};
        if (stat(QFile::encodeName(path).constData(), &st) == 0) {
            state.inode = st.st_ino;
            state.modifiedNs = (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
        }
        files.insert(QDir(folder).relativeFilePath(path), state);
    }
    return files;
}

class OneProgramPerSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        x = XvfbSession::Current();
        if (!x)
            FAIL() << "no X server: " << XvfbSession::SkipReason().toStdString();
        ASSERT_FALSE(bus.address().isEmpty()) << "no private session bus (dbus-daemon missing?)";
        ASSERT_TRUE(config.isValid() && runtime.isValid());
        quotes.setReply(QStringLiteral("*"), 200, kQuoteLine);
        // The version file of this very version: the silent update check shows nothing.
        maker.setReply(QStringLiteral("*"), 200, "helper");
        maker.setReply(QStringLiteral("/versions/zentrilo.txt"),
                       200, QByteArray::number(ZENTRILO_VERSION_MAJOR * 100 + ZENTRILO_VERSION_MINOR * 10 +
                                               ZENTRILO_VERSION_PATCH)
                                .prepend("Zentrilo,")
                                .append(",0"));
    }
    void TearDown() override
    {
        for (auto& p : processes) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
        if (x)
            x->StopTray();
        QDBusConnection::disconnectFromBus(bus.address());
    }

    QString StartTray()
    {
        return x->StartTray({QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                             QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request"),
                             QStringLiteral("--height"), QStringLiteral("24")});
    }

    // The desktop session the programs run in: this display, the private bus, a runtime folder
    // and a settings folder of their own, and no system bus.
    QProcessEnvironment Session() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"),
                   QStringLiteral("unix:path=") + QDir(config.path()).filePath(QStringLiteral("no-system-bus")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        env.insert(QStringLiteral("ZENTRILO_TEST_QUOTE_SERVER"), quotes.hostAndPort());
        env.insert(QStringLiteral("ZENTRILO_TEST_MAKER_SERVER"), maker.hostAndPort());
        return env;
    }

    QProcess* Start(const char* program, const QProcessEnvironment& env)
    {
        auto process = std::make_unique<QProcess>();
        process->setProgram(QString::fromLocal8Bit(program));
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::MergedChannels);
        // A program left behind by a failed test does not outlive the test program.
        process->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
        process->start();
        process->waitForStarted(5000);
        processes.push_back(std::move(process));
        return processes.back().get();
    }

    static std::string Output(QProcess* p) { return p->readAll().toStdString(); }

    int Refreshes() const { return quotes.requestCount(kQuotePath); }

    // Whether a program holds its name on the private bus.
    bool NameTaken() const
    {
        QDBusConnection connection = QDBusConnection::connectToBus(bus.address(), bus.address());
        return connection.isConnected() &&
               connection.interface()->isServiceRegistered(QStringLiteral("com.orvane.Zentrilo")).value();
    }

    // Waits until a program has gone through its start-up: its first refresh and its update
    // check have reached the servers (both are sent only once the Open handler has returned),
    // and its item sits in the tray when there is one.
    ::testing::AssertionResult WaitForStartUp(QProcess* p, int refreshesBefore)
    {
        const bool up = QTest::qWaitFor(
            [&] {
                return p->state() != QProcess::Running ||
                       (Refreshes() > refreshesBefore && maker.requestCount(QStringLiteral("/versions/zentrilo.txt")) > 0 &&
                        (!x->TrayRunning() || !x->DockedWindowsOf(pid_t(p->processId())).empty()));
            },
            10000);
        if (up && p->state() == QProcess::Running)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the program did not start up; refreshes " << Refreshes()
                                             << ", update checks " << maker.requests().size() << "\n"
                                             << Output(p);
    }

    // Runs a second start to its end; false when it did not end within the time.
    bool RunToEnd(QProcess* p, int withinMs, qint64* tookMs)
    {
        QElapsedTimer t;
        t.start();
        const bool ended = QTest::qWaitFor([&] { return p->state() == QProcess::NotRunning; }, withinMs);
        *tookMs = t.elapsed();
        return ended;
    }

    XvfbSession* x = nullptr;
    PrivateBus bus;
    QTemporaryDir config, runtime;
    LoopbackHttpServer quotes, maker;
    std::vector<std::unique_ptr<QProcess>> processes;
};

TEST_F(OneProgramPerSession, ASecondStartActivatesTheFirstAndEndsHavingTouchedNothing)
{
    const QString noTray = StartTray();
    ASSERT_TRUE(noTray.isEmpty()) << noTray.toStdString();
    QProcess* first = Start(ZENTRILO_LOOPBACK_EXECUTABLE, Session());
    ASSERT_TRUE(WaitForStartUp(first, 0));
    QTest::qWait(300);
    ASSERT_EQ(Refreshes(), 1);
    ASSERT_EQ(x->DockedWindowsOf(pid_t(first->processId())).size(), 1u);
    const QMap<QString, FileState> before = FilesUnder(config.path());
    ASSERT_TRUE(before.contains(QStringLiteral("Zentrilo Prefs.txt")));
    ASSERT_TRUE(before.contains(QStringLiteral("autostart/Zentrilo.app.desktop"))) << before.keys().join(QLatin1Char(' ')).toStdString();

    // Each later start, the real executable, hands over: one more refresh in the first each time.
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        QProcess* second = Start(ZENTRILO_EXECUTABLE, Session());
        bool docked = false;
        QElapsedTimer t;
        t.start();
        while (second->state() != QProcess::NotRunning && t.elapsed() < 5000) {
            docked = docked || !x->DockedWindowsOf(pid_t(second->processId())).empty();
            QTest::qWait(5);
        }
        const qint64 took = t.elapsed();
        ASSERT_EQ(second->state(), QProcess::NotRunning) << Output(second);
        EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second->exitCode(), 0) << Output(second);
        EXPECT_LT(took, 1000) << "the second start ends within a second";
        EXPECT_FALSE(docked) << "the second start put no item into the tray";

        EXPECT_TRUE(QTest::qWaitFor([&] { return Refreshes() == 1 + start; }, 3000))
            << "the first program refreshes when asked";
        QTest::qWait(300);
        EXPECT_EQ(Refreshes(), 1 + start) << "exactly one refresh per activation";
        EXPECT_EQ(first->state(), QProcess::Running) << Output(first);
        EXPECT_EQ(x->DockedWindowsOf(pid_t(first->processId())).size(), 1u);
        EXPECT_TRUE(FilesUnder(config.path()) == before)
            << "the settings file and the login item are as the first program left them";
    }
    EXPECT_EQ(maker.requestCount(QStringLiteral("/versions/zentrilo.txt")), 1) << "no second update check";
}

TEST_F(OneProgramPerSession, AStartWhileTheFirstIsStillStartingUpEndsAndLeavesItAsItWas)
{
    // Without a tray the first program's start-up stops at its alert (its Open handler is still
    // running) and stays there.
    QProcess* first = Start(ZENTRILO_LOOPBACK_EXECUTABLE, Session());
    const QString prefs = QDir(config.path()).filePath(QStringLiteral("Zentrilo Prefs.txt"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (NameTaken() && QFileInfo::exists(prefs)) || first->state() != QProcess::Running; }, 10000));
    ASSERT_EQ(first->state(), QProcess::Running) << Output(first);
    QTest::qWait(300);
    const QMap<QString, FileState> before = FilesUnder(config.path());

    QProcess* second = Start(ZENTRILO_EXECUTABLE, Session());
    qint64 took = 0;
    ASSERT_TRUE(RunToEnd(second, 5000, &took)) << Output(second);
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0) << Output(second);
    EXPECT_LT(took, 1000);

    QTest::qWait(500);
    EXPECT_EQ(first->state(), QProcess::Running) << Output(first);
    EXPECT_EQ(Refreshes(), 0);
    EXPECT_TRUE(FilesUnder(config.path()) == before);
}

TEST_F(OneProgramPerSession, AfterTheFirstWasKilledTheNextStartRunsNormally)
{
    const QString noTray = StartTray();
    ASSERT_TRUE(noTray.isEmpty()) << noTray.toStdString();
    QProcess* first = Start(ZENTRILO_LOOPBACK_EXECUTABLE, Session());
    ASSERT_TRUE(WaitForStartUp(first, 0));
    ::kill(pid_t(first->processId()), SIGKILL);
    ASSERT_TRUE(first->waitForFinished(5000));
    EXPECT_EQ(first->exitStatus(), QProcess::CrashExit);

    maker.clearRequests();
    QProcess* next = Start(ZENTRILO_LOOPBACK_EXECUTABLE, Session());
    ASSERT_TRUE(WaitForStartUp(next, 1)) << "a start after the kill runs its own start-up";
    EXPECT_EQ(Refreshes(), 2);
    EXPECT_EQ(x->DockedWindowsOf(pid_t(next->processId())).size(), 1u);

    // And it is the one that later starts hand over to.
    QProcess* later = Start(ZENTRILO_EXECUTABLE, Session());
    qint64 took = 0;
    ASSERT_TRUE(RunToEnd(later, 5000, &took)) << Output(later);
    EXPECT_EQ(later->exitCode(), 0) << Output(later);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Refreshes() == 3; }, 3000)) << Refreshes() << Output(later) << Output(next);
    EXPECT_EQ(next->state(), QProcess::Running) << Output(next);
}

// Something else holds the program's name on the bus and does not answer the request to
// activate: either it has no object at the name's path (the bus answers with an error), or its
// object never answers.
class SilentObject : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return QString(); }
    bool handleMessage(const QDBusMessage&, const QDBusConnection&) override { return true; }
};

TEST_F(OneProgramPerSession, AStartThatNobodyAnswersRunsAndTakesTheNameOnceItIsFree)
{
    const QString noTray = StartTray();
    ASSERT_TRUE(noTray.isEmpty()) << noTray.toStdString();
    const QString name = QStringLiteral("com.orvane.Zentrilo");
    struct Case {
        const char* what;
        bool object;   // an object at the name's path that never answers
    };
    const Case cases[] = {{"a holder with no object", false}, {"a holder whose object never answers", true}};
    int refreshes = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString connectionName = QStringLiteral("stand-in");
        QDBusConnection standIn = QDBusConnection::connectToBus(bus.address(), connectionName);
        ASSERT_TRUE(standIn.isConnected());
        SilentObject silent;
        if (c.object)
            ASSERT_TRUE(standIn.registerVirtualObject(QStringLiteral("/com/orvane/Zentrilo"), &silent,
                                                      QDBusConnection::SingleNode));
        ASSERT_TRUE(standIn.interface()->registerService(name).isValid());
        ASSERT_TRUE(NameTaken());

        maker.clearRequests();
        QProcess* program = Start(ZENTRILO_LOOPBACK_EXECUTABLE, Session());
        ASSERT_TRUE(WaitForStartUp(program, refreshes)) << "the start runs its own start-up";
        EXPECT_EQ(x->DockedWindowsOf(pid_t(program->processId())).size(), 1u);
        refreshes = Refreshes();

        // Once the holder lets go, the name is the running program's: later starts hand over.
        standIn.unregisterObject(QStringLiteral("/com/orvane/Zentrilo"));
        ASSERT_TRUE(standIn.interface()->unregisterService(name).value());
        QDBusConnection::disconnectFromBus(connectionName);
        ASSERT_TRUE(QTest::qWaitFor([&] { return NameTaken(); }, 3000)) << "the program was in line for the name";
        QProcess* later = Start(ZENTRILO_EXECUTABLE, Session());
        qint64 took = 0;
        ASSERT_TRUE(RunToEnd(later, 5000, &took)) << Output(later);
        EXPECT_EQ(later->exitCode(), 0) << Output(later);
        EXPECT_LT(took, 1000);
        EXPECT_TRUE(QTest::qWaitFor([&] { return Refreshes() == refreshes + 1; }, 3000)) << Output(program);
        refreshes = Refreshes();
        EXPECT_EQ(program->state(), QProcess::Running) << Output(program);
        program->kill();
        program->waitForFinished(5000);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !NameTaken(); }, 3000));
    }
}

TEST_F(OneProgramPerSession, WithoutASessionBusOrARuntimeFolderTheProgramStarts)
{
    const QString noTray = StartTray();
    ASSERT_TRUE(noTray.isEmpty()) << noTray.toStdString();
    struct Case {
        const char* what;
        const char* address;   // nullptr: none set
    };
    const std::vector<Case> cases = {
        {"an address where no bus listens", "unix:path=/nonexistent/zentrilo-no-session-bus"},
        {"no address at all", nullptr},
    };
    int refreshes = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QProcessEnvironment env = Session();
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        if (c.address)
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromLatin1(c.address));
        else
            env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        maker.clearRequests();
        QProcess* program = Start(ZENTRILO_LOOPBACK_EXECUTABLE, env);
        ASSERT_TRUE(WaitForStartUp(program, refreshes));
        refreshes = Refreshes();
        QTest::qWait(300);
        EXPECT_EQ(program->state(), QProcess::Running) << Output(program);
        program->kill();
        program->waitForFinished(5000);
    }
}


// The framework side, in this process: an application object whose Open handler runs an event
// loop of its own (as a modal alert does) while another start asks for activation.
class SlowOpening : public Application {
public:
    std::function<void()> duringOpen;
    int activations = 0;
    int activationsDuringOpen = 0;
    bool opening = false;
    void Event_Open() override
    {
        opening = true;
        duringOpen();
        opening = false;
    }
    void Event_Activate() override
    {
        ++activations;
        if (opening)
            ++activationsDuringOpen;
    }
};

TEST(ActivationRequest, IsIgnoredWhileOpenRunsAndRaisesActivateOnceAfter)
{
    // The session bus of the private X server; another start is another connection to it.
    QCoreApplication::setOrganizationDomain(QStringLiteral("example.com"));
    QCoreApplication::setApplicationName(QStringLiteral("ActivationTest"));
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << XvfbSession::SkipReason().toStdString();
    ASSERT_FALSE(Application::ActivateRunningInstance()) << "this process takes the name";
    QDBusConnection other = QDBusConnection::connectToBus(QString::fromLocal8Bit(qgetenv("DBUS_SESSION_BUS_ADDRESS")),
                                                          QStringLiteral("another start"));
    ASSERT_TRUE(other.isConnected());
    ASSERT_TRUE(other.interface()->isServiceRegistered(QStringLiteral("com.example.ActivationTest")).value());

    // Sends the request the way a later start does and waits for the answer in an event loop.
    auto ask = [&] {
        QDBusMessage m = QDBusMessage::createMethodCall(
            QStringLiteral("com.example.ActivationTest"), QStringLiteral("/com/example/ActivationTest"),
            QStringLiteral("org.freedesktop.Application"), QStringLiteral("Activate"));
        m << QVariantMap();
        QDBusPendingCall call = other.asyncCall(m, 2000);
        EXPECT_TRUE(QTest::qWaitFor([&] { return call.isFinished(); }, 3000));
        return call.reply().type() == QDBusMessage::ReplyMessage;
    };

    auto app = std::make_shared<SlowOpening>();
    bool answeredDuringOpen = false;
    app->duringOpen = [&] {
        answeredDuringOpen = ask();
        QTest::qWait(200);   // time for anything the request would run
        // Once Open has returned: another request.
        QTimer::singleShot(0, [&] {
            EXPECT_TRUE(ask());
            EXPECT_TRUE(QTest::qWaitFor([&] { return app->activations > 0; }, 2000));
            QTest::qWait(200);
            Quit(0);
        });
    };
    Application::SetCurrent(app);
    EXPECT_EQ(Application::Run(), 0);
    EXPECT_TRUE(answeredDuringOpen) << "the request is answered during start-up too";
    EXPECT_EQ(app->activationsDuringOpen, 0);
    EXPECT_EQ(app->activations, 1);
    Application::SetCurrent(nullptr);
    QDBusConnection::disconnectFromBus(QStringLiteral("another start"));
}

}
