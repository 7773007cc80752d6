// The status item: the stand-in status area that other tests use, the real item docked in a
// system tray (trayer) on a private X server or shown through a StatusNotifierItem host, and
// the program's status menu opened on it while rebuilds replace it, or read and clicked by the
// host over dbusmenu.

#include "ClassPriceUpdateTimer.h"
#include "ClassStockDataRetriever.h"
#include "MenuUpdater.h"
#include "NSImageMBS.h"
#include "NSMenuMBS.h"
#include "NSStatusItemMBS.h"
#include "StatusNotifierWatcherStub.h"
#include "TestApp.h"
#include "XvfbSession.h"

#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

// Stands outside the unnamed namespace below, so it has external linkage and code in another
// source file can refer to it by name. Moved inside, it would no longer be found there.
bool gTestWantsXvfb = true;

namespace {

// A status picture: a pill 16 pixels high with transparent corners.
std::shared_ptr<NSImageMBS> Pill(int width, QColor colour = QColor(0x23, 0xAD, 0x2C))
{
    QImage image(width, 16, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels. Without this fill the corners outside the pill
    // would show whatever was in memory.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(0x7D, 0x7D, 0x7D));
    painter.setBrush(colour);
    // The pen is one pixel wide and centred on the outline, so the rectangle is set in by half a
    // pixel. For a width of 122 the outline runs from 0.5 to 121.5 and its stroke covers the pixel
    // columns 0 to 121 exactly.
    painter.drawRoundedRect(QRectF(0.5, 0.5, width - 1, 15), 5, 5);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(11);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, width, 16), Qt::AlignCenter, QStringLiteral("AAPL 172.50 +1.25"));
    return std::make_shared<NSImageMBS>(image);
}

std::shared_ptr<NSImageMBS> NoPicture() { return std::make_shared<NSImageMBS>(QImage()); }

// Makes a new model on each call, so the tests can tell an installed menu from its replacement by
// comparing pointers.
std::shared_ptr<NSMenuMBS> Model()
{
    auto menu = std::make_shared<NSMenuMBS>(QString());
    menu->CreateMenu(QString());
    return menu;
}

// The rendered menu with one entry of the test's own, so that it has something to show.
QAction* AddEntry(QMenu* menu, const QString& text)
{
    // The entry goes into the rendered QMenu and not into the model, so it is gone once SetMenu
    // renders another one.
    return menu->addAction(text);
}

// The item's widget, when it is shown on the screen.
QWidget* ShownItemWidget()
{
    // The item is found by its object name among the program's top-level widgets, since
    // NSStatusItemMBS does not hand out its widget to the tests.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("ZentriloStatusItem") && w->isVisible())
            return w;
    }
    return nullptr;
}

// The item's widget, shown or not.
QWidget* AnyItemWidget()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("ZentriloStatusItem"))
            return w;
    }
    return nullptr;
}

// Lets pending deletions happen. Called outside a running event loop, processEvents leaves objects
// given to deleteLater alone, so their deletion is asked for by event type. The second request
// catches objects that were given up while the events in between were handled.
void Settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// ---------------------------------------------------------------------------------------------
// The stand-in status area.

class StandInStatusArea : public ::testing::Test {
protected:
    void SetUp() override
    {
        NSStatusItemMBS::SetStatusAreaForTesting(true, 100);
        ASSERT_TRUE(item.CreateMenu());
    }
    void TearDown() override
    {
        NSStatusItemMBS::SetStatusAreaForTesting(false, 0);
        Settle();
    }
    NSStatusItemMBS item;
};

