// The update check against a loopback server: the version file and the mode decide which
// dialog shows, with which texts and buttons; what the buttons do; and how long a checker that
// nobody holds lives.

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <memory>

#include "App.h"
#include "Dictionary.h"
#include "EasyPrefs.h"
#include "Hosts.h"
#include "LoopbackHttpServer.h"
#include "ModalResponder.h"
#include "SoftwareUpdateChecker.h"
#include "SoftwareUpdateHelper.h"

// Readable failure messages.
void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// The server counts requests for this path and for kHelperPage separately. The tests read the
// first count as "the version was asked for" and the second as the sign that a check has run its
// course.
const QString kVersionFile = QStringLiteral("/versions/zentrilo.txt");
const QString kHelperPage = QStringLiteral("/software_updates/110.htm");

// A name under ".invalid" that the resolver refuses without asking anyone (its first label is
// longer than a DNS label may be), so the lookup fails at once and sends nothing.
const QString kUnresolvableHost = QString(70, QLatin1Char('z')) + QStringLiteral(".invalid");

// The using-declarations make these two App members public here, so that the fixture's static
// Launch can call them from outside the class.
class UpdateApp : public App {
public:
    using App::EstablishPrefsFile;
    using App::LoadPrefs;
};

// Records the addresses the program opens in the browser.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    // Holds the addresses in the order they were opened. Tests that loop over cases and press
    // buttons clear it before each case, because one recorder serves the whole test.
    QStringList opened;
public Q_SLOTS:
    // SetUp passes this slot to QDesktopServices by its name as a string, so renaming it compiles
    // but the handler is no longer found at run time.
    void open(const QUrl& url) { opened << url.toString(); }
};

// A global, because the sender hook is given a plain function that has no access to the fixture.
// SetUp and the case loops set it back to zero.
int gFronts = 0;
// Counts every event without looking at what it is. Comparing gFronts with the number of dialogs
// therefore also shows that a check sends no other event.
bool CountFront(const AppleEvent&)
{
    ++gFronts;
    return true;
}

// Runs the event loop by hand, since replies, timers and dialogs are delivered on this thread. The
// time limit is looked at only between passes, so a dialog running its own loop inside a pass
// holds the wait up until it is answered.
bool WaitFor(const std::function<bool()>& done, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Asked once more, so a condition that became true in the very last pass still counts as met.
    return done();
}

// Has to name the file that EstablishPrefsFile uses. Otherwise Launch would delete nothing and
// "fresh" settings would carry over from the previous case.
QString PrefsFilePath()
{
    return QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(QStringLiteral("Zentrilo Prefs.txt"));
}

// Takes its list by value, so sorting leaves the caller's list as it was.
QStringList Sorted(QStringList list)
{
    list.sort();
    return list;
}

