// Start-up: the order of its steps, the path taken when no status item can be had, the
// one-button alert, and the default menu bar.

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include "ClassPriceUpdateTimer.h"
#include "ClassStockDataRetriever.h"
#include "FolderItem.h"
#include "Hosts.h"
#include "MenuBar1.h"
#include "MenuUpdater.h"
#include "ModalResponder.h"
#include "Monitor.h"
#include "NSStatusItemMBS.h"
#include "Network.h"
#include "SimpleMessageDialog.h"
#include "SoftwareUpdateHelper.h"
#include "TestApp.h"
#include "LoopbackHttpServer.h"
#include "ReadOnlyFolder.h"

namespace {

// Records the start-up steps it can see, and what each step found in place.
class RecordingApp : public TestApp {
public:
    // Each override appends its entry before it calls the App version, so an entry tells what the
    // step found in place, not what it left behind. The pointer checks print as 1 or 0.
    QStringList steps;
    // Counted where a refresh asks for the connection, so a refresh that is turned away before
    // that question leaves the number unchanged.
    int refreshes = 0;

    void SetUpSleepWakeMonitor() override
    {
        steps << QStringLiteral("SetUpSleepWakeMonitor");
        App::SetUpSleepWakeMonitor();
    }
    void SetTimers() override
    {
        // Needs the loaded settings.
        steps << QStringLiteral("SetTimers prefs=%1").arg(PrefsDictionary != nullptr);
        App::SetTimers();
    }
    void ShowLoadingMessage() override
    {
        steps << QStringLiteral("ShowLoadingMessage item=%1 builder=%2 fetcher=%3 timer=%4")
                     .arg(StockMenu != nullptr).arg(MyMenuUpdater != nullptr)
                     .arg(DataFetcher != nullptr).arg(MyTimer != nullptr);
        App::ShowLoadingMessage();
    }
    void GetStockData() override
    {
        steps << QStringLiteral("GetStockData");
        App::GetStockData();
    }
    // Answers inside the call and does not go on to the App version, so no real connection check
    // is made and the count is up to date as soon as Event_Open or Event_Activate returns.
    void ConnectionAvailable(std::function<void(bool)> answer) override
    {
        ++refreshes;
        answer(false);
    }
    void SetUpUpdateHelper() override
    {
        steps << QStringLiteral("SetUpUpdateHelper");
        App::SetUpUpdateHelper();
    }
    void CheckAddToLoginItems() override
    {
        steps << QStringLiteral("CheckAddToLoginItems");
        App::CheckAddToLoginItems();
    }
    void CheckForUpdates() override
    {
        steps << QStringLiteral("CheckForUpdates helper=%1").arg(UpdateHelper != nullptr);
        App::CheckForUpdates();
    }
};

class Startup : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The settings file outlives a test on disk. Without this a later test would load what an
        // earlier one saved instead of the defaults.
        RemovePrefsFile();
        // The order matters: TearDown puts index 0 back into QuoteService and index 1 into
        // MakerServer.
        mSavedHosts = {Hosts::QuoteService, Hosts::MakerServer};
        // Nothing here may leave the machine.
        const QString closed = QStringLiteral("127.0.0.1:%1").arg(ClosedLoopbackPort());
        // Both hosts point to a loopback port on which nothing listens, so a request that is made
        // after all is refused on this machine.
        Hosts::QuoteService = closed;
        Hosts::MakerServer = closed;
        Network::SetConnectedForTesting(false);
        SetApplicationFolderForTesting(QDir::tempPath());
    }
    void TearDown() override
    {
        // The status area, the current application, its folder, the network answer and the hosts
        // are shared by the whole process, so whatever SetUp or a test replaced is put back here,
        // or it would leak into the tests that follow.
        NSStatusItemMBS::SetStatusAreaForTesting(false);
        Application::SetCurrent(nullptr);
        SetApplicationFolderForTesting(QString());
        Network::SetConnectedForTesting(std::nullopt);
        Hosts::QuoteService = mSavedHosts[0];
        Hosts::MakerServer = mSavedHosts[1];
    }

private:
    std::vector<QString> mSavedHosts;
};