// One item goes through the cases in order, and the order counts: the last case shows that the
// width recovers, from 0 to 75, after an empty picture and a missing one. The left edge stays at
// the 100 given in SetUp whatever the width.
TEST_F(StandInStatusArea, ReportsTheGivenLeftEdgeAndThePicturesWidth)
{
    struct Case {
        const char* what;
        std::shared_ptr<NSImageMBS> image;
        float width;
    };
    const std::vector<Case> cases = {
        {"a quote picture", Pill(122), 122},
        {"a wider one", Pill(200), 200},
        {"an empty picture", NoPicture(), 0},
        {"no image at all", nullptr, 0},
        {"a picture again after the empty one", Pill(75), 75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        item.SetImage(c.image);
        EXPECT_EQ(item.image(), c.image);
        EXPECT_FLOAT_EQ(item.Left(), 100);
        EXPECT_FLOAT_EQ(item.Width(), c.width);
    }
    EXPECT_EQ(ShownItemWidget(), nullptr) << "the stand-in item must not show";
}

TEST_F(StandInStatusArea, SetMenuRendersTheModelAndReleasesTheMenuItReplaces)
{
    EXPECT_EQ(item.RenderedMenu(), nullptr);
    const auto first = Model();
    item.SetMenu(first);
    EXPECT_EQ(item.Menu(), first);
    // A QPointer turns null when its menu is deleted, which is how these tests see a release
    // without touching freed memory.
    QPointer<QMenu> firstRendered = item.RenderedMenu();
    ASSERT_NE(firstRendered, nullptr);

    const auto second = Model();
    item.SetMenu(second);
    EXPECT_EQ(item.Menu(), second);
    ASSERT_NE(item.RenderedMenu(), nullptr);
    EXPECT_NE(item.RenderedMenu(), firstRendered.data());
    Settle();
    EXPECT_TRUE(firstRendered.isNull()) << "a replaced menu that is closed is released";
}

TEST_F(StandInStatusArea, AMenuReplacedWhileOpenStaysUntilItCloses)
{
    item.SetImage(Pill(122));
    item.SetMenu(Model());
    QPointer<QMenu> open = item.RenderedMenu();
    AddEntry(open, QStringLiteral("Quit"));
    QTest::mouseClick(AnyItemWidget(), Qt::LeftButton);
    ASSERT_TRUE(open->isVisible()) << "a click on the item opens its menu";
    EXPECT_EQ(open->pos(), QPoint(100, 22)) << "below the item";

    // From here on the item's installed menu is the new one, and the old one has to be kept for
    // the sole reason that it is open. Settle would carry out a deletion that was merely
    // postponed.
    item.SetMenu(Model());
    Settle();
    ASSERT_FALSE(open.isNull()) << "the open menu must not be deleted";
    EXPECT_TRUE(open->isVisible());

    open->hide();
    Settle();
    EXPECT_TRUE(open.isNull()) << "released once closed";

    // The first menu was opened with the left button, so this round covers the right one too.
    QTest::mouseClick(AnyItemWidget(), Qt::RightButton);
    ASSERT_NE(item.RenderedMenu(), nullptr);
    EXPECT_TRUE(item.RenderedMenu()->isVisible()) << "the new menu opens";
    item.RenderedMenu()->hide();
}

// The menu is replaced from inside its own action. Deleting it at that moment would pull the QMenu
// from under the code that is still delivering the click.
TEST_F(StandInStatusArea, AMenuReplacedFromItsOwnChoiceLivesUntilTheChoiceIsOver)
{
    item.SetImage(Pill(122));
    item.SetMenu(Model());
    QPointer<QMenu> chosenFrom = item.RenderedMenu();
    QAction* entry = AddEntry(chosenFrom, QStringLiteral("Update Quote"));
    bool aliveDuringChoice = false;
    bool ran = false;
    QObject::connect(entry, &QAction::triggered, [&] {
        ran = true;
        // What a choice may do: install a new menu, then wait in an event loop of its own (a
        // dialog), in which the menu it was chosen from must stay.
        item.SetMenu(Model());
        QEventLoop loop;
        QTimer::singleShot(30, &loop, &QEventLoop::quit);
        loop.exec();
        // Asks outright for the deletions posted so far. A menu that had simply been given to
        // deleteLater inside SetMenu would be destroyed by this call, and the next line would see
        // it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        aliveDuringChoice = !chosenFrom.isNull();
    });

    QTest::mouseClick(AnyItemWidget(), Qt::LeftButton);
    ASSERT_TRUE(chosenFrom->isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(chosenFrom.data()));
    // Through the window, as the display server's events come.
    QTest::mouseClick(chosenFrom->windowHandle(), Qt::LeftButton, {}, chosenFrom->actionGeometry(entry).center());
    ASSERT_TRUE(ran) << "the entry was chosen";
    EXPECT_TRUE(aliveDuringChoice);
    Settle();
    // A short run of the event loop between two rounds of Settle, so that a release which is
    // itself queued or timed after the choice is carried out as well.
    QTest::qWait(10);
    Settle();
    EXPECT_TRUE(chosenFrom.isNull()) << "released after the choice";
    EXPECT_NE(item.RenderedMenu(), nullptr);
}

TEST(StatusItem, WithoutATrayOrAStatusNotifierHostThereIsNoItem)
{
    // Without an X session there is no tray to stop, and the test holds all the same.
    if (XvfbSession* x = XvfbSession::Current())
        x->StopTray();
    NSStatusItemMBS item;
    // A failed CreateMenu leaves a usable object. The calls below go through and the menu is still
    // rendered, although it has no place on the screen.
    EXPECT_FALSE(item.CreateMenu());
    // What the program still does with it must not fail.
    item.SetImage(Pill(122));
    item.SetMenu(Model());
    EXPECT_NE(item.RenderedMenu(), nullptr);
}

TEST(StatusItem, WithOnlyAStatusNotifierHostTheItemGoesThroughTheHost)
{
    XvfbSession* x = XvfbSession::Current();
    if (!x)
        FAIL() << "no X server: " << XvfbSession::SkipReason().toStdString();
    x->StopTray();
    // Has to be on the bus before CreateMenu, which decides there and then whether the item has
    // anywhere to go.
    StatusNotifierWatcherStub host;
    if (!host.Running())
        FAIL() << "no private session bus (dbus-daemon missing?)";

    NSStatusItemMBS item;
    ASSERT_TRUE(item.CreateMenu());
    item.SetImage(Pill(122));
    item.SetMenu(Model());
    EXPECT_NE(item.RenderedMenu(), nullptr);
    // Registration travels over the bus and needs the event loop, so it is waited for and not
    // expected at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !host.RegisteredItems().isEmpty(); }, 5000))
        << "the item registers with the host";
    EXPECT_EQ(ShownItemWidget(), nullptr) << "no widget of its own";

    // The host does not say where the item is: it is taken to be at the right end of the top edge.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_FLOAT_EQ(item.Width(), 122);
    // QRect::right is the last column inside the rectangle, hence the added 1. On a screen 1280
    // pixels wide it is 1279, and an item of 122 is taken to start at 1158.
    EXPECT_FLOAT_EQ(item.Left(), float(screen.right() + 1 - 122));
}

// ---------------------------------------------------------------------------------------------
// The real item in trayer, on the private X server.

class TrayerDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        x = XvfbSession::Current();
        // A failure in SetUp skips the test body but not TearDown, which is why TearDown checks
        // the pointer again.
        if (!x)
            FAIL() << "no X server for the tray tests: " << XvfbSession::SkipReason().toStdString();
        const QString failed = StartTrayer();
        if (!failed.isEmpty())
            FAIL() << "no tray for the tray tests: " << failed.toStdString();
    }
    void TearDown() override
    {
        if (x)
            x->StopTray();
        Settle();
    }

    // Starts trayer as a strip at the right end of the top edge, as wide as its contents ask. The
    // tests depend on that place: menus open downwards, the left edge is above 0, and the right
    // end stays put when the width changes. Returns an empty string on success, otherwise the
    // reason.
    QString StartTrayer()
    {
        return x->StartTray({QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                             QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request"),
                             QStringLiteral("--height"), QStringLiteral("24"), QStringLiteral("--transparent"),
                             QStringLiteral("false")});
    }

    // The item's window, once it sits inside the running trayer.
    uint32_t DockedWindow() const
    {
        QWidget* w = ShownItemWidget();
        if (!w)
            return 0;
        const uint32_t window = uint32_t(w->winId());
        // Being visible is not enough. A result of 0 means no enclosing window was found, a window
        // that is its own top level is not embedded yet, and a top level of another process is not
        // the tray.
        const uint32_t top = x->TopLevel(window);
        if (top == 0 || top == window || x->Pid(top) != uint32_t(x->TrayPid()))
            return 0;
        return window;
    }

    // Waits until the item is docked, the tray gave it the width and has stopped moving it; its
    // place on the screen.
    QRect WaitForDockedWidth(int width)
    {
        QRect place;
        QRect seen;
        // Counts readings equal to the one before. A new place sets it to 0, so reaching 5 takes
        // six equal readings in a row, which rules out a width measured while the tray is still
        // moving things.
        int sameFor = 0;
        (void)QTest::qWaitFor(
            [&] {
                const uint32_t window = DockedWindow();
                const QRect now = window ? x->GeometryOnRoot(window) : QRect();
                sameFor = now == seen ? sameFor + 1 : 0;
                seen = now;
                place = now;
                return now.width() == width && sameFor >= 5;
            },
            5000);
        // After a timeout this is the last reading, or an empty rectangle if the item never
        // docked. Callers must check the width before they rely on the place.
        return place;
    }

    // Borrowed from XvfbSession, and null when there is no X server.
    XvfbSession* x = nullptr;
};