// Each test gets its own server, recorder and launched app. The hooks outside the fixture (event
// sender, URL handler, server address) are process-wide, so SetUp installs them anew every time.
class UpdateCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        gFronts = 0;
        AppleEvent::SetSenderForTesting(&CountFront);
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &urls, "open");
        // Set before Launch, so that nothing set up there sees an earlier address. It must be
        // renewed per test, because each fixture has a new server and one test points this at
        // other hosts.
        Hosts::MakerServer = server.hostAndPort();
        server.setReply(kHelperPage, 200, "helper");
        app = Launch();
        // The same packing as in the version file: 1.2.3 becomes 100 + 20 + 3 = 123. It is
        // unambiguous only while the minor and bug numbers stay below ten, as 1.2.13 would give
        // 133, just like 1.3.3.
        cur = app->MajorVersion * 100 + app->MinorVersion * 10 + app->BugVersion;
        curText = QStringLiteral("%1.%2.%3").arg(app->MajorVersion).arg(app->MinorVersion).arg(app->BugVersion);
    }
    // The URL handler refers to the urls member, so it has to be unset before the fixture is
    // destroyed. The settings file is removed last, after EasyPrefs has been released.
    void TearDown() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        AppleEvent::SetSenderForTesting(nullptr);
        Application::SetCurrent(nullptr);
        EasyPrefs::Release();
        QFile::remove(PrefsFilePath());
    }

    // A launch as far as the update check needs: the settings file and the update helper.
    // fresh: first-run settings.
    static std::shared_ptr<UpdateApp> Launch(bool fresh = true)
    {
        // The current app and the preferences are dropped first, so that the new app reads its
        // settings from the file and not from what the previous launch left in memory. That is
        // what makes Launch(false) a real test of what was saved.
        Application::SetCurrent(nullptr);
        EasyPrefs::Release();
        if (fresh)
            QFile::remove(PrefsFilePath());
        auto a = std::make_shared<UpdateApp>();
        // Made current before the settings and the helper are set up, so code that asks for the
        // current application during those steps finds this one.
        Application::SetCurrent(a);
        a->EstablishPrefsFile();
        a->LoadPrefs();
        a->SetUpUpdateHelper();
        return a;
    }

    // Runs one check on a checker that nobody holds, answering its dialogs with the given
    // captions, until the checker has been released.
    std::vector<ModalResponder::Seen> Check(bool silent, QStringList answers = {})
    {
        // Must exist before the check starts and until the wait below is over, because the dialogs
        // open while WaitFor is running the event loop.
        ModalResponder responder(answers);
        // Taken as a base, since the server's count may already include helper requests from
        // earlier checks in the same test.
        const int helperBefore = server.requestCount(kHelperPage);
        std::weak_ptr<SoftwareUpdateChecker> weak;
        {
            // The only strong reference the test has ends with this block. From then on the
            // checker lives only as long as its own work keeps it alive, and weak shows when that
            // ends.
            auto checker = std::make_shared<SoftwareUpdateChecker>();
            weak = checker;
            silent ? checker->DoTheSilentCheck() : checker->DoTheCheck();
        }
        // When a case sends the check to another host, the helper page never reaches this server,
        // and waiting for it would only run into the time limit.
        const bool usesServer = Hosts::MakerServer == server.hostAndPort();
        // Release alone is not enough: the helper request may arrive later and would then be
        // counted in the next case. Waiting for both keeps the cases apart.
        EXPECT_TRUE(WaitFor([&] {
            return weak.expired() && (!usesServer || server.requestCount(kHelperPage) > helperBefore);
        })) << "the check did not end";
        return responder.seen();
    }

    // Members are destroyed in reverse order, so the app goes before the recorder and the server
    // it may still refer to.
    LoopbackHttpServer server;
    UrlRecorder urls;
    std::shared_ptr<UpdateApp> app;
    int cur = 0;          // this build's version number
    QString curText;      // and its text
};

// What one dialog must show. The buttons may be listed in any order, and the icon is a
// QMessageBox::Icon value, where 0 means no icon.
struct Expected {
    QString text;
    QString informative;
    QStringList buttons;
    int icon = 0;
};

void ExpectDialogs(const std::vector<ModalResponder::Seen>& seen, const std::vector<Expected>& expected)
{
    // ASSERT leaves only this helper, not the calling test. It keeps the loop from indexing past
    // the shorter list when the numbers of dialogs differ.
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].text, expected[i].text);
        EXPECT_EQ(seen[i].informativeText, expected[i].informative);
        EXPECT_EQ(Sorted(seen[i].buttons), Sorted(expected[i].buttons));
        EXPECT_EQ(seen[i].icon, expected[i].icon);
    }
}

// "123" shown as "1.2.3".
QString Dotted(int version)
{
    // Uses the first three digits and drops the rest: 1285 gives "1.2.8". A number with fewer
    // digits leaves parts empty, so 12 gives "1.2.".
    const QString digits = QString::number(version);
    return digits.mid(0, 1) + QLatin1Char('.') + digits.mid(1, 1) + QLatin1Char('.') + digits.mid(2, 1);
}

