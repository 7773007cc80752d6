// The preferences window, driven with real mouse and key events: settings to controls and
// back, the check with its message, Save's steps and their order, Cancel, the login item,
// the single window and the layout. (Its placement is in test_placement.cpp.)

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

#include "CheckBox.h"
#include "ClassLoginItemsHandler.h"
#include "Dictionary.h"
#include "ModalResponder.h"
#include "PopupMenu.h"
#include "PushButton.h"
#include "Separator.h"
#include "StaticText.h"
#include "WindowPreferences.h"
#include "WindowTestApp.h"
#include "LayoutShot.h"

namespace {

using Prefs = class WindowPreferences;
using BoxOf = std::shared_ptr<CheckBox> Prefs::*;

// These are the settings that Save writes. The test that starts from a file without them goes
// through this list, so a setting added to the window belongs here too.
const char* const kNineKeys[] = {"showsymbol", "showprice", "showchange", "greyscale", "percentage",
                                 "moreinfo",   "updatefrequency", "autocheck", "startatlogin"};

class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = WindowTestApp::Install();
        // The program's bundle, so that the login item can be made.
        ASSERT_TRUE(mApps.isValid());
        // The bundle is a folder with an executable file of the same base name inside. The script
        // in it has no commands; it just has to exist and carry the execute permission set below.
        const QString bundle = QDir(mApps.path()).filePath(QStringLiteral("Zentrilo.app"));
        ASSERT_TRUE(QDir().mkpath(bundle));
        QFile program(QDir(bundle).filePath(QStringLiteral("Zentrilo")));
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        program.write("#!/bin/sh\n");
        program.close();
        program.setPermissions(program.permissions() | QFileDevice::ExeOwner);
        // Login items made during the test now refer to the temporary bundle. Items left in the
        // autostart folder are removed next, because the tests count the files there from zero.
        SetApplicationFolderForTesting(mApps.path());
        ClearLoginItems();
    }
    void TearDown() override
    {
        // The application goes first, then the login items it may have made, and last the folder
        // setting that was changed in SetUp.
        WindowTestApp::Uninstall();
        ClearLoginItems();
        SetApplicationFolderForTesting(QString());
    }

    // What the "Preferences..." command does.
    std::shared_ptr<Prefs> Choose()
    {
        // WindowPreferences is called here as a function that shares its name with the class,
        // which is why the alias Prefs above needs the word class. While a window is open the
        // function returns that same window, so a test has to close it before it can see newly
        // changed settings.
        auto window = WindowPreferences();
        window->Show();
        // Waits for activation so that the following mouse and key events meet a ready window. It
        // is an EXPECT because googletest's ASSERT macros cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window->NativeWidget()));
        return window;
    }

    static void CloseAll() { WindowTestApp::CloseAll(); }

    // Changes the setting in the dictionary. The controls are filled when the window opens, so
    // this has to be called before Choose to have an effect on them.
    void Set(const char* key, const QString& value)
    {
        app->PrefsDictionary->SetValue(QString::fromLatin1(key), value);
    }
    // Reads the dictionary in memory; WindowTestApp::PrefsFileValue reads the file. Tests of Save
    // compare both, since either could be updated without the other.
    QString Pref(const char* key) const
    {
        return VariantToText(app->PrefsDictionary->Value(QString::fromLatin1(key)));
    }

    // Clicks 8 pixels from the left, on the box itself. The widgets are wider than some of their
    // captions, and a click at the centre might fall beyond the part that reacts.
    static void Click(const std::shared_ptr<Control>& control)
    {
        QWidget* w = control->NativeWidget();
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2));
    }
    // Chooses an item of a pop-up menu with the keyboard: the first, then down.
    static void Choose(const std::shared_ptr<PopupMenu>& popup, int index)
    {
        // Home selects the first item whatever was selected before, so the number of Down presses
        // equals the index: index 3 is Home and then three times Down.
        QWidget* w = popup->NativeWidget();
        QTest::keyClick(w, Qt::Key_Home);
        for (int i = 0; i < index; ++i)
            QTest::keyClick(w, Qt::Key_Down);
    }
    // PushButton1 is Save and PushButton2 is Cancel, as their captions in the layout test show.
    static void Save(const std::shared_ptr<Prefs>& w) { QTest::mouseClick(w->PushButton1->NativeWidget(), Qt::LeftButton); }
    static void Cancel(const std::shared_ptr<Prefs>& w) { QTest::mouseClick(w->PushButton2->NativeWidget(), Qt::LeftButton); }

    // A login item is a .desktop file in this folder, so the tests can count and remove items
    // without going through ClassLoginItemsHandler.
    static QString AutostartFolder()
    {
        return SpecialFolder::Preferences()->Child(QStringLiteral("autostart"))->Path();
    }
    static int LoginItems()
    {
        // Counts each .desktop file, whichever program it belongs to, so the number means
        // something only after ClearLoginItems.
        return int(QDir(AutostartFolder()).entryList({QStringLiteral("*.desktop")}, QDir::Files).size());
    }
    static void ClearLoginItems()
    {
        // Removes the folder along with its files. AddLoginItem then has to work without an
        // existing folder, which the login item test relies on.
        QDir(AutostartFolder()).removeRecursively();
    }

    std::shared_ptr<WindowTestApp> app;
    // The temporary folder is deleted with the fixture, so the bundle exists for the whole of a
    // test, TearDown included.
    QTemporaryDir mApps;
};