TEST_F(TrayerDesktop, TheItemDocksAtThePicturesOwnWidthAndReportsWhereItSits)
{
    NSStatusItemMBS item;
    ASSERT_TRUE(item.CreateMenu());
    item.SetImage(Pill(122));

    const QRect place = WaitForDockedWidth(122);
    ASSERT_EQ(place.width(), 122) << "the tray gave the item the whole picture's width";
    EXPECT_GE(place.height(), 16);
    EXPECT_GT(place.left(), 0) << "a right-aligned tray puts the item away from the left edge";
    EXPECT_FLOAT_EQ(item.Left(), float(place.left()));
    EXPECT_FLOAT_EQ(item.Width(), 122);

    const std::vector<uint32_t> hints = x->SizeHints(DockedWindow());
    // The entries follow the field order of the X size hints property. The highest index read
    // below is 16, so at least 17 entries are needed.
    ASSERT_GE(hints.size(), 17u);
    EXPECT_EQ(hints[5], 122u) << "minimum width";
    EXPECT_EQ(hints[6], 16u) << "minimum height";
    EXPECT_EQ(hints[15], 122u) << "base width";
    EXPECT_EQ(hints[16], 16u) << "base height";

    // Optional and without effect on the result: when the variable names a file, a picture of the
    // screen is saved there, after a pause that lets the tray finish painting.
    const QByteArray shot = qgetenv("ZENTRILO_TRAY_SCREENSHOT");
    if (!shot.isEmpty()) {
        QTest::qWait(200);
        QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(shot));
    }
}

TEST_F(TrayerDesktop, APictureOfAnotherWidthIsLaidOutAgain)
{
    NSStatusItemMBS item;
    ASSERT_TRUE(item.CreateMenu());
    item.SetImage(Pill(122));
    QRect before = WaitForDockedWidth(122);
    ASSERT_EQ(before.width(), 122);

    struct Case {
        const char* what;
        std::shared_ptr<NSImageMBS> image;
        int width;
    };
    const std::vector<Case> cases = {
        {"wider", Pill(200), 200},
        {"narrower", Pill(80, QColor(0xD3, 0x41, 0x26)), 80},
        {"empty: a minimal item", NoPicture(), 1},
        {"a picture again", Pill(122), 122},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        item.SetImage(c.image);
        const QRect after = WaitForDockedWidth(c.width);
        ASSERT_EQ(after.width(), c.width);
        EXPECT_FLOAT_EQ(item.Width(), float(c.width));
        EXPECT_FLOAT_EQ(item.Left(), float(after.left()));
        EXPECT_EQ(after.right(), before.right()) << "the right-aligned tray keeps the item at its right end";
        // The next round compares its right end with this one. Growing from 122 to 200 must
        // therefore move the left edge 78 pixels to the left.
        before = after;
    }
}