TEST_F(UpdateCheck, VersionFileAndModeDecideTheDialog)
{
    // With a current version of 123 this is 128, shown as "1.2.8".
    const int newer = cur + 5;
    const QString offer = QStringLiteral("A newer version of Zentrilo (version %1) is available.").arg(Dotted(newer));
    // The arg call applies to the second literal alone, before the two are joined; the first
    // sentence already has its version filled in.
    const QString freeOffer =
        offer + QStringLiteral(" This is a free update from your current version (%1).").arg(curText);
    const Expected freeUpdate{freeOffer, "Would you like visit the download page to learn more?",
                              {"Learn More", "Cancel"}, QMessageBox::Question};
    const Expected paidUpdate{offer, "Would you like to learn more?", {"Learn More", "Cancel"},
                              QMessageBox::Question};
    const Expected noUpdate{"No update of Zentrilo is available at this time.", "Thank you for checking.",
                            {"Close"}, QMessageBox::Information};
    const Expected unavailable{
        "It is not possible to check for updates at this time because the update server is unavailable.",
        "Please visit the Zentriloweb site for version information.", {"Close", Hosts::MakerDomain},
        QMessageBox::Critical};
    // Works on a copy, so the interactive expectation keeps its two buttons. The third button
    // belongs only to an offer made by a silent check.
    auto silentOffer = [](Expected e) {
        e.buttons << QStringLiteral("Don't Check Automatically");
        return e;
    };
    // Builds "product,newest version,free from". With a current version of 123, a third field of
    // 118 or 123 makes the update free and 124 makes it a paid one.
    auto file = [](const QString& a, int b, int c) {
        return QStringLiteral("%1,%2,%3").arg(a).arg(b).arg(c).toUtf8();
    };

    // An empty list means that no dialog may appear in that mode. This is how a silent check that
    // finds nothing newer is expected to end.
    struct Case {
        const char* what;
        int status;
        QByteArray body;
        std::vector<Expected> interactive, silent;
    };
    // The cases pin down the order of decisions. A status of 404 or 500 makes even a well-formed
    // file unavailable, while 399 is still read. After that the product name must match, and only
    // then do the numbers count. For the four-digit case, 128 becomes 128 * 10 + 5 = 1285, which
    // is compared whole but still shown as 1.2.8, so the offer's text is unchanged.
    const std::vector<Case> cases = {
        {"newer, free", 200, file("Zentrilo", newer, cur - 5), {freeUpdate}, {silentOffer(freeUpdate)}},
        {"newer, free from exactly this version", 200, file("Zentrilo", newer, cur) + "\n", {freeUpdate},
         {silentOffer(freeUpdate)}},
        {"newer, not free", 200, file("Zentrilo", newer, cur + 1), {paidUpdate}, {silentOffer(paidUpdate)}},
        {"newer, free field missing", 200, QStringLiteral("Zentrilo,%1").arg(newer).toUtf8(), {freeUpdate},
         {silentOffer(freeUpdate)}},
        {"four digits: compared whole, shown by three", 200, file("Zentrilo", newer * 10 + 5, cur - 5),
         {freeUpdate}, {silentOffer(freeUpdate)}},
        {"further fields ignored", 200, file("Zentrilo", newer, cur - 5) + ",junk,404", {freeUpdate},
         {silentOffer(freeUpdate)}},
        {"same version", 200, file("Zentrilo", cur, cur - 5), {noUpdate}, {}},
        {"older version", 200, file("Zentrilo", cur - 1, cur - 5), {noUpdate}, {}},
        {"empty body: not a version file", 200, "", {unavailable}, {unavailable}},
        {"version not a number", 200, "Zentrilo,new,100", {noUpdate}, {}},
        {"not a version file, 404 in it", 404, "<html><body>404 Not Found</body></html>", {unavailable},
         {unavailable}},
        {"product name, 404 in it: analysed", 200, file("Zentrilo", cur - 1, 404), {noUpdate}, {}},
        {"product name, newer, 404 in it", 200, file("Zentrilo", newer, cur - 5) + " 404", {freeUpdate},
         {silentOffer(freeUpdate)}},
        {"product name with status 404", 404, file("Zentrilo", newer, cur - 5) + " 404", {unavailable},
         {unavailable}},
        {"500 page without 404", 500, "Internal Server Error", {unavailable}, {unavailable}},
        {"error page naming a version", 500, file("Zentrilo", newer, cur + 1), {unavailable}, {unavailable}},
        {"other product's file", 200, file("Otherprog", newer, cur - 5), {unavailable}, {unavailable}},
        {"status 399 is read", 399, file("Zentrilo", cur, cur - 5), {noUpdate}, {}},
    };
    for (const Case& c : cases) {
        for (bool silent : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (silent ? " (silent)" : " (interactive)"));
            server.setReply(kVersionFile, c.status, c.body);
            // Cleared so that the counts of exactly one request below belong to this check alone.
            server.clearRequests();
            gFronts = 0;
            const std::vector<Expected>& expected = silent ? c.silent : c.interactive;
            // Nothing is to be opened or changed: the offer is cancelled, the others closed.
            const bool offer = !expected.empty() && expected[0].buttons.contains(QStringLiteral("Cancel"));
            // The caption has to be one the expected dialog has: offers carry no Close button, and
            // the other dialogs carry no Cancel.
            const auto seen = Check(silent, {offer ? QStringLiteral("Cancel") : QStringLiteral("Close")});
            ExpectDialogs(seen, expected);
            EXPECT_EQ(gFronts, int(seen.size())) << "brought to the front before each dialog";
            EXPECT_EQ(server.requestCount(kVersionFile), 1);
            EXPECT_EQ(server.requestCount(kHelperPage), 1);
        }
    }
    // Checked once after all cases: cancelling or closing must neither open a page nor switch the
    // automatic check off.
    EXPECT_TRUE(urls.opened.isEmpty());
    EXPECT_EQ(VariantToText(app->PrefsDictionary->Value(QStringLiteral("autocheck"))), QStringLiteral("True"));
}

