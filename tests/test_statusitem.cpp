// The status item: the stand-in status area that other tests use, and the real item docked in
// a system tray (trayer) on a private X server.

#include "NSImageMBS.h"
#include "NSMenuMBS.h"
#include "NSStatusItemMBS.h"
#include "StatusNotifierWatcherStub.h"
#include "XvfbSession.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

// Defined outside the unnamed namespace to have external linkage; inside it, no other source file
// of the test program could refer to this variable.
bool gTestWantsXvfb = true;

namespace {

// A status picture: a pill 16 pixels high with transparent corners.
std::shared_ptr<NSImageMBS> Pill(int width, QColor colour = QColor(0x23, 0xAD, 0x2C))
{
    QImage image(width, 16, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, so it is cleared first; the corners outside the pill
    // stay transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(0x7D, 0x7D, 0x7D));
    painter.setBrush(colour);
    // The half-pixel offset centres the one-pixel outline on whole pixels. At width 122 the line
    // runs from 0.5 to 121.5 and so covers columns 0 to 121, with nothing cut off at the edges.
    painter.drawRoundedRect(QRectF(0.5, 0.5, width - 1, 15), 5, 5);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(11);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, width, 16), Qt::AlignCenter, QStringLiteral("AAPL 172.50 +1.25"));
    return std::make_shared<NSImageMBS>(image);
}

// An image object that holds no picture, which is a different input from a null pointer; the width
// test tries both.
std::shared_ptr<NSImageMBS> NoPicture() { return std::make_shared<NSImageMBS>(QImage()); }

std::shared_ptr<NSMenuMBS> Model()
{
    auto menu = std::make_shared<NSMenuMBS>(QString());
    menu->CreateMenu(QString());
    return menu;
}

// The rendered menu with one entry of the test's own, so that it has something to show.
QAction* AddEntry(QMenu* menu, const QString& text)
{
    // The entry goes into the rendered menu and not into the model, so it is gone once SetMenu
    // renders another one.
    return menu->addAction(text);
}

// The item's widget, when it is shown on the screen.
QWidget* ShownItemWidget()
{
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

// Carries out deletions that deleteLater has only posted, which a plain processEvents may leave
// waiting. The first pass deletes what is already due, the middle step runs queued work that may
// post more, and the last pass deletes that too.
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
        // A fatal failure in SetUp keeps the test body from running, so the tests may take it that
        // the item exists.
        ASSERT_TRUE(item.CreateMenu());
    }
    void TearDown() override
    {
        NSStatusItemMBS::SetStatusAreaForTesting(false, 0);
        Settle();
    }
    NSStatusItemMBS item;
};