TEST_F(TrayerDesktop, TheItemDocksAgainWhenTheTrayRestarts)
{
    NSStatusItemMBS item;
    ASSERT_TRUE(item.CreateMenu());
    item.SetImage(Pill(122));
    ASSERT_EQ(WaitForDockedWidth(122).width(), 122);

    // From here the item gets no further call to CreateMenu or SetImage. It has to notice by
    // itself that the tray went away and that a new one has come, and bring its picture along.
    x->StopTray();
    EXPECT_TRUE(QTest::qWaitFor([] { return ShownItemWidget() == nullptr; }, 5000))
        << "without a tray the item is not shown anywhere";

    ASSERT_EQ(StartTrayer(), QString());
    const QRect place = WaitForDockedWidth(122);
    ASSERT_EQ(place.width(), 122) << "docked in the new tray at the picture's width";
    EXPECT_GT(place.left(), 0);
    EXPECT_FLOAT_EQ(item.Left(), float(place.left()));
    EXPECT_FLOAT_EQ(item.Width(), 122);
}

TEST_F(TrayerDesktop, AClickOnTheItemOpensItsMenuBelowIt)
{
    NSStatusItemMBS item;
    ASSERT_TRUE(item.CreateMenu());
    item.SetHighlightMode(true);
    item.SetImage(Pill(122));
    const QRect place = WaitForDockedWidth(122);
    ASSERT_EQ(place.width(), 122);

    // These are X button numbers: 1 is the left button, 3 the right one.
    for (int button : {1, 3}) {
        SCOPED_TRACE(button == 1 ? "left button" : "right button");
        // A new menu for each button, so the second round cannot pass on a menu left over from the
        // first.
        item.SetMenu(Model());
        QMenu* menu = item.RenderedMenu();
        AddEntry(menu, QStringLiteral("Quit"));
        ASSERT_TRUE(x->Click(place.center(), button));
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 3000)) << "the menu opens";
        EXPECT_EQ(menu->geometry().left(), place.left());
        // QRect::bottom is the last row inside the item. For an item from row 0 to row 23 the menu
        // starts at 24, touching it without covering it.
        EXPECT_EQ(menu->geometry().top(), place.bottom() + 1);
        menu->hide();
        QTest::qWait(20);
    }
}

// ---------------------------------------------------------------------------------------------
// The program's status menu, opened on the real item, while rebuilds replace it.

// Records the symbols handed to the quote fetcher.
class RecordingFetcher : public ClassStockDataRetriever {
public:
    // Notes the symbol and leaves out the base version, so a chosen row asks for no quote over the
    // network. Each refresh adds one entry, which lets the tests see a row that acted twice.
    void GetStockData(const QString& symbol) override { requested.append(symbol); }
    QStringList requested;
};

// The program with its settings file and a connection that is always there; the menus of the
// no-connection state serve as the rebuilds of a refresh timer.
class MenuApp : public TestApp {
public:
    void ConnectionAvailable(std::function<void(bool)> answer) override { answer(true); }
    void BringAppToFront() override {}
};

// Docked is the widget embedded in the tray. Notifier is the item offered over the session bus to
// a StatusNotifierItem host.
enum class Path { Docked, Notifier };

// The program's status item on one of the two paths, its menu in the no-connection state.
class DesktopMenu {
protected:
    // How long the entries of a replaced menu stay for the host: long enough for a test's steps
    // after its rebuilds, short enough to wait for.
    void Start(Path path, int replacedMenuLifetime)
    {
        mPath = path;
        x = XvfbSession::Current();
        ASSERT_TRUE(x) << "no X server: " << XvfbSession::SkipReason().toStdString();
        if (path == Path::Docked) {
            ASSERT_EQ(x->StartTray({QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                                    QStringLiteral("right"), QStringLiteral("--widthtype"),
                                    QStringLiteral("request"), QStringLiteral("--height"), QStringLiteral("24")}),
                      QString());
        } else {
            // With a tray running the item could dock there, so the tray must be gone before the
            // host is the one place left.
            x->StopTray();
            host = std::make_unique<StatusNotifierWatcherStub>();
            ASSERT_TRUE(host->Running()) << "no private session bus";
        }
        // A static setting shared by all items, so it is set before the status item is made and
        // Stop puts the default back.
        NSStatusItemMBS::SetReplacedMenuLifetime(replacedMenuLifetime);
        RemovePrefsFile();
        app = TestApp::Install<MenuApp>();
        // The same order as in the real start-up: the file must exist with its defaults before it
        // is loaded.
        app->EstablishPrefsFile();
        app->LoadPrefs();
        fetcher = std::make_shared<RecordingFetcher>();
        app->DataFetcher = fetcher;
        // Event_Open is not run here, so the objects that the menu's rows rely on are made by
        // hand, ahead of the status item and its first menu.
        app->MyTimer = std::make_shared<ClassPriceUpdateTimer>();
        app->SetUpStatusItem();
        ASSERT_TRUE(app->StockMenu && app->MyMenuUpdater);
        app->MyMenuUpdater->IndicateNoConnection();
        if (path == Path::Docked) {
            ASSERT_TRUE(QTest::qWaitFor([] { return ShownItemWidget() != nullptr; }, 5000)) << "docked";
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !host->RegisteredItems().isEmpty(); }, 5000)) << "registered";
            EXPECT_EQ(ShownItemWidget(), nullptr);
        }
    }

    // The program goes first, while the tray or host its item sits in still exists, and the files
    // and settings come last. The members may be null, since Start can fail halfway and this runs
    // all the same.
    void Stop()
    {
        app.reset();
        Application::SetCurrent(nullptr);
        host.reset();
        if (x)
            x->StopTray();
        Settle();
        RemovePrefsFile();
        NSStatusItemMBS::SetReplacedMenuLifetime(NSStatusItemMBS::kDefaultReplacedMenuLifetime);
    }

    // Runs `steps` in the application's own loop, which only Quit or the guard ends; the loop's
    // exit code.
    static int RunInAppLoop(std::function<void()> steps, int guardMs = 10000)
    {
        // Queued, because a call to exit made before exec is running would have no effect.
        QTimer::singleShot(0, std::move(steps));
        QTimer guard;
        // The exit codes tell the endings apart: 0 comes from Quit, 1 from a test that leaves the
        // loop itself, and 42 from this guard when nothing ended the loop in time.
        guard.callOnTimeout([] { QCoreApplication::exit(42); });
        guard.start(guardMs);
        return QCoreApplication::exec();
    }

    Path mPath = Path::Docked;
    XvfbSession* x = nullptr;
    std::unique_ptr<StatusNotifierWatcherStub> host;
    std::shared_ptr<MenuApp> app;
    std::shared_ptr<RecordingFetcher> fetcher;
};