// Three outcomes are told apart. A failed lookup is reported only to a user who asked, a refused
// connection shows nothing in either mode, and a reply that arrives but cannot be read whole is
// reported in both.
TEST_F(UpdateCheck, FailedRequestsShowTheirDialogInTheModesThatShowIt)
{
    const Expected noConnection{
        "It is not possible to check for updates at this time. It appears that no internet connection is available.",
        "Please check your connection and try again.", {"Close"}, QMessageBox::Critical};
    const Expected unavailable{
        "It is not possible to check for updates at this time because the update server is unavailable.",
        "Please visit the Zentriloweb site for version information.", {"Close", Hosts::MakerDomain},
        QMessageBox::Critical};
    using B = LoopbackHttpServer::Behaviour;
    using F = LoopbackHttpServer::Framing;
    // One byte over the limit, the smallest body that must be turned down.
    const qint64 over = HTTPSocket::kMaximumBodySize + 1;
    // Names a newer version on purpose. If the damaged or shortened copies of it below were
    // accepted, an offer would appear in place of the "unavailable" dialog.
    const QByteArray file = QStringLiteral("Zentrilo,%1,0").arg(cur + 5).toUtf8();
    const QByteArray badCheck = GzipWithBadCheck(file);
    struct Case {
        const char* what;
        QString host;   // empty: the server, answering the version file so
        LoopbackHttpServer::Reply reply;
        std::vector<Expected> interactive, silent;
    };
    const std::vector<Case> cases = {
        {"unresolvable host", kUnresolvableHost, {}, {noConnection}, {}},
        {"refused", QStringLiteral("127.0.0.1:%1").arg(ClosedLoopbackPort()), {}, {}, {}},
        // A reply that cannot be read whole is no version file.
        {"over 8 MiB with its length", "", {200, {}, B::Stream, 0, over, F::Length}, {unavailable}, {unavailable}},
        {"over 8 MiB without a length", "", {200, {}, B::Stream, 0, over, F::UntilClose}, {unavailable},
         {unavailable}},
        {"gzip with a bad check", "", {200, badCheck, B::Answer, 0, 0, F::Length, "text/plain", "gzip"},
         {unavailable}, {unavailable}},
        {"a gzip bomb without a length", "",
         {200, {}, B::Stream, 0, 1'000'000'000, F::UntilClose, "text/plain", "gzip"}, {unavailable}, {unavailable}},
        {"cut short", "", {200, file, B::CloseEarly}, {unavailable}, {unavailable}},
        {"header lines for ever", "", {200, {}, B::EndlessHeaders}, {unavailable}, {unavailable}},
    };
    for (const Case& c : cases) {
        for (bool silent : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (silent ? " (silent)" : " (interactive)"));
            // Assigned on every pass, because the case before may have left another host here.
            Hosts::MakerServer = c.host.isEmpty() ? server.hostAndPort() : c.host;
            server.setReply(kVersionFile, c.reply);
            gFronts = 0;
            const auto seen = Check(silent, {QStringLiteral("Close")});
            ExpectDialogs(seen, silent ? c.silent : c.interactive);
            EXPECT_EQ(gFronts, int(seen.size()));
        }
    }
    EXPECT_TRUE(urls.opened.isEmpty());
}

TEST_F(UpdateCheck, ButtonsDoWhatTheySay)
{
    // The address uses the http scheme, which SetUp routes to the recorder, so pressing the button
    // opens no browser.
    const QString download = QStringLiteral("http://%1/download").arg(server.hostAndPort());
    const QByteArray newerFile = QStringLiteral("Zentrilo,%1,0").arg(cur + 5).toUtf8();
    struct Case {
        const char* what;
        QByteArray body;
        bool silent;
        QString press;
        QStringList opened;
        QString autocheck;
    };
    // The body "404" is sent with status 200. It lacks the product name, and that alone brings up
    // the server-unavailable dialog whose buttons are tried here.
    const std::vector<Case> cases = {
        {"Learn More", newerFile, false, "Learn More", {download}, "True"},
        {"Learn More at start-up", newerFile, true, "Learn More", {download}, "True"},
        {"Cancel", newerFile, true, "Cancel", {}, "True"},
        {"server's web site", "404", false, Hosts::MakerDomain, {download}, "True"},
        {"Close on server unavailable", "404", true, "Close", {}, "True"},
        {"Don't Check Automatically", newerFile, true, "Don't Check Automatically", {}, "False"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from first-run settings. Otherwise the "False" saved by one case would
        // still be there for the next.
        app = Launch();
        urls.opened.clear();
        server.setReply(kVersionFile, 200, c.body);
        const auto seen = Check(c.silent, {c.press});
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(urls.opened, c.opened);
        // Looks at the value in memory, in the app that was running during the check.
        EXPECT_EQ(VariantToText(app->PrefsDictionary->Value(QStringLiteral("autocheck"))), c.autocheck);
        // What the file says is what the next launch reads.
        EXPECT_EQ(VariantToText(Launch(false)->PrefsDictionary->Value(QStringLiteral("autocheck"))), c.autocheck);
    }
}

TEST_F(UpdateCheck, ADialogEndedByQuittingActsOnNoButton)
{
    const QByteArray newerFile = QStringLiteral("Zentrilo,%1,0").arg(cur + 5).toUtf8();
    struct Case {
        const char* what;
        int status;
        QByteArray body;
        bool silent;
        int buttons;
    };
    const std::vector<Case> cases = {
        {"update offer", 200, newerFile, false, 2},
        {"update offer at start-up", 200, newerFile, true, 3},
        {"server unavailable", 404, "<html><body>404 Not Found</body></html>", false, 2},
        {"server unavailable at start-up", 404, "<html><body>404 Not Found</body></html>", true, 2},
    };
    // Every dialog here has a button with an effect, opening a page or changing a setting.
    // Mistaking "no button pressed" for one of them would show in the checks at the end of the
    // loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app = Launch();
        urls.opened.clear();
        server.setReply(kVersionFile, c.status, c.body);
        // The whole file is kept as bytes, so that even a rewrite with the same autocheck value
        // but other content is noticed.
        const QByteArray prefsBefore = [] {
            QFile f(PrefsFilePath());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();

        // The program quits while the dialog is shown: its modal run ends with no button pressed.
        int buttons = -1;
        QTimer watch;
        // The timer keeps firing while the dialog runs its own loop, which is the only way to act
        // from outside at that point. The test on buttons makes it count and quit just once, on
        // the first tick that finds a dialog.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); box && buttons < 0) {
                const QList<QAbstractButton*> all = box->buttons();
                // Only visible buttons are counted, so one that exists in the box but is hidden
                // from the user does not add to the number.
                buttons = int(std::count_if(all.begin(), all.end(), [](QAbstractButton* b) { return b->isVisible(); }));
                Quit(0);
            }
        });
        watch.start(5);
        std::weak_ptr<SoftwareUpdateChecker> weak;
        // Queued so that the check begins inside exec(). Quitting ends a running event loop, so
        // the dialog must open within one.
        QTimer::singleShot(0, [&] {
            auto checker = std::make_shared<SoftwareUpdateChecker>();
            weak = checker;
            c.silent ? checker->DoTheSilentCheck() : checker->DoTheCheck();
        });
        // Ends the loop after ten seconds if no dialog ever appears. The exit code 42 then differs
        // from the 0 of the expected quit and makes the check on exec() fail.
        QTimer guard;
        guard.callOnTimeout([] { QCoreApplication::exit(42); });
        guard.start(10000);
        EXPECT_EQ(QCoreApplication::exec(), 0) << "the dialog did not show";
        watch.stop();
        EXPECT_EQ(buttons, c.buttons);
        // Leaving exec() may come before the checker is released, so the events still pending are
        // given time to run.
        EXPECT_TRUE(WaitFor([&] { return weak.expired(); })) << "the check did not end";

        EXPECT_TRUE(urls.opened.isEmpty()) << urls.opened.join(' ').toStdString();
        EXPECT_EQ(VariantToText(app->PrefsDictionary->Value(QStringLiteral("autocheck"))), QStringLiteral("True"));
        QFile f(PrefsFilePath());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), prefsBefore) << "the settings file was written";
    }
}