// Event_Open is called directly, without an event loop, so the whole sequence must have run by the
// time it returns. The list is compared as a whole: a missing, repeated or swapped step fails, and
// so does a step that ran before the objects it needs, since its entry would hold a 0.
TEST_F(Startup, StepsRunInOrderEachFindingWhatTheEarlierOnesMade)
{
    NSStatusItemMBS::SetStatusAreaForTesting(true, 900);
    auto app = TestApp::Install<RecordingApp>();
    app->Event_Open();
    EXPECT_EQ(app->steps, (QStringList{
                              "SetUpSleepWakeMonitor",
                              "SetTimers prefs=1",
                              "ShowLoadingMessage item=1 builder=1 fetcher=1 timer=1",
                              "GetStockData",
                              "SetUpUpdateHelper",
                              "CheckAddToLoginItems",
                              "CheckForUpdates helper=1",
                          }));
    EXPECT_EQ(app->refreshes, 1);
    EXPECT_TRUE(app->SleepWakeMonitor);
    EXPECT_EQ(PrefsFileLines().size(), 26);   // established before the settings were loaded
    // SetUp removed the file, so this value comes from the defaults that start-up wrote and then
    // loaded.
    EXPECT_EQ(app->Pref("selection"), "AAPL");
    EXPECT_TRUE(app->StockMenu);
    // The size is taken as a truth value: a title of length 0 passes, so the loading state is
    // expected to show no title text.
    EXPECT_FALSE(app->StockMenu->Title().size());
}

// Goes round twice, so that a state left behind by the first activation, such as a refresh still
// marked as running, would show in the second. The joined steps must be GetStockData alone, which
// also proves that no set-up step is repeated.
TEST_F(Startup, EachActivationStartsOneRefresh)
{
    NSStatusItemMBS::SetStatusAreaForTesting(true, 900);
    auto app = TestApp::Install<RecordingApp>();
    app->Event_Open();
    for (int activation = 1; activation <= 2; ++activation) {
        SCOPED_TRACE(activation);
        app->steps.clear();
        const int before = app->refreshes;
        app->Event_Activate();
        EXPECT_EQ(app->refreshes, before + 1);
        EXPECT_EQ(app->steps.join(QLatin1Char(' ')), "GetStockData");
    }
}

TEST_F(Startup, NoStatusItemShowsTheAlertQuitsWithZeroAndNeverRefreshes)
{
    NSStatusItemMBS::SetStatusAreaForTesting(false);
    auto app = TestApp::Install<RecordingApp>();
    ModalResponder responder;
    // Anything that would start a refresh while the alert is open, or after it.
    int activationsWhileOpen = 0;
    // Fires every millisecond, also inside the alert's own event loop. Ticks before MyTimer exists
    // are skipped, because Event_Action is called through that pointer.
    QTimer poke;
    QObject::connect(&poke, &QTimer::timeout, [&] {
        if (app->MyTimer) {
            app->Event_Activate();
            app->MyTimer->Event_Action();
            ++activationsWhileOpen;
        }
    });
    poke.start(1);

    // The start-up goes through Run here, not through Event_Open, because the status the program
    // ends with is part of what is checked.
    const int status = Application::Run();
    poke.stop();
    app->Event_Activate();

    EXPECT_EQ(status, 0);
    ASSERT_EQ(responder.seen().size(), 1u);
    EXPECT_EQ(responder.seen()[0].text,
              "Zentrilo is compatible only with version 10.3 of OS X and more recent versions.");
    EXPECT_EQ(responder.seen()[0].informativeText, "Zentrilo must now close.");
    EXPECT_EQ(responder.seen()[0].buttons, QStringList{"Close"});
    // Proves that the timer did get through to the handlers. Without it the zero refreshes below
    // could mean that nothing had been tried.
    EXPECT_GT(activationsWhileOpen, 0);
    EXPECT_EQ(app->refreshes, 0);
    // The settings were established and loaded before; nothing after the status item ran.
    EXPECT_EQ(PrefsFileLines().size(), 26);
    EXPECT_FALSE(app->MyMenuUpdater);
    EXPECT_FALSE(app->UpdateHelper);
    EXPECT_FALSE(app->steps.contains("ShowLoadingMessage item=1 builder=1 fetcher=1 timer=1"));
}