// The menu opened on the screen from the item itself.
class OpenMenuOnTheDesktop : public DesktopMenu, public ::testing::TestWithParam<Path> {
protected:
    static constexpr int kReplacedMenuLifetime = 500;

    void SetUp() override { Start(GetParam(), kReplacedMenuLifetime); }
    void TearDown() override { Stop(); }

    // Opens the installed menu as the user does: a click on the docked item, or the host's
    // activation of the item (what it sends on a click).
    void OpenFromTheItem()
    {
        if (mPath == Path::Docked) {
            const QRect place = x->GeometryOnRoot(uint32_t(ShownItemWidget()->winId()));
            ASSERT_TRUE(x->Click(place.center(), 1));
        } else {
            QDBusMessage activate = QDBusMessage::createMethodCall(
                host->RegisteredItems().constFirst(), QStringLiteral("/StatusNotifierItem"),
                QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("Activate"));
            activate << 600 << 10;
            // Sent without waiting for an answer. The item lives in this same thread, so a
            // blocking call would wait for a reply that nobody is free to give.
            ASSERT_TRUE(QDBusConnection::sessionBus().send(activate));
        }
    }

    // The entry with that text among those the menu shows.
    static QAction* ShownEntry(QMenu* menu, const QString& text)
    {
        // On the notifier path one QMenu holds the current entries together with hidden ones from
        // replaced menus, and these carry the same texts. Without the visibility check an outdated
        // entry could be picked.
        const QList<QAction*> actions = menu->actions();
        const auto entry = std::find_if(actions.begin(), actions.end(),
                                        [&](QAction* a) { return a->isVisible() && a->text() == text; });
        return entry == actions.end() ? nullptr : *entry;
    }

    // A real click on the entry of a menu on the screen.
    void Choose(QMenu* menu, const QString& text)
    {
        QAction* entry = ShownEntry(menu, text);
        ASSERT_TRUE(entry) << text.toStdString();
        ASSERT_TRUE(x->Click(menu->mapToGlobal(menu->actionGeometry(entry).center()), 1));
    }
};