TEST_F(UpdateCheck, TurningTheAutomaticCheckOffStopsItAtTheNextLaunch)
{
    server.setReply(kVersionFile, 200, QStringLiteral("Zentrilo,%1,0").arg(cur + 5).toUtf8());
    // Stays in place across both launches, so a dialog wrongly shown after the second one would be
    // answered and raise the count above one.
    ModalResponder responder({QStringLiteral("Don't Check Automatically")});
    app->CheckForUpdates();   // first-run settings: the check runs
    // Waits for the saved choice as well as the helper request, as the two need not come about in
    // the same pass of the event loop.
    ASSERT_TRUE(WaitFor([&] {
        return server.requestCount(kHelperPage) == 1 &&
               VariantToText(app->PrefsDictionary->Value(QStringLiteral("autocheck"))) == QLatin1String("False");
    }));
    EXPECT_EQ(server.requestCount(kVersionFile), 1);
    ASSERT_EQ(responder.seen().size(), 1u);

    server.clearRequests();
    // Keeps the settings file, so the new app starts with the "False" that the button stored.
    app = Launch(false);
    app->CheckForUpdates();
    // Give a request that should not be made every chance to arrive.
    WaitFor([] { return false; }, 300);
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(responder.seen().size(), 1u);
}

// Both requests are under way at once. State shared between checkers would show as a missing
// dialog, a missing request or a checker that is never released.
TEST_F(UpdateCheck, TwoChecksStartedTogetherEachEndInTheirOwnDialog)
{
    // Offering the current version itself gives the plain "no update" dialog, the same text for
    // both checks.
    server.setReply(kVersionFile, 200, QStringLiteral("Zentrilo,%1,0").arg(cur).toUtf8());
    ModalResponder responder;
    std::weak_ptr<SoftwareUpdateChecker> first, second;
    {
        auto a = std::make_shared<SoftwareUpdateChecker>();
        auto b = std::make_shared<SoftwareUpdateChecker>();
        first = a;
        second = b;
        a->DoTheCheck();
        b->DoTheCheck();
    }
    ASSERT_TRUE(WaitFor([&] { return first.expired() && second.expired(); }));
    ASSERT_EQ(responder.seen().size(), 2u);
    for (const auto& s : responder.seen())
        EXPECT_EQ(s.text, QStringLiteral("No update of Zentrilo is available at this time."));
    EXPECT_EQ(server.requestCount(kVersionFile), 2);
}