// Opens the window once for each pair of key and value, six times six, and reads the boxes without
// clicking anything.
TEST_F(PreferencesTest, CheckBoxesShowOnOnlyForTrue)
{
    struct Key {
        const char* key;
        BoxOf box;
    };
    // "startatlogin" is left out because its box also depends on whether a login item exists;
    // SaveAddsOrRemovesTheLoginItemEveryTime covers it.
    const std::vector<Key> keys = {
        {"showsymbol", &Prefs::CheckBoxStockSymbol}, {"showprice", &Prefs::CheckBoxStockPrice},
        {"showchange", &Prefs::CheckBoxDaysChange},  {"greyscale", &Prefs::CheckBoxUseGreyscale},
        {"percentage", &Prefs::CheckBoxUsePercentage}, {"autocheck", &Prefs::CheckBoxUpdateAutocheck},
    };
    // The comparison is with the exact text "True": a trailing blank or a "1" leaves the box off,
    // and so does an empty value.
    const std::vector<std::pair<QString, bool>> values = {
        {"True", true}, {"False", false}, {"", false}, {"Yes", false}, {"True ", false}, {"1", false},
    };
    for (const Key& k : keys) {
        for (const auto& [value, on] : values) {
            SCOPED_TRACE(std::string(k.key) + " = \"" + value.toStdString() + "\"");
            // The opposite of what is expected everywhere else, so a crossed wire shows.
            for (const Key& other : keys)
                Set(other.key, on ? QStringLiteral("False") : QStringLiteral("True"));
            // The loop above has also given this key the opposite value, so its own value must be
            // set afterwards.
            Set(k.key, value);
            auto w = Choose();
            EXPECT_EQ(((*w).*(k.box))->Value(), on);
            for (const Key& other : keys) {
                if (other.box != k.box) {
                    EXPECT_EQ(((*w).*(other.box))->Value(), !on) << other.key;
                }
            }
            // If the window stayed open, the next Choose would return it with the controls of this
            // round.
            CloseAll();
        }
    }
}