// Each row is chosen after 2 and after 50 rebuilds, on both paths. The menu on the screen was
// opened before the rebuilds, so the click lands on a row whose model has since been replaced, and
// that row must still act once and then be released.
TEST_P(OpenMenuOnTheDesktop, EveryRowActsThroughRebuildsAndIsLetGoOnceTheMenuHasClosed)
{
    struct Case {
        const char* entry;
        bool inSymbols;          // the entry is in the "Symbols" submenu
        bool quits;
        const char* requested;   // nullptr: no refresh
        const char* selection;
    };
    const Case cases[] = {
        {"Update Quote", false, false, "AAPL", "AAPL"},
        {"GOOG - Google", true, false, "GOOG", "GOOG"},
        {"Quit", false, true, nullptr, "AAPL"},
    };
    for (int rebuilds : {2, 50}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.entry << " after " << rebuilds << " rebuilds");
            // The round that picks GOOG changes the saved selection, so every round starts again
            // from AAPL, in memory and in the file.
            app->SetPref("selection", QStringLiteral("AAPL"));
            app->SavePrefs();
            const QByteArray before = ReadPrefsFile();
            fetcher->requested.clear();
            app->MyMenuUpdater->IndicateNoConnection();
            // Weak pointers watch the rows without keeping them alive. They are taken before the
            // rebuilds, which fill app->items with new rows.
            const std::vector<std::weak_ptr<NSMenuItemMBS>> rows(app->items.begin(), app->items.end());
            QPointer<QMenu> open = app->StockMenu->RenderedMenu();

            // A failed ASSERT inside the lambda leaves just the lambda. This flag then stays
            // false, the guard ends the loop, and the ASSERT on the flag afterwards stops the
            // test.
            bool chosen = false;
            const int code = RunInAppLoop([&] {
                OpenFromTheItem();
                ASSERT_TRUE(QTest::qWaitFor([&] { return open && open->isVisible(); }, 5000)) << "the menu opens";
                ASSERT_TRUE(QTest::qWaitForWindowExposed(open.data()));
                for (int i = 0; i < rebuilds; ++i) {
                    app->MyMenuUpdater->IndicateNoConnection();
                    // Lets events, timers and deletions run between two rebuilds, so a menu that
                    // was not properly held would be lost here and not survive by luck.
                    QTest::qWait(1);
                }
                ASSERT_TRUE(open && open->isVisible()) << "the open menu stays on the screen";
                QMenu* menu = open;
                if (c.inSymbols) {
                    QAction* entry = ShownEntry(open, QStringLiteral("Symbols"));
                    ASSERT_TRUE(entry && entry->menu());
                    // Kept apart from open: the click must land in the submenu's own window, while
                    // the wait for closing further down watches the main menu.
                    QMenu* symbols = entry->menu();
                    Choose(open, QStringLiteral("Symbols"));
                    ASSERT_TRUE(QTest::qWaitFor([&] { return symbols->isVisible(); }, 3000)) << "the submenu opens";
                    ASSERT_TRUE(QTest::qWaitForWindowExposed(symbols));
                    menu = symbols;
                }
                Choose(menu, QString::fromLatin1(c.entry));
                // A menu that is already deleted counts as closed, since on the docked path it is
                // released soon after it closes.
                chosen = QTest::qWaitFor([&] { return !open || !open->isVisible(); }, 5000);
                // Quit has to end the loop by itself, which gives 0. The other rows leave the
                // program running, so the test ends the loop with 1.
                if (!c.quits)
                    QCoreApplication::exit(1);
            });
            ASSERT_TRUE(chosen) << "the menu closed on the choice";
            EXPECT_EQ(code, c.quits ? 0 : 1);
            EXPECT_EQ(fetcher->requested,
                      c.requested ? QStringList{QString::fromLatin1(c.requested)} : QStringList());
            EXPECT_EQ(app->Pref("selection"), QString::fromLatin1(c.selection));
            // The name and its value stand on two consecutive lines of the file. The other rows
            // must leave the file unchanged byte for byte.
            if (c.inSymbols)
                EXPECT_TRUE(ReadPrefsFile().contains(QByteArray("\nselection\n") + c.selection + "\n"));
            else
                EXPECT_EQ(ReadPrefsFile(), before);

            Settle();
            if (mPath == Path::Docked) {
                // Closed and no longer installed: its rows are let go, and so is its QMenu.
                EXPECT_TRUE(QTest::qWaitFor([&] { return open.isNull(); }, 2000));
                EXPECT_TRUE(std::all_of(rows.begin(), rows.end(), [](const auto& r) { return r.expired(); }));
            } else {
                // The host's one menu stays; the replaced menus' entries and rows go once they
                // have been replaced for the set time.
                ASSERT_EQ(app->StockMenu->RenderedMenu(), open.data());
                EXPECT_TRUE(QTest::qWaitFor(
                    [&] { return std::all_of(rows.begin(), rows.end(), [](const auto& r) { return r.expired(); }); },
                    kReplacedMenuLifetime + 2000));
                // The installed menu's entries are all visible, so a hidden entry can only be a
                // leftover from a replaced menu.
                EXPECT_TRUE(QTest::qWaitFor(
                    [&] {
                        const QList<QAction*> entries = open->actions();
                        return std::all_of(entries.begin(), entries.end(), [](QAction* a) { return a->isVisible(); });
                    },
                    kReplacedMenuLifetime + 2000))
                    << "in the end only the installed menu's entries are left";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothPaths, OpenMenuOnTheDesktop, ::testing::Values(Path::Docked, Path::Notifier),
                         [](const ::testing::TestParamInfo<Path>& info) {
                             return std::string(info.param == Path::Docked ? "DockedXEmbedItem"
                                                                            : "StatusNotifierItem");
                         });

// ---------------------------------------------------------------------------------------------
// The menu as a StatusNotifierItem host shows it: read over dbusmenu and drawn by the host, which
// sends the clicks by the ids it read.

// A panel's side of the item's menu, on a bus connection of its own.
class MenuHost : public QObject {
    Q_OBJECT
public:
    struct Row {
        int id = 0;
        QString label;
        // The dbusmenu protocol leaves out properties that have their default value, and the
        // default is visible. ReadRow assumes the same for a missing property.
        bool visible = true;
        std::vector<Row> children;
    };

    explicit MenuHost(const QString& item) : mItem(item)
    {
        // The answer to Get is a variant that wraps the value, here an object path, so it is
        // unwrapped step by step. The path must be known before the second connect below, because
        // LayoutUpdated is sent from it.
        mPath = qvariant_cast<QDBusVariant>(
                    Call(QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.freedesktop.DBus.Properties"),
                         QStringLiteral("Get"),
                         {QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("Menu")})
                        .value(0))
                    .variant()
                    .value<QDBusObjectPath>()
                    .path();
        mBus.connect(mItem, QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.kde.StatusNotifierItem"),
                     QStringLiteral("NewMenu"), this, SLOT(CountNewMenu()));
        mBus.connect(mItem, mPath, kMenuInterface, QStringLiteral("LayoutUpdated"), this,
                     SLOT(CountLayoutUpdated(uint, int)));
    }
    // Closes the connection registered under the fixed name, so that the next test's host opens a
    // fresh one. Two hosts alive at once would share a single connection.
    ~MenuHost() override { QDBusConnection::disconnectFromBus(kConnection); }

    QString MenuPath() const { return mPath; }

    // The rows under parentId, all levels that the item has made.
    Row Layout(int parentId)
    {
        // A depth of -1 asks for all levels, and the empty list asks for all properties. The reply
        // holds a revision number first and the layout second, hence at(1) below.
        const QVariantList reply =
            Call(mPath, kMenuInterface, QStringLiteral("GetLayout"), {parentId, -1, QStringList()});
        if (reply.size() < 2)
            return Row();
        return ReadRow(qvariant_cast<QDBusArgument>(reply.at(1)));
    }
    // What a host calls before it shows a submenu.
    void AboutToShow(int id) { Call(mPath, kMenuInterface, QStringLiteral("AboutToShow"), {id}); }
    // The click carries nothing but the id from an earlier Layout, so the item alone decides what
    // an id from a replaced menu still means.
    void Click(int id)
    {
        Call(mPath, kMenuInterface, QStringLiteral("Event"),
             {id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), uint(0)});
    }

    int newMenus = 0;
    int layoutUpdates = 0;

private slots:
    void CountNewMenu() { ++newMenus; }
    // Connected by name through SLOT, so a change of the parameter types here must be repeated in
    // the connect call and must match the signal, or the count stays at 0.
    void CountLayoutUpdated(uint, int) { ++layoutUpdates; }

private:
    static inline const QString kConnection = QStringLiteral("zentrilo-test-host");
    static inline const QString kMenuInterface = QStringLiteral("com.canonical.dbusmenu");

    // The item answers from the test's own thread: the call is waited for with the events
    // running.
    QVariantList Call(const QString& path, const QString& interface, const QString& method, const QVariantList& args)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(mItem, path, interface, method);
        call.setArguments(args);
        // The call gives up after 5 seconds and the wait after 6. An item that does not answer
        // thus shows up as an error with a message, not just as a wait that ran out.
        QDBusPendingCall pending = mBus.asyncCall(call, 5000);
        EXPECT_TRUE(QTest::qWaitFor([&] { return pending.isFinished(); }, 6000)) << method.toStdString();
        EXPECT_FALSE(pending.isError()) << method.toStdString() << ": " << pending.error().message().toStdString();
        return pending.reply().arguments();
    }

    static Row ReadRow(const QDBusArgument& in)
    {
        Row row;
        QVariantMap properties;
        in.beginStructure();
        in >> row.id >> properties;
        // A node is a structure of id, properties and an array of children, and each child is a
        // variant around another such structure, which is why this function calls itself. The
        // reads must follow that order, and every begin needs its matching end.
        in.beginArray();
        while (!in.atEnd()) {
            QDBusVariant child;
            in >> child;
            row.children.push_back(ReadRow(qvariant_cast<QDBusArgument>(child.variant())));
        }
        in.endArray();
        in.endStructure();
        row.label = properties.value(QStringLiteral("label")).toString();
        row.visible = properties.value(QStringLiteral("visible"), true).toBool();
        return row;
    }

    QDBusConnection mBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, kConnection);
    QString mItem;
    QString mPath;
};