TEST_F(UpdateCheck, ACheckerNobodyHoldsLivesThroughItsDialogAndIsReleasedAfter)
{
    server.setReply(kVersionFile, 200, QStringLiteral("Zentrilo,%1,0").arg(cur + 5).toUtf8());
    std::weak_ptr<SoftwareUpdateChecker> weak;
    {
        auto checker = std::make_shared<SoftwareUpdateChecker>();
        weak = checker;
        checker->DoTheCheck();
    }
    // Nothing has run the event loop since the check began, so the reply cannot have been handled
    // yet and the checker has to be alive.
    EXPECT_FALSE(weak.expired()) << "released while its request is under way";
    // Looks at the checker while its dialog is open, then answers the dialog.
    int aliveWhileOpen = -1;
    QTimer watch;
    // Only the first tick that finds the dialog records the state and queues the click;
    // aliveWhileOpen is then no longer negative. The click is queued so that it runs after this
    // handler has returned, and with the button as its context it is dropped if the button is gone
    // by then.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            if (aliveWhileOpen < 0) {
                aliveWhileOpen = weak.expired() ? 0 : 1;
                for (QAbstractButton* b : box->buttons())
                    if (b->text() == QLatin1String("Cancel"))
                        QTimer::singleShot(0, b, [b] { b->click(); });
            }
        }
    });
    watch.start(5);
    ASSERT_TRUE(WaitFor([&] { return weak.expired(); }));
    // A value of 0 would mean the checker was released under its open dialog, and -1 that no
    // dialog was seen at all.
    EXPECT_EQ(aliveWhileOpen, 1);
}

}

#include "test_updatecheck.moc"