// Checks the way from a setting to the selected item, including values that have no item of their
// own.
TEST_F(PreferencesTest, PopupMenusShowTheMatchingItem)
{
    struct Case {
        const char* key;
        QString value;
        std::shared_ptr<PopupMenu> Prefs::*popup;
        int index;
        QString text;
    };
    const auto source = &Prefs::PopupMenuMoreInfoSource;
    const auto interval = &Prefs::PopupMenuUpdateFrequency;
    // An unknown source falls back to the last item, Reuters at index 5, and an unknown interval
    // to the first, one minute at index 0. Intervals are matched as text and not as numbers, so
    // "5.0" does not find the item for "5".
    const std::vector<Case> cases = {
        {"moreinfo", "Yahoo Finance", source, 0, "Yahoo Finance"},
        {"moreinfo", "Google Finance", source, 1, "Google Finance"},
        {"moreinfo", "MSN Money", source, 2, "MSN Money"},
        {"moreinfo", "MarketWatch", source, 3, "MarketWatch"},
        {"moreinfo", "CNN Money", source, 4, "CNN Money"},
        {"moreinfo", "Reuters", source, 5, "Reuters"},
        {"moreinfo", "Bloomberg", source, 5, "Reuters"},
        {"moreinfo", "", source, 5, "Reuters"},
        {"updatefrequency", "1", interval, 0, "1 minute"},
        {"updatefrequency", "5", interval, 1, "5 minutes"},
        {"updatefrequency", "10", interval, 2, "10 minutes"},
        {"updatefrequency", "15", interval, 3, "15 minutes"},
        {"updatefrequency", "30", interval, 4, "30 minutes"},
        {"updatefrequency", "60", interval, 5, "1 hour"},
        {"updatefrequency", "2", interval, 0, "1 minute"},
        {"updatefrequency", "120", interval, 0, "1 minute"},
        {"updatefrequency", "5.0", interval, 0, "1 minute"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = \"" + c.value.toStdString() + "\"");
        // Both settings start with values whose items are not the fallback ones; the row's own
        // value then replaces one of them.
        Set("moreinfo", QStringLiteral("CNN Money"));
        Set("updatefrequency", QStringLiteral("30"));
        Set(c.key, c.value);
        auto w = Choose();
        EXPECT_EQ(((*w).*(c.popup))->ListIndex(), c.index);
        EXPECT_EQ(((*w).*(c.popup))->Text(), c.text);
        CloseAll();
    }
}