// The ids a host has after it read every level of a layout.
void CollectIds(const MenuHost::Row& row, std::vector<int>& ids)
{
    // Walks the tree downwards and adds each child before its own children. The id of the row
    // passed in first is not added.
    for (const MenuHost::Row& child : row.children) {
        ids.push_back(child.id);
        CollectIds(child, ids);
    }
}

// Looks at direct children and passes over hidden ones, since a replaced menu's rows can still be
// in the layout under the same labels. The result points into parent and is valid no longer than
// parent is.
const MenuHost::Row* ShownRow(const MenuHost::Row& parent, const QString& label)
{
    for (const MenuHost::Row& child : parent.children)
        if (child.visible && child.label == label)
            return &child;
    return nullptr;
}

class MenuOfAStatusNotifierHost : public DesktopMenu, public ::testing::Test {
protected:
    // Must outlast the clicks on the old ids: each one may run the loop for 400 ms, and the waits
    // for signals come on top. Much shorter, and the replaced rows would be gone before they were
    // tried.
    static constexpr int kReplacedMenuLifetime = 4000;

    void SetUp() override
    {
        Start(Path::Notifier, kReplacedMenuLifetime);
        // An ASSERT inside Start returns from Start alone. Without this check the next line would
        // use a host that may not exist or has no item registered.
        if (HasFatalFailure())
            return;
        panel = std::make_unique<MenuHost>(host->RegisteredItems().constFirst());
        ASSERT_FALSE(panel->MenuPath().isEmpty()) << "the item names its menu";
    }
    void TearDown() override
    {
        // Closes the panel's bus connection before the program and the host are taken down.
        panel.reset();
        Stop();
    }

    struct Row {
        const char* label;
        bool inSymbols;          // the row is in the "Symbols" submenu
        bool quits;
        const char* requested;   // the refresh it asks for; nullptr: none
        const char* selection;   // afterwards
    };
    static constexpr Row kRows[] = {
        {"Update Quote", false, false, "AAPL", "AAPL"},
        {"GOOG - Google", true, false, "GOOG", "GOOG"},
        {"Quit", false, true, nullptr, "AAPL"},
    };

    // The ids of kRows' rows as a host that shows the menu has them: the top level, then the
    // "Symbols" submenu, which it opens first.
    std::vector<int> ShownIds()
    {
        const MenuHost::Row top = panel->Layout(0);
        const MenuHost::Row* symbols = ShownRow(top, QStringLiteral("Symbols"));
        EXPECT_TRUE(symbols) << "a Symbols row";
        if (!symbols)
            return {};
        // A host announces a submenu before it shows it, which gives the item the chance to fill
        // in the rows. The submenu is read after that.
        panel->AboutToShow(symbols->id);
        const MenuHost::Row submenu = panel->Layout(symbols->id);
        std::vector<int> ids;
        for (const Row& r : kRows) {
            const MenuHost::Row* row = ShownRow(r.inSymbols ? submenu : top, QString::fromLatin1(r.label));
            EXPECT_TRUE(row) << r.label;
            // The placeholder keeps the list as long as kRows, so that index i means the same row
            // in both.
            ids.push_back(row ? row->id : -1);
        }
        return ids;
    }