TEST_F(Startup, BringAppToFrontBeepsOnlyWhenTheRequestCannotBeSent)
{
    TestApp::Install();
    // Static, so that the lambda can count without capturing anything.
    static int sent = 0;
    AppleEvent::SetSenderForTesting([](const AppleEvent& e) {
        ++sent;
        EXPECT_EQ(e.EventClass, "misc");
        EXPECT_EQ(e.EventID, "actv");
        EXPECT_TRUE(e.Target.isEmpty());
        return false;
    });
    App().BringAppToFront();   // fails: beeps, and the caller goes on
    // Taken out again before the last line, whose event must report success without the test's
    // sender. The count of 1 also shows that a failed request is not repeated.
    AppleEvent::SetSenderForTesting(nullptr);
    EXPECT_EQ(sent, 1);
    EXPECT_TRUE(NewAppleEvent("misc", "actv", "")->Send());
}

// Counts activations; everything else is the real start-up with a stand-in status area.
class ActivationApp : public TestApp {
public:
    int activations = 0;
    // Leaves out the App version, so an activation is counted but starts no refresh that could
    // disturb the timing of the test.
    void Event_Activate() override { ++activations; }
};

// One timeline of single-shot timers in the running loop: the count is read at 50 ms with nothing
// focused (0), at 150 ms after the popup (still 0), at 300 ms after the first window took the
// focus (1), and at 550 ms after the second window did (2). The gaps give each change of focus
// time to be noticed before the next reading.
TEST_F(Startup, ActivationComesWithAProgramWindowTakingTheFocusNotWithAMenu)
{
    NSStatusItemMBS::SetStatusAreaForTesting(true, 900);
    auto app = TestApp::Install<ActivationApp>();
    QWidget window;
    QMenu popup;
    popup.addAction(QStringLiteral("Quit"));
    std::vector<int> seen;
    QTimer::singleShot(50, [&] {
        seen.push_back(app->activations);   // after Open: nothing has the focus yet
        popup.popup(QPoint(10, 10));
    });
    QTimer::singleShot(150, [&] {
        seen.push_back(app->activations);   // a menu popped up
        popup.close();
        window.show();
        QApplication::setActiveWindow(&window);
    });
    QTimer::singleShot(300, [&] {
        seen.push_back(app->activations);   // a window took the focus
        // The program has to be seen as inactive at this point, so that the window shown at 400 ms
        // counts as a fresh activation and not as focus moving between two windows.
        window.hide();
        QApplication::setActiveWindow(nullptr);
        // The offscreen platform reports no loss of focus by itself.
        Application::NoteFocusForActivation();
    });
    // Declared outside the callback so that the window lives until Run has returned.
    QWidget other;
    QTimer::singleShot(400, [&] {
        other.show();
        QApplication::setActiveWindow(&other);
    });
    QTimer::singleShot(550, [&] {
        seen.push_back(app->activations);   // active again after being inactive
        Quit(0);
    });
    EXPECT_EQ(Application::Run(), 0);
    EXPECT_EQ(seen, (std::vector<int>{0, 0, 1, 2}));
}

// The real start-up; what each refresh found (how many alerts had been shown), and quits once
// start-up is done.
class AlertedStartupApp : public TestApp {
public:
    // Borrowed, not owned. It must be set before the program runs, because ConnectionAvailable
    // uses it without a check.
    const ModalResponder* responder = nullptr;
    // One element for each refresh, holding the number of alerts shown by then: {1} means a single
    // refresh that came after the first alert.
    std::vector<size_t> refreshesAfterAlerts;
    int activationsRaised = 0;

    void Event_Activate() override
    {
        ++activationsRaised;
        App::Event_Activate();
    }
    void ConnectionAvailable(std::function<void(bool)> answer) override
    {
        refreshesAfterAlerts.push_back(responder->seen().size());
        answer(false);
    }
    // The last step of start-up. Quit is queued rather than called, so Event_Open can finish
    // before the loop ends.
    void CheckForUpdates() override
    {
        App::CheckForUpdates();
        QTimer::singleShot(0, [] { Quit(0); });
    }
};

