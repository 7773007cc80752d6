// The About window: its labels, its picture, a new window at every choice, and its lifetime
// (held by nobody but the platform while open).

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include "Canvas.h"
#include "Picture.h"
#include "ProjectPictures.h"
#include "StaticText.h"
#include "WindowAbout.h"
#include "WindowTestApp.h"
#include "LayoutShot.h"

namespace {

// Installs a new WindowTestApp for each test, so its recorded fronts and calls start afresh.
class AboutTest : public ::testing::Test {
protected:
    void SetUp() override { app = WindowTestApp::Install(); }
    void TearDown() override { WindowTestApp::Uninstall(); }

    // What the "About Zentrilo" command does; the caller keeps nothing.
    std::weak_ptr<WindowAbout> Choose()
    {
        // The only strong reference made here ends on return. The weak pointer handed back
        // therefore shows whether anything else keeps the window alive.
        auto window = std::make_shared<WindowAbout>();
        window->Show();
        app->BringAppToFront();
        return window;
    }

    static int OpenAboutWindows()
    {
        int count = 0;
        for (const auto& w : Window::OpenWindows())
            count += std::dynamic_pointer_cast<WindowAbout>(w) ? 1 : 0;
        return count;
    }

    std::shared_ptr<WindowTestApp> app;
};

TEST_F(AboutTest, TheVersionLabelShowsTheShortVersion)
{
    for (const QString& version : {QStringLiteral("1.1.5"), QStringLiteral("2.0b3")}) {
        SCOPED_TRACE(version.toStdString());
        app->ShortVersion = version;
        // The version is set before the window is made, as the label is expected to take it up on
        // opening. Locking keeps the window alive while its labels are read.
        auto about = Choose().lock();
        ASSERT_TRUE(about);
        EXPECT_EQ(about->StaticTextVersion->Text(), QStringLiteral("Version ") + version);
        EXPECT_EQ(about->StaticTextAppName->Text(), QStringLiteral("Zentrilo"));
        EXPECT_EQ(about->StaticTextBy->Text(), QStringLiteral("by"));
        EXPECT_EQ(about->StaticTextOrvane->Text(), QStringLiteral("Orvane"));
        about->Close();
    }
}

TEST_F(AboutTest, EveryChoiceOpensAnotherWindowThatLivesUntilItIsClosed)
{
    auto first = Choose();
    auto second = Choose();
    QCoreApplication::processEvents();
    ASSERT_FALSE(first.expired()) << "nobody but the platform holds an open About window";
    ASSERT_FALSE(second.expired());
    EXPECT_NE(first.lock(), second.lock());
    EXPECT_EQ(OpenAboutWindows(), 2);
    EXPECT_TRUE(first.lock()->NativeWidget()->isVisible());
    // Two windows, each with one call from Show and one from Choose, make 4.
    EXPECT_TRUE(second.lock()->NativeWidget()->isVisible());
    // Each opening brings the program to the front, and the command does so once more.
    EXPECT_EQ(app->fronts, 4);

    // The close box ends the first; the second stays, and nothing else happens.
    const QByteArray prefs = WindowTestApp::PrefsFileBytes();
    // Emptied after the openings so that the check below sees only what the closing causes.
    app->calls.clear();
    // The locked pointer is a temporary that is gone at the end of this statement. A named one
    // would keep the window alive and make the expired() check fail.
    first.lock()->NativeWidget()->close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(first.expired());
    ASSERT_FALSE(second.expired());
    EXPECT_TRUE(second.lock()->IsOpen());
    EXPECT_EQ(OpenAboutWindows(), 1);
    EXPECT_TRUE(app->calls.isEmpty());
    EXPECT_EQ(WindowTestApp::PrefsFileBytes(), prefs);
}

TEST_F(AboutTest, TheWindowLooksAsLaidOut)
{
    auto about = Choose().lock();
    QWidget* top = about->NativeWidget();
    EXPECT_EQ(top->size(), QSize(562, 307));
    EXPECT_EQ(top->windowTitle(), QStringLiteral("About Zentrilo"));
    EXPECT_TRUE(top->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(top->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(top->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    // Equal smallest and largest sizes leave the user nothing to resize.
    EXPECT_EQ(top->minimumSize(), top->maximumSize()) << "resizable";

    // rect is used both as the label's geometry in its parent and as an area of the screenshot, so
    // it holds only for labels placed directly in the window.
    struct Place {
        const char* name;
        std::shared_ptr<StaticText> label;
        QRect rect;
        int pixelSize;
    };
    const std::vector<Place> places = {
        {"StaticTextAppName", about->StaticTextAppName, {249, 38, 284, 40}, 40},
        {"StaticTextVersion", about->StaticTextVersion, {249, 82, 284, 24}, 18},
        {"StaticTextBy", about->StaticTextBy, {249, 111, 284, 24}, 14},
        {"StaticTextOrvane", about->StaticTextOrvane, {281, 137, 220, 46}, 18},
    };
    // RGB32 gives every pixel an alpha of 255, so pixels can be compared directly with qRgb
    // values.
    const QImage shot = top->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(SaveLayoutShot(shot, QStringLiteral("zentrilo-about.png")));
    EXPECT_EQ(shot.size(), QSize(562, 307));
    for (const Place& p : places) {
        SCOPED_TRACE(p.name);
        QWidget* widget = p.label->NativeWidget();
        EXPECT_EQ(widget->geometry(), p.rect);
        EXPECT_EQ(widget->font().pixelSize(), p.pixelSize);
        EXPECT_FALSE(widget->font().bold());
        // The text is drawn inside the label, centred across its width.
        int left = shot.width(), right = -1;
        // Finds the leftmost and rightmost dark pixels of the label's area. The canvas reaches to
        // x = 260 and three labels begin at 249, so dark points of the picture in that strip would
        // count as text too.
        for (int y = p.rect.top(); y <= p.rect.bottom(); ++y)
            for (int x = p.rect.left(); x <= p.rect.right(); ++x)
                if (qGray(shot.pixel(x, y)) < 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        // right is still -1 when no dark pixel was found, and the average below would then be
        // meaningless.
        ASSERT_GE(right, 0) << "no text to be seen";
        // For the name label, x runs from 249 to 532 and the centre is 390. Text from 300 to 480
        // would average exactly 390; 3 pixels either way are allowed for the shapes of the
        // letters.
        EXPECT_NEAR((left + right) / 2.0, p.rect.center().x(), 3.0);
    }
    // White all round, the picture on the left.
    for (QPoint corner : {QPoint(2, 2), QPoint(559, 2), QPoint(2, 304), QPoint(559, 304), QPoint(400, 250)})
        EXPECT_EQ(shot.pixel(corner), qRgb(255, 255, 255)) << corner.x() << "," << corner.y();
    EXPECT_EQ(about->Canvas1->NativeWidget()->geometry(), QRect(12, 31, 249, 256));
    EXPECT_EQ(about->Canvas1->Backdrop(), IconReflection());
    EXPECT_EQ(about->Canvas1->NativeWidget()->focusPolicy(), Qt::NoFocus);
    // The picture shows where the canvas stands: an opaque point of the mark.
    const QImage mark = IconReflection()->Image();
    const QPoint inMark(124, 88);
    // Only an opaque point can be compared: a translucent one would be mixed with the white behind
    // it.
    ASSERT_EQ(qAlpha(mark.pixel(inMark)), 255);
    // The canvas begins at (12,31), so the point (124,88) of the picture is expected at (136,119)
    // in the window, drawn without scaling.
    EXPECT_EQ(shot.pixel(inMark + QPoint(12, 31)), mark.pixel(inMark) | 0xff000000);
}
}