    // The host clicks the row by that id; whether it acted, exactly once, or did nothing.
    void Click(const Row& r, int id, bool acts)
    {
        SCOPED_TRACE(testing::Message() << r.label << ", id " << id << (acts ? " acts" : " does nothing"));
        app->SetPref("selection", QStringLiteral("AAPL"));
        app->SavePrefs();
        // Read after the selection was put back to AAPL and saved, so any difference later comes
        // from the click.
        const QByteArray before = ReadPrefsFile();
        fetcher->requested.clear();
        // Only Quit ends the loop before the guard does.
        const int code = RunInAppLoop([&] { panel->Click(id); }, 400);
        // A row that acts but does not quit also ends with 42: the loop runs its full 400 ms,
        // which leaves time for an unwanted second refresh to be recorded.
        EXPECT_EQ(code, acts && r.quits ? 0 : 42);
        EXPECT_EQ(fetcher->requested,
                  acts && r.requested ? QStringList{QString::fromLatin1(r.requested)} : QStringList());
        EXPECT_EQ(app->Pref("selection"), QString::fromLatin1(acts ? r.selection : "AAPL"));
        if (acts && r.inSymbols)
            EXPECT_TRUE(ReadPrefsFile().contains(QByteArray("\nselection\n") + r.selection + "\n"));
        else
            EXPECT_EQ(ReadPrefsFile(), before);
    }

    std::unique_ptr<MenuHost> panel;
};

TEST_F(MenuOfAStatusNotifierHost, TheRowsTheHostReadActThroughRebuildsAndSoDoTheNewOnes)
{
    const std::vector<int> oldIds = ShownIds();
    ASSERT_EQ(oldIds.size(), std::size(kRows));
    EXPECT_FALSE(app->StockMenu->RenderedMenu()->isVisible()) << "the host's copy is not ours";

    // Reading the rows and opening the submenu may already have raised signals. The counts must
    // cover the rebuilds alone.
    panel->newMenus = 0;
    panel->layoutUpdates = 0;
    for (int i = 0; i < 3; ++i) {
        app->MyMenuUpdater->IndicateNoConnection();
        QTest::qWait(1);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->layoutUpdates > 0; }, 3000))
        << "the host is told that the layout changed";
    // Gives a late signal time to arrive. Checked at once, a count of 0 would prove little.
    QTest::qWait(100);
    EXPECT_EQ(panel->newMenus, 0) << "the host keeps its menu: no new one is announced";

    const std::vector<int> newIds = ShownIds();
    ASSERT_EQ(newIds.size(), std::size(kRows));
    for (size_t i = 0; i < std::size(kRows); ++i)
        EXPECT_NE(newIds[i], oldIds[i]) << kRows[i].label << ": every rebuild makes new rows";

    // The old ids go first, while their lifetime still runs. Both sets must act in full, so a host
    // that has not read the new layout yet loses no click.
    for (const std::vector<int>* ids : {&oldIds, &newIds})
        for (size_t i = 0; i < std::size(kRows); ++i)
            Click(kRows[i], (*ids)[i], true);
}

// A replaced menu can go in two ways. After 2 rebuilds it may go no earlier than 4000 ms and must
// be gone within 6000. After one rebuild more than the number kept it must be gone within 1000 ms,
// which is too soon for the lifetime to be the cause.
TEST_F(MenuOfAStatusNotifierHost, AReplacedMenuGoesOnceReplacedLongEnoughOrByTooManyNewerOnes)
{
    struct Case {
        const char* what;
        int rebuilds;
        int withinMs;   // the rows are let go within this time after the rebuilds
    };
    const Case cases[] = {
        {"replaced for the set time", 2, kReplacedMenuLifetime + 2000},
        {"more newer menus than are kept", NSStatusItemMBS::kReplacedMenusKept + 1, kReplacedMenuLifetime / 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case watches a menu of its own, made here, and not one that the case before has
        // already seen replaced.
        app->MyMenuUpdater->IndicateNoConnection();
        const std::vector<std::weak_ptr<NSMenuItemMBS>> rows(app->items.begin(), app->items.end());
        const std::vector<int> oldIds = ShownIds();
        ASSERT_EQ(oldIds.size(), std::size(kRows));

        QElapsedTimer replaced;
        // Started before the first rebuild, so the elapsed time is never shorter than the time the
        // menu has been replaced, and a release before the 4000 ms are over would be noticed.
        replaced.start();
        for (int i = 0; i < c.rebuilds; ++i) {
            app->MyMenuUpdater->IndicateNoConnection();
            QTest::qWait(1);
        }
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return std::all_of(rows.begin(), rows.end(), [](const auto& r) { return r.expired(); }); },
            c.withinMs))
            << "its rows are let go";
        // The lower limit is checked only when the number of rebuilds stays within the number
        // kept. Beyond it an early release is what the case expects.
        if (c.rebuilds <= NSStatusItemMBS::kReplacedMenusKept) {
            EXPECT_GE(replaced.elapsed(), kReplacedMenuLifetime) << "not before the set time";
        }

        std::vector<int> ids;
        CollectIds(panel->Layout(0), ids);
        // The layout is read at all levels, so the old row from the Symbols submenu must be gone
        // too, not just the top-level ones.
        for (int id : oldIds)
            EXPECT_EQ(std::count(ids.begin(), ids.end(), id), 0) << "id " << id << " is gone from the layout";
        // A host may still send a click by an outdated id. The item must answer the call without
        // an error and do nothing: even the old Quit row leaves the loop to the guard.
        for (size_t i = 0; i < std::size(kRows); ++i)
            Click(kRows[i], oldIds[i], false);
    }
}

} // namespace

#include "test_statusitem.moc"