// This test runs in two processes. In the first, ReadOnlyFolderOfThisRun is empty: it prepares the
// folder, starts the same test in a child and returns. The child gets the folder's name and goes
// through the start-up below.
TEST_F(Startup, UnwritableSettingsFolderShowsTheAlertAndStartsUpWithTheFileItHas)
{
    // The selection differs from the default AAPL, so finding IBM later proves that the existing
    // file was loaded.
    const QByteArray file = "versionnumber\n1.0\nselection\nIBM\nautocheck\nFalse\nstartatlogin\nTrue\n";
    const QString readOnly = ReadOnlyFolderOfThisRun();
    if (readOnly.isEmpty()) {
        // Here: the folder and its file; the start-up runs in a child that cannot write there.
        QTemporaryDir config;
        const QString path = QDir(config.path()).filePath(QStringLiteral("Zentrilo Prefs.txt"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(file);
        f.close();
        EXPECT_EQ(RunCurrentTestWithReadOnlyFolder(config.path()), 0);
        // The child may not have changed a byte of the file, nor left a temporary or hidden one
        // beside it.
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), file);
        EXPECT_EQ(QDir(config.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList{"Zentrilo Prefs.txt"});
        return;
    }

    const QByteArray ownConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(readOnly));
    // The folder refuses writes here, whoever runs the test.
    QFile probe(QDir(readOnly).filePath(QStringLiteral("probe")));
    ASSERT_FALSE(probe.open(QIODevice::WriteOnly));
    // Also shows that the new XDG_CONFIG_HOME is in force: the text read is the one that the
    // parent wrote.
    ASSERT_EQ(ReadPrefsFile(), file);

    NSStatusItemMBS::SetStatusAreaForTesting(true, 900);
    auto app = TestApp::Install<AlertedStartupApp>();
    ModalResponder responder;
    app->responder = &responder;
    // While a start-up alert is open: the handlers that the platform may call at any time.
    int pokes = 0;
    QTimer poke;
    QObject::connect(&poke, &QTimer::timeout, [&] {
        // Ticks outside an alert are dropped. They would start refreshes of their own and spoil
        // the count of one that is expected below.
        if (!QApplication::activeModalWidget())
            return;
        // The qualified name bypasses the override, so these calls do not add to
        // activationsRaised, which must hold just those that the program raises itself.
        app->App::Event_Activate();
        // Used without a check because the monitor is set up in the first step, before the
        // settings. The timers need the loaded settings and may still be missing while the alert
        // is open, hence the test of MyTimer.
        app->SleepWakeMonitor->Event_WakeUp();
        if (app->MyTimer)
            app->MyTimer->Event_Action();
        ++pokes;
    });
    poke.start(1);
    EXPECT_EQ(Application::Run(), 0);
    poke.stop();

    ASSERT_EQ(responder.seen().size(), 1u);
    EXPECT_EQ(responder.seen()[0].text, "Unable to establish the preferences file.");
    EXPECT_GT(pokes, 0);
    // The alert took the focus, but start-up is no time for an activation.
    EXPECT_EQ(app->activationsRaised, 0);
    // One refresh, start-up's own, after the alert; the picture and menu are up.
    EXPECT_EQ(app->refreshesAfterAlerts, std::vector<size_t>{1});
    ASSERT_TRUE(app->StockMenu);
    EXPECT_TRUE(app->StockMenu->image());
    EXPECT_TRUE(app->StockMenu->Menu());
    EXPECT_EQ(app->Pref("selection"), "IBM");

    // A later write fails the same way; the settings stay in force.
    app->SetPref("selection", "MSFT");
    // No application loop runs now. The responder is still alive and closes this second alert,
    // otherwise the call would not return.
    app->SavePrefs();
    ASSERT_EQ(responder.seen().size(), 2u);
    EXPECT_EQ(responder.seen()[1].text, "Unable to establish the preferences file.");
    EXPECT_EQ(app->Pref("selection"), "MSFT");
    // Once start-up is done, an activation refreshes.
    const size_t refreshes = app->refreshesAfterAlerts.size();
    app->Event_Activate();
    EXPECT_EQ(app->refreshesAfterAlerts.size(), refreshes + 1);
    qputenv("XDG_CONFIG_HOME", ownConfig);
}