// Each row changes at most one control, saves, and looks at one key in the dictionary and in the
// file.
TEST_F(PreferencesTest, SaveWritesWhatTheControlsShow)
{
    struct Case {
        const char* name;
        // The lambdas in the table capture nothing, which is what lets them convert to this plain
        // function pointer.
        void (*act)(const std::shared_ptr<Prefs>&);
        const char* key;
        QString value;
    };
    // From the first-run settings: every box is as made, the first source and one minute.
    const std::vector<Case> cases = {
        {"Stock Symbol off", [](const std::shared_ptr<Prefs>& w) { Click(w->CheckBoxStockSymbol); }, "showsymbol", "False"},
        {"Stock Price off", [](const std::shared_ptr<Prefs>& w) { Click(w->CheckBoxStockPrice); }, "showprice", "False"},
        {"Day's Change off", [](const std::shared_ptr<Prefs>& w) { Click(w->CheckBoxDaysChange); }, "showchange", "False"},
        {"Use Greyscale on", [](const std::shared_ptr<Prefs>& w) { Click(w->CheckBoxUseGreyscale); }, "greyscale", "True"},
        {"Percent Change on", [](const std::shared_ptr<Prefs>& w) { Click(w->CheckBoxUsePercentage); }, "percentage", "True"},
        {"Check on Startup off", [](const std::shared_ptr<Prefs>& w) { Click(w->CheckBoxUpdateAutocheck); }, "autocheck", "False"},
        {"Start at Login off", [](const std::shared_ptr<Prefs>& w) { Click(w->CheckBoxStartAtLogin); }, "startatlogin", "False"},
        {"nothing touched: Start at Login", [](const std::shared_ptr<Prefs>&) {}, "startatlogin", "True"},
        {"Yahoo Finance", [](const std::shared_ptr<Prefs>& w) { Choose(w->PopupMenuMoreInfoSource, 0); }, "moreinfo", "Yahoo Finance"},
        {"Google Finance", [](const std::shared_ptr<Prefs>& w) { Choose(w->PopupMenuMoreInfoSource, 1); }, "moreinfo", "Google Finance"},
        {"MSN Money", [](const std::shared_ptr<Prefs>& w) { Choose(w->PopupMenuMoreInfoSource, 2); }, "moreinfo", "MSN Money"},
        {"MarketWatch", [](const std::shared_ptr<Prefs>& w) { Choose(w->PopupMenuMoreInfoSource, 3); }, "moreinfo", "MarketWatch"},
        {"CNN Money", [](const std::shared_ptr<Prefs>& w) { Choose(w->PopupMenuMoreInfoSource, 4); }, "moreinfo", "CNN Money"},
        {"Reuters", [](const std::shared_ptr<Prefs>& w) { Choose(w->PopupMenuMoreInfoSource, 5); }, "moreinfo", "Reuters"},
        {"1 minute", [](const std::shared_ptr<Prefs>& w) { Choose(w->PopupMenuUpdateFrequency, 0); }, "updatefrequency", "1"},
        {"5 minutes", [](const std::shared_ptr<Prefs>& w) { Choose(w->PopupMenuUpdateFrequency, 1); }, "updatefrequency", "5"},
        {"10 minutes", [](const std::shared_ptr<Prefs>& w) { Choose(w->PopupMenuUpdateFrequency, 2); }, "updatefrequency", "10"},
        {"15 minutes", [](const std::shared_ptr<Prefs>& w) { Choose(w->PopupMenuUpdateFrequency, 3); }, "updatefrequency", "15"},
        {"30 minutes", [](const std::shared_ptr<Prefs>& w) { Choose(w->PopupMenuUpdateFrequency, 4); }, "updatefrequency", "30"},
        {"1 hour", [](const std::shared_ptr<Prefs>& w) { Choose(w->PopupMenuUpdateFrequency, 5); }, "updatefrequency", "60"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Settings are reset for each row because the previous row has saved its change. A click
        // toggles a box, so the expected value holds only from a known start.
        app->StartSettings();
        auto w = Choose();
        c.act(w);
        Save(w);
        EXPECT_EQ(Pref(c.key), c.value);
        EXPECT_EQ(WindowTestApp::PrefsFileValue(QString::fromLatin1(c.key)), c.value);
        EXPECT_FALSE(w->IsOpen());
        CloseAll();
    }
}

// StartSettings takes a flat list in which keys and values alternate. Save writes what the
// controls show and not the text that was loaded: "yes" and "TRUE" become "False", "Bloomberg"
// becomes "Reuters" and the interval "2" becomes "1".
TEST_F(PreferencesTest, UnmatchedSettingsAreSavedAsTheControlsShowThem)
{
    // A hand-edited file: texts the window does not know.
    app->StartSettings({"showsymbol", "yes", "showprice", "True", "showchange", "", "greyscale", "TRUE",
                        "percentage", "on", "moreinfo", "Bloomberg", "updatefrequency", "2", "autocheck",
                        "no", "startatlogin", "True"});
    auto w = Choose();
    EXPECT_FALSE(w->CheckBoxStockSymbol->Value());
    EXPECT_EQ(w->PopupMenuMoreInfoSource->Text(), QStringLiteral("Reuters"));
    EXPECT_EQ(w->PopupMenuUpdateFrequency->Text(), QStringLiteral("1 minute"));
    Save(w);
    const std::vector<std::pair<const char*, QString>> expected = {
        {"showsymbol", "False"}, {"showprice", "True"}, {"showchange", "False"},
        {"greyscale", "False"},  {"percentage", "False"}, {"moreinfo", "Reuters"},
        {"updatefrequency", "1"}, {"autocheck", "False"}, {"startatlogin", "True"},
    };
    for (const auto& [key, value] : expected) {
        SCOPED_TRACE(key);
        EXPECT_EQ(Pref(key), value);
        EXPECT_EQ(WindowTestApp::PrefsFileValue(QString::fromLatin1(key)), value);
    }
}

// With the three display boxes off, Save has to stop at its message before it changes anything:
// settings, file, timer or login item. The second half turns one box on again and saves from the
// same window.
TEST_F(PreferencesTest, NothingToShowInTheMenubarIsRefused)
{
    // An item must exist beforehand, because Start at Login is turned off below and a Save that
    // went on would remove it.
    ClassLoginItemsHandler().AddLoginItem();
    ASSERT_EQ(LoginItems(), 1);
    app->SetTimers();
    // Keeping this pointer allows a later check that the timer was not replaced.
    const auto timer = app->MyTimer;
    app->calls.clear();
    const QByteArray before = WindowTestApp::PrefsFileBytes();
    auto w = Choose();
    Click(w->CheckBoxStockSymbol);
    Click(w->CheckBoxStockPrice);
    Click(w->CheckBoxDaysChange);
    // Percentage and greyscale are changed as well. Percentage does not count as an item to show,
    // and either change would turn up in the settings if the refusal came too late.
    Click(w->CheckBoxUsePercentage);
    Click(w->CheckBoxUseGreyscale);
    Click(w->CheckBoxStartAtLogin);
    // Opening the window has been recorded as a call, so the list is emptied again and afterwards
    // holds only what Save does.
    app->calls.clear();
    const int loginItems = LoginItems();
    // The responder has to exist before Save, because the message is modal and the click does not
    // return until it has been answered. It keeps what it has seen until the end of the test.
    ModalResponder responder;
    Save(w);
    ASSERT_EQ(responder.seen().size(), 1u);
    EXPECT_EQ(responder.seen()[0].text, QStringLiteral("You must check at least one item to be shown in the menubar."));
    EXPECT_EQ(responder.seen()[0].buttons, QStringList{QStringLiteral("OK")});
    EXPECT_TRUE(app->calls.isEmpty()) << app->calls.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(WindowTestApp::PrefsFileBytes(), before);
    EXPECT_EQ(Pref("showsymbol"), QStringLiteral("True"));
    EXPECT_EQ(Pref("percentage"), QStringLiteral("False"));
    EXPECT_EQ(app->MyTimer, timer);
    EXPECT_EQ(LoginItems(), loginItems) << "the login item was removed";
    // The window stays open as it was.
    EXPECT_TRUE(w->IsOpen());
    EXPECT_FALSE(w->CheckBoxStockSymbol->Value());
    EXPECT_TRUE(w->CheckBoxUsePercentage->Value());
    EXPECT_TRUE(w->CheckBoxUseGreyscale->Value());

    // Any one of the three is enough.
    Click(w->CheckBoxDaysChange);
    Save(w);
    // The count still stands at 1 from the refusal, so the second Save brought no further message.
    EXPECT_EQ(responder.seen().size(), 1u);
    EXPECT_FALSE(w->IsOpen());
    EXPECT_EQ(Pref("showsymbol"), QStringLiteral("False"));
    EXPECT_EQ(Pref("showprice"), QStringLiteral("False"));
    EXPECT_EQ(Pref("showchange"), QStringLiteral("True"));
}

// Runs the check once for each of the three boxes, with the other two clicked off. The boxes start
// checked, since StartSettings restores the first-run settings in each round.
TEST_F(PreferencesTest, AnyOneOfTheThreeBoxesAloneIsEnough)
{
    struct Case {
        const char* key;
        BoxOf box;
    };
    const Case cases[] = {
        {"showsymbol", &Prefs::CheckBoxStockSymbol},
        {"showprice", &Prefs::CheckBoxStockPrice},
        {"showchange", &Prefs::CheckBoxDaysChange},
    };
    for (const Case& on : cases) {
        SCOPED_TRACE(on.key);
        app->StartSettings();
        auto w = Choose();
        for (const Case& other : cases)
            if (other.box != on.box)
                Click((*w).*other.box);
        ModalResponder responder;
        Save(w);
        EXPECT_TRUE(responder.seen().empty()) << "refused";
        EXPECT_FALSE(w->IsOpen());
        // The file must hold "True" for the remaining box and "False" for the two others, so a box
        // saved under the wrong key is noticed.
        for (const Case& c : cases)
            EXPECT_EQ(WindowTestApp::PrefsFileValue(QString::fromLatin1(c.key)),
                      c.box == on.box ? QStringLiteral("True") : QStringLiteral("False")) << c.key;
        CloseAll();
    }
}

// Follows a complete Save from a file without the window's keys to the release of the closed
// window.
TEST_F(PreferencesTest, SaveWritesAllNineKeysRestartsTheTimerRefreshesAndCloses)
{
    // A file lacking the nine keys: a Save appends every one of them.
    app->StartSettings({"versionnumber", "1.0", "stocksymbols", "AAPL", "stocknames", "Apple", "selection", "AAPL"});
    // PrefsFileValue returns the text <absent> for a key that is not in the file. This first loop
    // proves that the keys are missing, as otherwise finding them after Save would show nothing.
    for (const char* key : kNineKeys)
        ASSERT_EQ(WindowTestApp::PrefsFileValue(QString::fromLatin1(key)), QStringLiteral("<absent>"));
    app->SetTimers();
    // Holding the old timer here also keeps its address in use, so a new timer cannot happen to
    // get the same one and the comparison below is reliable.
    const auto timer = app->MyTimer;
    // SetTimers above is among the recorded calls, so the list is emptied before the window is
    // opened.
    app->calls.clear();
    auto w = Choose();
    Save(w);
    for (const char* key : kNineKeys)
        EXPECT_NE(WindowTestApp::PrefsFileValue(QString::fromLatin1(key)), QStringLiteral("<absent>")) << key;
    // The first entry comes from opening the window, the rest from Save. The settings are saved
    // before the timer is set up again, and the fetch of new data comes last.
    EXPECT_EQ(app->calls, (QStringList{"BringAppToFront", "SavePrefs", "SetTimers", "GetStockData"}));
    EXPECT_TRUE(app->MyTimer);
    EXPECT_NE(app->MyTimer, timer);
    EXPECT_FALSE(w->IsOpen());
    // The weak pointer does not keep the window alive. Once the test's own reference is dropped
    // and pending events are processed, nothing else may still hold the closed window.
    std::weak_ptr<Prefs> closed = w;
    w.reset();
    QCoreApplication::processEvents();
    EXPECT_TRUE(closed.expired());
}

// Save brings the login item into line with the box each time, even if the box was not touched.
TEST_F(PreferencesTest, SaveAddsOrRemovesTheLoginItemEveryTime)
{
    struct Case {
        const char* name;
        bool itemBefore;
        QString setting;
        bool boxShown;
        bool clickBox;
        QString written;
        int itemsAfter;
    };
    // An existing login item outweighs the stored setting when the box is filled. In the third row
    // the setting is "False" but an item is there, so the box shows on, and saving writes "True"
    // and leaves one item. Adding an item that already exists must not make a second one.
    const std::vector<Case> cases = {
        {"on, no item yet: added", false, "True", true, false, "True", 1},
        {"on, item there: added again, still one", true, "True", true, false, "True", 1},
        {"off while the item is there: shown on, saved on", true, "False", true, false, "True", 1},
        {"off, no item: shown off, removed", false, "False", false, false, "False", 0},
        {"turned off: removed", true, "True", true, true, "False", 0},
        {"turned on: added", false, "False", false, true, "True", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous row may have left an item, so each row builds its starting state from an
        // empty folder.
        ClearLoginItems();
        if (c.itemBefore)
            ClassLoginItemsHandler().AddLoginItem();
        ASSERT_EQ(LoginItems(), c.itemBefore ? 1 : 0);
        Set("startatlogin", c.setting);
        auto w = Choose();
        EXPECT_EQ(w->CheckBoxStartAtLogin->Value(), c.boxShown);
        if (c.clickBox)
            Click(w->CheckBoxStartAtLogin);
        Save(w);
        EXPECT_EQ(Pref("startatlogin"), c.written);
        EXPECT_EQ(LoginItems(), c.itemsAfter);
        // Besides the count of files, the handler's own answer is compared, since a file it does
        // not recognise would still be counted.
        EXPECT_EQ(ClassLoginItemsHandler().AppAlreadyALoginItem(), c.itemsAfter == 1);
        CloseAll();
    }
    ClearLoginItems();
}

// Both ways of leaving the window must drop the changes made in it, in memory as well as in the
// file.
TEST_F(PreferencesTest, CancelAndTheCloseBoxWriteNothing)
{
    struct Case {
        const char* name;
        void (*close)(const std::shared_ptr<Prefs>&);
    };
    const std::vector<Case> cases = {
        {"Cancel", [](const std::shared_ptr<Prefs>& w) { Cancel(w); }},
        {"close box", [](const std::shared_ptr<Prefs>& w) { w->NativeWidget()->close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->StartSettings();
        app->calls.clear();
        ClassLoginItemsHandler().AddLoginItem();
        const QByteArray before = WindowTestApp::PrefsFileBytes();
        const int loginItems = LoginItems();
        // There has to be an item here, or turning off Start at Login below could not show a
        // wrongly removed one.
        ASSERT_EQ(loginItems, 1);
        auto w = Choose();
        // The three changes differ from the stored settings, so a Save would be seen: the symbol
        // would become "False", the interval "60", and the login item would go.
        Click(w->CheckBoxStockSymbol);
        Click(w->CheckBoxStartAtLogin);
        Choose(w->PopupMenuUpdateFrequency, 5);
        c.close(w);
        EXPECT_FALSE(w->IsOpen());
        EXPECT_EQ(WindowTestApp::PrefsFileBytes(), before);
        EXPECT_EQ(Pref("showsymbol"), QStringLiteral("True"));
        EXPECT_EQ(Pref("updatefrequency"), QStringLiteral("1"));
        // The single entry comes from opening the window; leaving it adds no call.
        EXPECT_EQ(app->calls, QStringList{"BringAppToFront"});
        EXPECT_EQ(LoginItems(), loginItems);
        CloseAll();
    }
}

// Covers the life of the single window: chosen while open, chosen while minimised, and chosen
// after Cancel.
TEST_F(PreferencesTest, ChoosingItAgainShowsTheSameWindowWithItsChanges)
{
    auto w = Choose();
    Click(w->CheckBoxUseGreyscale);
    Choose(w->PopupMenuMoreInfoSource, 3);
    auto again = Choose();
    // The two pointers must be equal, so the unsaved changes are still in the controls. The count
    // of fronts stays at 1 because the opening code has not run again.
    EXPECT_EQ(again, w);
    EXPECT_TRUE(again->CheckBoxUseGreyscale->Value());
    EXPECT_EQ(again->PopupMenuMoreInfoSource->Text(), QStringLiteral("MarketWatch"));
    EXPECT_EQ(app->fronts, 1) << "a second Open ran";

    // Minimised by the user, it comes back when chosen again.
    w->NativeWidget()->showMinimized();
    // Show has to restore the minimised window and not just return it.
    EXPECT_EQ(Choose(), w);
    EXPECT_FALSE(w->NativeWidget()->isMinimized());

    // After Cancel the next choice reads the settings anew.
    Cancel(again);
    // Both references are dropped and events processed so that the cancelled window can be freed
    // before the next choice. The new window then shows the stored settings, which Cancel left
    // untouched.
    w.reset();
    again.reset();
    QCoreApplication::processEvents();
    auto fresh = Choose();
    EXPECT_FALSE(fresh->CheckBoxUseGreyscale->Value());
    EXPECT_EQ(fresh->PopupMenuMoreInfoSource->Text(), QStringLiteral("Yahoo Finance"));
    EXPECT_EQ(app->fronts, 2);
}

// Compares window flags, positions, captions and fonts with fixed values, so a deliberate change
// of layout has to be repeated in the table below.
TEST_F(PreferencesTest, TheWindowLooksAsLaidOut)
{
    auto w = Choose();
    QWidget* top = w->NativeWidget();
    EXPECT_EQ(top->size(), QSize(432, 359));
    EXPECT_EQ(top->windowTitle(), QStringLiteral("Zentrilo Preferences"));
    EXPECT_EQ(top->windowType(), Qt::Dialog);
    EXPECT_TRUE(top->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(top->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(top->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    // Equal minimum and maximum sizes are what keeps the user from resizing the window.
    EXPECT_EQ(top->minimumSize(), top->maximumSize()) << "resizable";

    struct Place {
        const char* name;
        std::shared_ptr<Control> control;
        QRect rect;
        QString text;   // caption, label text or first item
        bool bold;
    };
    // The rectangles are relative to the window's content and given as x, y, width and height. The
    // order of the rows matters too, since the keyboard focus check compares each control with the
    // one before it.
    const std::vector<Place> places = {
        {"StaticText1", w->StaticText1, {26, 25, 133, 20}, "Show in Menubar:", true},
        {"CheckBoxStockSymbol", w->CheckBoxStockSymbol, {171, 25, 111, 20}, "Stock Symbol", false},
        {"CheckBoxStockPrice", w->CheckBoxStockPrice, {294, 25, 122, 20}, "Stock Price", false},
        {"CheckBoxDaysChange", w->CheckBoxDaysChange, {171, 53, 111, 20}, "Day's Change", false},
        {"CheckBoxUsePercentage", w->CheckBoxUsePercentage, {294, 53, 122, 20}, "Percent Change", false},
        {"CheckBoxUseGreyscale", w->CheckBoxUseGreyscale, {171, 89, 122, 20}, "Use Greyscale", false},
        {"PopupMenuMoreInfoSource", w->PopupMenuMoreInfoSource, {171, 147, 180, 20}, "Yahoo Finance", false},
        {"PopupMenuUpdateFrequency", w->PopupMenuUpdateFrequency, {171, 195, 159, 20}, "1 minute", false},
        {"CheckBoxUpdateAutocheck", w->CheckBoxUpdateAutocheck, {171, 241, 149, 20}, "Check on Startup", false},
        {"CheckBoxStartAtLogin", w->CheckBoxStartAtLogin, {171, 282, 149, 20}, "Start at Login", false},
        {"PushButton2", w->PushButton2, {240, 319, 80, 20}, "Cancel", false},
        {"PushButton1", w->PushButton1, {332, 319, 80, 20}, "Save", false},
        {"StaticText2", w->StaticText2, {26, 142, 124, 37}, "Source for More Information:", true},
        {"StaticText3", w->StaticText3, {26, 196, 133, 20}, "Update Frequency:", true},
        {"StaticText4", w->StaticText4, {26, 241, 133, 20}, "Software Updates:", true},
        {"StaticText5", w->StaticText5, {26, 89, 133, 36}, "Colors:", true},
        {"StaticText6", w->StaticText6, {26, 282, 133, 20}, "Login:", true},
        {"Separator1", w->Separator1, {26, 115, 386, 22}, "", false},
    };
    QWidget* previous = nullptr;
    for (const Place& p : places) {
        SCOPED_TRACE(p.name);
        QWidget* widget = p.control->NativeWidget();
        EXPECT_EQ(widget->geometry(), p.rect);
        EXPECT_TRUE(widget->isVisible());
        EXPECT_TRUE(widget->isEnabled());
        EXPECT_EQ(widget->font().bold(), p.bold);
        QString text;
        // The kind of native widget decides where the text is read from. The separator matches
        // none of the three casts, so its text stays empty as the table expects.
        if (auto* label = qobject_cast<QLabel*>(widget))
            text = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            text = button->text();
        else if (auto* combo = qobject_cast<QComboBox*>(widget))
            text = combo->itemText(0);
        EXPECT_EQ(text, p.text);
        // The controls come in creation order in the window's chain of keyboard focus.
        if (previous) {
            bool after = false;
            // The focus chain is circular and contains the window itself. Walking from the
            // previous control, the widget has to turn up before the chain comes back to the
            // window; finding it later would mean it lies in front.
            for (QWidget* next = previous->nextInFocusChain(); next != top; next = next->nextInFocusChain())
                if (next == widget)
                    after = true;
            EXPECT_TRUE(after);
        }
        previous = widget;
    }
    // The caption "Source for More Information:" has a narrow but taller field, so it needs word
    // wrap to be read in full.
    EXPECT_TRUE(qobject_cast<QLabel*>(w->StaticText2->NativeWidget())->wordWrap());
    // Neither button is the default one, so Return has no button to press; the next test tries the
    // keys themselves.
    for (const auto& button : {w->PushButton1, w->PushButton2})
        EXPECT_FALSE(qobject_cast<QPushButton*>(button->NativeWidget())->isDefault());

    const QImage shot = top->grab().toImage();
    EXPECT_TRUE(SaveLayoutShot(shot, QStringLiteral("zentrilo-preferences.png")));
    // The grabbed picture is measured in device pixels, so this equality also requires a display
    // scale of 1.
    EXPECT_EQ(shot.size(), QSize(432, 359));
}

// Qt dialogs usually react to these keys by pressing the default button or by closing, which here
// must not happen.
TEST_F(PreferencesTest, ReturnAndEscapeDoNotPressTheButtons)
{
    auto w = Choose();
    // The keys go to a check box, which is where the focus would be while a user works in the
    // window; keys it does not use are passed on to its parent.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
        QTest::keyClick(w->CheckBoxStockSymbol->NativeWidget(), key);
    // Both Save and Cancel close the window, so a window that is still open shows that neither was
    // pressed.
    EXPECT_TRUE(w->IsOpen());
    EXPECT_EQ(app->refreshes, 0);
}
}