TEST_F(StandInStatusArea, ReportsTheGivenLeftEdgeAndThePicturesWidth)
{
    struct Case {
        const char* what;
        std::shared_ptr<NSImageMBS> image;
        float width;
    };
    // The rows run on one item in this order. The last one matters most: after two rows at width
    // 0, a new picture must bring the width back to 75.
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
    // A QPointer turns null when its object is deleted, which is how these tests see a release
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
    // This item is never visible, so the widget is looked up whether shown or not; ShownItemWidget
    // would give null here.
    QTest::mouseClick(AnyItemWidget(), Qt::LeftButton);
    ASSERT_TRUE(open->isVisible()) << "a click on the item opens its menu";
    EXPECT_EQ(open->pos(), QPoint(100, 22)) << "below the item";

    item.SetMenu(Model());
    // Had SetMenu posted a deletion for the open menu, it would be carried out here and the next
    // check would fail.
    Settle();
    ASSERT_FALSE(open.isNull()) << "the open menu must not be deleted";
    EXPECT_TRUE(open->isVisible());

    open->hide();
    Settle();
    EXPECT_TRUE(open.isNull()) << "released once closed";

    // The right button must open the menu as well, and it has to be the replacement, since the old
    // one is gone.
    QTest::mouseClick(AnyItemWidget(), Qt::RightButton);
    ASSERT_NE(item.RenderedMenu(), nullptr);
    EXPECT_TRUE(item.RenderedMenu()->isVisible()) << "the new menu opens";
    item.RenderedMenu()->hide();
}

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
        // The loop runs while the old menu is still on the call stack, in the middle of delivering
        // its signal. Deleting it now would leave Qt returning into a destroyed object.
        QEventLoop loop;
        QTimer::singleShot(30, &loop, &QEventLoop::quit);
        loop.exec();
        // Asks for posted deletions while the choice is still running, so one that came too early
        // would show in the flag below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        aliveDuringChoice = !chosenFrom.isNull();
    });

    QTest::mouseClick(AnyItemWidget(), Qt::LeftButton);
    ASSERT_TRUE(chosenFrom->isVisible());
    // The click goes through the window and not straight to the widget, so the window has to be on
    // the screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(chosenFrom.data()));
    // Through the window, as the display server's events come.
    QTest::mouseClick(chosenFrom->windowHandle(), Qt::LeftButton, {}, chosenFrom->actionGeometry(entry).center());
    ASSERT_TRUE(ran) << "the entry was chosen";
    EXPECT_TRUE(aliveDuringChoice);
    Settle();
    // The release may itself be queued until the choice has returned, so events get a short time
    // to run between two rounds of clearing up.
    QTest::qWait(10);
    Settle();
    EXPECT_TRUE(chosenFrom.isNull()) << "released after the choice";
    EXPECT_NE(item.RenderedMenu(), nullptr);
}

TEST(StatusItem, WithoutATrayOrAStatusNotifierHostThereIsNoItem)
{
    // Another test may have left a tray running. Without a private session there is none to stop.
    if (XvfbSession* x = XvfbSession::Current())
        x->StopTray();
    NSStatusItemMBS item;
    EXPECT_FALSE(item.CreateMenu());
    // What the program still does with it must not fail.
    item.SetImage(Pill(122));
    item.SetMenu(Model());
    // CreateMenu has failed, yet the model must still be rendered: the rest of the program uses
    // the item without asking whether it is on the screen.
    EXPECT_NE(item.RenderedMenu(), nullptr);
}

TEST(StatusItem, WithOnlyAStatusNotifierHostTheItemGoesThroughTheHost)
{
    XvfbSession* x = XvfbSession::Current();
    if (!x)
        GTEST_SKIP() << "no private session bus: " << XvfbSession::SkipReason().toStdString();
    x->StopTray();
    // Has to be running before CreateMenu, which decides there and then whether the item can be
    // had.
    StatusNotifierWatcherStub host;
    if (!host.Running())
        GTEST_SKIP() << "no private session bus (dbus-daemon missing?)";

    NSStatusItemMBS item;
    ASSERT_TRUE(item.CreateMenu());
    item.SetImage(Pill(122));
    item.SetMenu(Model());
    EXPECT_NE(item.RenderedMenu(), nullptr);
    // Registration goes over the session bus and arrives later, so it is waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !host.RegisteredItems().isEmpty(); }, 5000))
        << "the item registers with the host";
    EXPECT_EQ(ShownItemWidget(), nullptr) << "no widget of its own";

    // The host does not say where the item is: it is taken to be at the right end of the top edge.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_FLOAT_EQ(item.Width(), 122);
    // QRect::right() is the last column inside the rectangle, hence the 1. On a screen 1280 wide
    // starting at 0, right() is 1279 and the item's left edge is 1280 - 122 = 1158.
    EXPECT_FLOAT_EQ(item.Left(), float(screen.right() + 1 - 122));
}

// ---------------------------------------------------------------------------------------------
// The real item in trayer, on the private X server.

class TrayerDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        x = XvfbSession::Current();
        if (!x)
            GTEST_SKIP() << "no X server for the tray tests: " << XvfbSession::SkipReason().toStdString();
        const QString failed = StartTrayer();
        if (!failed.isEmpty())
            GTEST_SKIP() << "no tray for the tray tests: " << failed.toStdString();
    }
    void TearDown() override
    {
        // TearDown also runs after a skipped SetUp, and x is null when there was no session.
        if (x)
            x->StopTray();
        Settle();
    }

    QString StartTrayer()
    {
        // The tests lean on these settings: at the top edge the menu opens downwards, right
        // alignment holds the item's right end still, and a requested width lets the tray grow and
        // shrink with the item. The result is empty on success, otherwise the reason for the
        // failure.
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
        const uint32_t top = x->TopLevel(window);
        // The item is docked when its window lies inside another top-level window and that window
        // belongs to the tray's process. If the window is its own top level, it has not been
        // embedded yet.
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
        int sameFor = 0;
        (void)QTest::qWaitFor(
            [&] {
                const uint32_t window = DockedWindow();
                const QRect now = window ? x->GeometryOnRoot(window) : QRect();
                // Counts readings in a row that equal the one before. A new position sets it to 0
                // and five repeats bring it to 5, so six equal readings are needed; a move in
                // between starts again. Being undocked repeats as well, but its empty rectangle
                // fails the width test.
                sameFor = now == seen ? sameFor + 1 : 0;
                seen = now;
                place = now;
                return now.width() == width && sameFor >= 5;
            },
            5000);
        // After a timeout this is the last reading, possibly empty, so callers check the width
        // themselves.
        return place;
    }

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
    // Index 16 is read below, so there must be at least 17 values. They are the fields of the X
    // size hints, in which the minimum size stands at 5 and 6 and the base size at 15 and 16.
    ASSERT_GE(hints.size(), 17u);
    EXPECT_EQ(hints[5], 122u) << "minimum width";
    EXPECT_EQ(hints[6], 16u) << "minimum height";
    EXPECT_EQ(hints[15], 122u) << "base width";
    EXPECT_EQ(hints[16], 16u) << "base height";

    // Set this variable to a file name to keep a picture of the whole screen; the pause gives the
    // tray time to paint.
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
    // With an empty picture the docked item keeps a width of 1, whereas the item in the test
    // status area reports 0.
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
        // The item grows and shrinks to the left. If its last column is 1279, the left edge goes
        // from 1158 at width 122 to 1080 at width 200.
        EXPECT_EQ(after.right(), before.right()) << "the right-aligned tray keeps the item at its right end";
        before = after;
    }
}

TEST_F(TrayerDesktop, TheItemDocksAgainWhenTheTrayRestarts)
{
    NSStatusItemMBS item;
    ASSERT_TRUE(item.CreateMenu());
    item.SetImage(Pill(122));
    ASSERT_EQ(WaitForDockedWidth(122).width(), 122);

    x->StopTray();
    // The old tray must be seen to be gone before a new one starts; otherwise the wait below could
    // be met by the first docking.
    EXPECT_TRUE(QTest::qWaitFor([] { return ShownItemWidget() == nullptr; }, 5000))
        << "without a tray the item is not shown anywhere";

    ASSERT_EQ(StartTrayer(), QString());
    // Neither CreateMenu nor SetImage is called again, so the item has to find the new tray and
    // bring its width along by itself.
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

    // X button numbers: 1 is the left button and 3 the right one.
    for (int button : {1, 3}) {
        SCOPED_TRACE(button == 1 ? "left button" : "right button");
        item.SetMenu(Model());
        QMenu* menu = item.RenderedMenu();
        AddEntry(menu, QStringLiteral("Quit"));
        // The click is made through the X server at a place on the screen, so it reaches the item
        // by way of the tray's window, unlike the direct widget clicks above.
        ASSERT_TRUE(x->Click(place.center(), button));
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 3000)) << "the menu opens";
        EXPECT_EQ(menu->geometry().left(), place.left());
        // QRect::bottom() is the last row inside the item. With the top at 0 and a height of 24 it
        // is 23, so the menu starts at 24 and does not cover the item.
        EXPECT_EQ(menu->geometry().top(), place.bottom() + 1);
        menu->hide();
        // Lets the closing be processed before the second click, which might otherwise go to the
        // menu that is still closing.
        QTest::qWait(20);
    }
}

} // namespace