TEST(SimpleMessageDialogTest, ShowsOneCloseButtonAndReturnsOnceItIsPressed)
{
    TestApp::Install();
    for (const auto& [message, explanation] : std::vector<std::pair<QString, QString>>{
             {"Something happened & more.", "Explained."}, {"Only a message.", ""}}) {
        SCOPED_TRACE(message.toStdString());
        // A new responder for each message, so that seen() starts empty and index 0 belongs to
        // this round. The ampersand in the first message must arrive as plain text.
        ModalResponder responder;
        SimpleMessageDialog(message, explanation);
        ASSERT_EQ(responder.seen().size(), 1u);
        EXPECT_EQ(responder.seen()[0].text, message);
        EXPECT_EQ(responder.seen()[0].informativeText, explanation);
        EXPECT_EQ(responder.seen()[0].buttons, QStringList{"Close"});
    }
    Application::SetCurrent(nullptr);
}

TEST(MenuBar1Test, FileAndEditMenusHoldTheirItemsInOrder)
{
    auto bar = MenuBar1();
    // Two calls must give the same object, so callers share one menu bar.
    ASSERT_EQ(bar, MenuBar1());
    ASSERT_EQ(bar->Count(), 2);
    auto file = bar->Child("FileMenu");
    auto edit = bar->Child("EditMenu");
    ASSERT_TRUE(file && edit);
    EXPECT_EQ(file->Text, "&File");
    EXPECT_EQ(edit->Text, "&Edit");
    ASSERT_EQ(file->Count(), 1);
    EXPECT_EQ(file->Item(0)->Text, "&Quit");
    EXPECT_EQ(file->Item(0)->KeyboardShortcut, "Cmd+Q");
    // Checks the type as well as the text, since a plain item labelled Quit would pass the checks
    // above.
    EXPECT_TRUE(dynamic_cast<QuitMenuItem*>(file->Item(0).get()));

    const std::vector<std::tuple<const char*, const char*, const char*>> rows = {
        {"EditUndo", "&Undo", "Cmd+Z"},   {"UntitledMenu1", "-", ""},  {"EditCut", "Cu&t", "Cmd+X"},
        {"EditCopy", "&Copy", "Cmd+C"},   {"EditPaste", "&Paste", "Cmd+V"}, {"EditClear", "&Delete", ""},
        {"UntitledMenu0", "-", ""},       {"EditSelectAll", "Select &All", "Cmd+A"}};
    // Stops the test when the counts differ, which keeps rows[i] within its bounds in the loop.
    ASSERT_EQ(edit->Count(), int(rows.size()));
    for (int i = 0; i < edit->Count(); ++i) {
        const auto& [name, text, shortcut] = rows[size_t(i)];
        SCOPED_TRACE(name);
        EXPECT_EQ(edit->Item(i)->Name, name);
        EXPECT_EQ(edit->Item(i)->Text, text);
        EXPECT_EQ(edit->Item(i)->KeyboardShortcut, shortcut);
        EXPECT_TRUE(edit->Item(i)->AutoEnable);
    }
}

// Shortcuts that the model writes as Cmd are pressed with the Ctrl key here, so the test also
// covers how AttachTo turns one into the other.
TEST(MenuBar1Test, CtrlQInAProgramWindowQuitsAndEditShortcutsActOnTheFocusedField)
{
    QWidget window;
    auto* field = new QLineEdit(QStringLiteral("AAPL"), &window);
    auto* other = new QLineEdit(&window);
    other->move(0, 40);
    MenuBar1()->AttachTo(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    field->setFocus();
    // Copy takes the selected text. With nothing selected the clipboard would stay as it was and
    // the paste could not give AAPL.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
    other->setFocus();
    QTest::keyClick(other, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(other->text(), "AAPL");

    // The application's own loop: a quit ends it, and it is ready for the next test after.
    QTimer::singleShot(0, [&] { QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier); });
    QTimer guard;
    // A shortcut that does nothing would leave the loop running for good. After 2 seconds the
    // guard ends it with 99, which cannot be mistaken for the 0 of a real quit.
    guard.callOnTimeout([] { QCoreApplication::exit(99); });
    guard.start(2000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

}
