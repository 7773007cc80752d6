// The add/remove strip: hit areas, press/track/release, the enabled flags, the Open order,
// the look drawn for each state, and the project pictures with their cache.

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "AddRemoveButtons.h"
#include "Canvas.h"
#include "Picture.h"
#include "ProjectPictures.h"
#include "Window.h"

namespace {

// A window holding one 45 x 20 strip; records the strip's events.
class Holder : public Window {
public:
    // The handlers go through Raised, so a test can read afterwards what was raised and how the
    // strip looked meanwhile. The strip covers x 10 to 54 and y 10 to 29 of the window, but the
    // tests give points relative to the strip.
    Holder() : Window(Frame::PlainBox, 100, 40)
    {
        strip = std::make_shared<AddRemoveButtons>();
        AddControl(strip, 10, 10, 45, 20);
        strip->Add = [this] { Raised("Add"); };
        strip->Remove = [this] { Raised("Remove"); };
    }

    // Runs inside the strip's handler, so it sees the state the handler sees. events and
    // pressedDuringHandler grow in step, one entry each per event.
    void Raised(const char* name)
    {
        events.push_back(name);
        pressedDuringHandler.push_back(strip->PressedButton());
        // copy() detaches the pixels, so the redraw after the handler cannot change what is
        // compared later. Each event overwrites the image of the one before.
        surfaceDuringHandler = strip->Surface().copy();
    }

    std::shared_ptr<AddRemoveButtons> strip;
    std::vector<std::string> events;
    std::vector<int> pressedDuringHandler;
    QImage surfaceDuringHandler;
};

// Converts to one common format, because QImage treats images of different formats as unequal. A
// missing picture becomes a null image, which matches neither half, so it ends as a failed
// comparison and not as a crash.
QImage Look(const std::shared_ptr<Picture>& picture)
{
    return picture ? picture->Image().convertToFormat(QImage::Format_ARGB32) : QImage();
}

// The strip's surface shows exactly the expected picture in each half.
::testing::AssertionResult ShowsLook(const QImage& surface, int pressed, bool addEnabled, bool removeEnabled)
{
    // Pressed wins over the enabled flag. With pressed 1, addEnabled true and removeEnabled false,
    // the expected strip is PicAddPressed beside PicRemoveDisabled.
    const QImage left = Look(pressed == 1 ? PicAddPressed() : addEnabled ? PicAdd() : PicAddDisabled());
    const QImage right = Look(pressed == 2 ? PicRemovePressed() : removeEnabled ? PicRemove() : PicRemoveDisabled());
    const QImage s = surface.convertToFormat(QImage::Format_ARGB32);
    if (s.size() != QSize(45, 20))
        return ::testing::AssertionFailure() << "surface is " << s.width() << " x " << s.height();
    // The drawn halves are columns 0 to 22 and 23 to 44, 23 + 22 = 45 in all. Column 0 is drawn as
    // part of the add half although a press there hits neither.
    if (s.copy(0, 0, 23, 20) != left)
        return ::testing::AssertionFailure() << "the add half does not show the expected picture";
    if (s.copy(23, 0, 22, 20) != right)
        return ::testing::AssertionFailure() << "the remove half does not show the expected picture";
    return ::testing::AssertionSuccess();
}

class AddRemoveButtonsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // widget is a plain pointer that owns nothing; holder keeps the strip behind it, so it has
        // to stay set while the mouse helpers are in use.
        holder = NewWindow<Holder>();
        widget = holder->strip->NativeWidget();
    }
    void TearDown() override
    {
        Window::CloseAll();
        // Lets whatever closing has posted run now and not in the middle of the next test.
        QCoreApplication::processEvents();
    }

    // Points are in the strip's own coordinates. QTest reads a null point, (0, 0), as the middle
    // of the widget, so that corner pixel cannot be hit this way.
    void Press(QPoint p) { QTest::mousePress(widget, Qt::LeftButton, {}, p); }
    void Drag(QPoint p) { QTest::mouseMove(widget, p); }
    void Release(QPoint p) { QTest::mouseRelease(widget, Qt::LeftButton, {}, p); }

    std::shared_ptr<Holder> holder;
    QWidget* widget = nullptr;
};

struct Gesture {
    const char* name;
    QPoint press;
    // 0 is neither half, 1 the add half, 2 the remove half; drags uses the same numbers.
    int pressedAfterPress;
    std::vector<std::pair<QPoint, int>> drags;   // point, half shown pressed afterwards
    QPoint release;
    std::vector<std::string> events;
};

TEST_F(AddRemoveButtonsTest, PressDragAndReleaseFollowTheHitAreas)
{
    // The top row differs between press and drag: a press at (5, 0) shows the add half pressed,
    // while a drag to (5, 0) shows nothing pressed. The last entry shows that a press survives a
    // trip outside: at x = 80 the strip reports 0, back at x = 5 it reports 1 again, and the
    // release raises Add.
    const std::vector<Gesture> gestures = {
        {"column x = 0 is neither half", {0, 10}, 0, {}, {0, 10}, {}},
        {"x = 1 is the add half", {1, 10}, 1, {}, {1, 10}, {"Add"}},
        {"x = 22 is the add half", {22, 10}, 1, {}, {22, 10}, {"Add"}},
        {"x = 23 is the remove half", {23, 10}, 2, {}, {23, 10}, {"Remove"}},
        {"x = 44 is the remove half", {44, 10}, 2, {}, {44, 10}, {"Remove"}},
        {"bottom row still counts", {5, 19}, 1, {}, {5, 19}, {"Add"}},
        {"top row: pressed, but the release raises nothing", {5, 0}, 1, {}, {5, 0}, {}},
        {"release beyond the right edge", {5, 10}, 1, {{{45, 10}, 0}}, {45, 10}, {}},
        {"release below", {30, 10}, 2, {{{30, 20}, 0}}, {30, 20}, {}},
        {"release above", {30, 10}, 2, {{{30, -3}, 0}}, {30, -3}, {}},
        {"release left of the control", {5, 10}, 1, {{{-1, 10}, 0}}, {-1, 10}, {}},
        {"drag from add to remove", {5, 10}, 1, {{{30, 10}, 2}}, {30, 10}, {"Remove"}},
        {"drag from remove to add", {30, 10}, 2, {{{10, 10}, 1}}, {10, 10}, {"Add"}},
        {"drag onto the x = 0 column", {5, 10}, 1, {{{0, 10}, 0}}, {0, 10}, {}},
        {"drag onto the top row", {5, 10}, 1, {{{5, 0}, 0}}, {5, 0}, {}},
        {"out and back in", {5, 10}, 1, {{{80, 10}, 0}, {{5, 10}, 1}}, {5, 10}, {"Add"}},
    };
    // The gestures share one strip, so each needs the one before to have left it at rest; the
    // checks after Release confirm that.
    for (const Gesture& g : gestures) {
        SCOPED_TRACE(g.name);
        holder->events.clear();
        Press(g.press);
        EXPECT_EQ(holder->strip->PressedButton(), g.pressedAfterPress);
        EXPECT_TRUE(ShowsLook(holder->strip->Surface(), g.pressedAfterPress, true, true));
        for (const auto& [point, pressed] : g.drags) {
            Drag(point);
            EXPECT_EQ(holder->strip->PressedButton(), pressed) << "after a drag to " << point.x() << "," << point.y();
            EXPECT_TRUE(ShowsLook(holder->strip->Surface(), pressed, true, true));
        }
        Release(g.release);
        // Comparing whole lists also catches an event raised twice or for the wrong half.
        EXPECT_EQ(holder->events, g.events);
        EXPECT_EQ(holder->strip->PressedButton(), 0);
        EXPECT_TRUE(ShowsLook(holder->strip->Surface(), 0, true, true));
    }
}

TEST_F(AddRemoveButtonsTest, TheHandlerRunsWhileItsHalfIsDrawnPressed)
{
    Press({30, 10});
    Release({30, 10});
    // ASSERT, because the recorded state and surface mean nothing unless exactly this one event
    // was raised.
    ASSERT_EQ(holder->events, std::vector<std::string>{"Remove"});
    EXPECT_EQ(holder->pressedDuringHandler, std::vector<int>{2});
    EXPECT_TRUE(ShowsLook(holder->surfaceDuringHandler, 2, true, true));
}

TEST_F(AddRemoveButtonsTest, ADisabledHalfNeitherPressesNorRaises)
{
    struct Case {
        const char* name;
        bool addEnabled, removeEnabled;
        QPoint point;
        int pressed;
        std::vector<std::string> events;
    };
    // x = 10 lies in the add half and x = 30 in the remove half. Where the pressed half is
    // disabled, 0 is expected, so ShowsLook wants the disabled picture during the press as well.
    const std::vector<Case> cases = {
        {"add disabled, press on add", false, true, {10, 10}, 0, {}},
        {"add disabled, remove still works", false, true, {30, 10}, 2, {"Remove"}},
        {"remove disabled, press on remove", true, false, {30, 10}, 0, {}},
        {"remove disabled, add still works", true, false, {10, 10}, 1, {"Add"}},
        {"both disabled", false, false, {10, 10}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        holder->events.clear();
        // Both flags are set in each round, so nothing carries over from the round before.
        holder->strip->SetAddEnabled(c.addEnabled);
        holder->strip->SetRemoveEnabled(c.removeEnabled);
        EXPECT_TRUE(ShowsLook(holder->strip->Surface(), 0, c.addEnabled, c.removeEnabled));
        Press(c.point);
        EXPECT_EQ(holder->strip->PressedButton(), c.pressed);
        EXPECT_TRUE(ShowsLook(holder->strip->Surface(), c.pressed, c.addEnabled, c.removeEnabled));
        Release(c.point);
        EXPECT_EQ(holder->events, c.events);
    }
}

TEST_F(AddRemoveButtonsTest, DrawsAtOnceWithoutWaitingForAPaint)
{
    // No event is processed between the change and the look.
    holder->strip->SetRemoveEnabled(false);
    EXPECT_TRUE(ShowsLook(holder->strip->Surface(), 0, true, false));
    Press({10, 10});
    EXPECT_TRUE(ShowsLook(holder->strip->Surface(), 1, true, false));
    Release({10, 10});
    EXPECT_TRUE(ShowsLook(holder->strip->Surface(), 0, true, false));
    // And what is shown on screen is that surface.
    const QImage shown = widget->grab().toImage();
    // ShowsLook wants exactly 45 x 20, so this check needs a device pixel ratio of 1; at 2 the
    // grabbed image would be 90 x 40.
    EXPECT_TRUE(ShowsLook(shown, 0, true, false));
}

TEST_F(AddRemoveButtonsTest, ReleaseWithoutAPressOnTheStripRaisesNothing)
{
    // A press elsewhere does not make the strip's release count.
    Release({10, 10});
    // x = 10 is in the add half, so a strip that judged by the release point alone would have
    // raised Add.
    EXPECT_TRUE(holder->events.empty());
}

TEST(AddRemoveButtonsOpen, HalvesAreEnabledOnlyAfterTheStripsOpen)
{
    class Disabling : public Holder {
    public:
        // The base constructor has already made the strip, so its Open can be set here, before the
        // window is shown.
        Disabling()
        {
            strip->Open = [this] {
                enabledBefore = strip->AddEnabled() || strip->RemoveEnabled();
                strip->SetAddEnabled(false);
            };
        }
        // Starts as true, so the check after Show also fails if Open never ran.
        bool enabledBefore = true;
    };
    // Built without NewWindow and shown by hand, so that the flags can be read before Show.
    auto window = std::make_shared<Disabling>();
    EXPECT_FALSE(window->strip->AddEnabled());
    EXPECT_FALSE(window->strip->RemoveEnabled());
    window->Show();
    EXPECT_FALSE(window->enabledBefore);
    // The holder disabled a half in its handler of Open: both are enabled once Open is over.
    EXPECT_TRUE(window->strip->AddEnabled());
    EXPECT_TRUE(window->strip->RemoveEnabled());
    // Assignments made later hold.
    window->strip->SetAddEnabled(false);
    EXPECT_FALSE(window->strip->AddEnabled());
    window->Close();
    QCoreApplication::processEvents();
}

// A plain canvas whose holder records the mouse events it gets.
class CanvasHolder : public Window {
public:
    CanvasHolder() : Window(Frame::PlainBox, 100, 60)
    {
        canvas = std::make_shared<Canvas>();
        AddControl(canvas, 20, 10, 40, 30);
        // claim is read at the moment of the click, so a test may set it after the window is
        // built. Returning true is what makes the canvas pass on the drags and the release of that
        // click.
        canvas->MouseDown = [this](int x, int y) {
            log.push_back("down " + std::to_string(x) + "," + std::to_string(y));
            return claim;
        };
        canvas->MouseDrag = [this](int x, int y) { log.push_back("drag " + std::to_string(x) + "," + std::to_string(y)); };
        canvas->MouseUp = [this](int x, int y) { log.push_back("up " + std::to_string(x) + "," + std::to_string(y)); };
        // Draws nothing and just counts, so what stands on the canvas comes from the backdrop or
        // from drawing done outside Paint.
        canvas->Paint = [this](Graphics&) { ++paints; };
    }
    std::shared_ptr<Canvas> canvas;
    std::vector<std::string> log;
    bool claim = true;
    int paints = 0;
};

TEST(Canvas, OnlyAClaimedClickGetsItsDragAndRelease)
{
    struct Case {
        const char* name;
        bool claim;
        std::vector<std::string> log;
    };
    // The press at (5, 6) is inside the 40 x 30 canvas; (-4, 6) and (45, 40) are outside and must
    // arrive unclamped. The exact list also shows that the second release, which has no press,
    // adds no "up 5,6".
    const std::vector<Case> cases = {
        {"claimed: drag and release follow, beyond the edges too", true,
         {"down 5,6", "drag -4,6", "drag 45,40", "up 45,40"}},
        {"not claimed: nothing follows", false, {"down 5,6"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto holder = NewWindow<CanvasHolder>();
        holder->claim = c.claim;
        QWidget* w = holder->canvas->NativeWidget();
        QTest::mousePress(w, Qt::LeftButton, {}, QPoint(5, 6));
        QTest::mouseMove(w, QPoint(-4, 6));
        QTest::mouseMove(w, QPoint(45, 40));
        QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(45, 40));
        // A later release without a press is not part of any click.
        QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(5, 6));
        EXPECT_EQ(holder->log, c.log);
        holder->Close();
        QCoreApplication::processEvents();
    }
}

TEST(Canvas, TheBackdropAndWhatIsDrawnAtAnyTimeAreShown)
{
    auto holder = NewWindow<CanvasHolder>();
    auto backdrop = PicAdd();
    ASSERT_TRUE(backdrop);
    // The backdrop is 23 x 20 on a 40 x 30 canvas and is expected unscaled in the top left corner,
    // which leaves the area right of and below it free for the drawing further down.
    holder->canvas->SetBackdrop(backdrop);
    QImage shown = holder->canvas->NativeWidget()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(shown.copy(0, 0, 23, 20), backdrop->Image().convertToFormat(QImage::Format_ARGB32));
    EXPECT_GE(holder->paints, 1);

    // Drawn outside a paint: on the surface at once, and on screen at the next repaint, which
    // keeps it (it is not a full redraw).
    const int paints = holder->paints;
    Graphics& g = holder->canvas->GetGraphics();
    g.ForeColor = QColor(0x12, 0x34, 0x56);
    // Covers x 30 to 34 and y 20 to 24, clear of the backdrop; (32, 22) is the middle pixel.
    g.FillRect(30, 20, 5, 5);
    EXPECT_EQ(holder->canvas->Surface().pixel(32, 22), qRgb(0x12, 0x34, 0x56));
    shown = holder->canvas->NativeWidget()->grab().toImage();
    EXPECT_EQ(shown.pixel(32, 22), qRgb(0x12, 0x34, 0x56));
    EXPECT_EQ(holder->paints, paints);

    // Refresh redraws from scratch: erased, the backdrop, then Paint.
    holder->canvas->Refresh();
    shown = holder->canvas->NativeWidget()->grab().toImage();
    // Counted after the grab, so the redraw may happen in Refresh or at the repaint, but Paint
    // must run exactly once.
    EXPECT_EQ(holder->paints, paints + 1);
    // Erased means transparent, alpha 0, and not filled with a background colour.
    EXPECT_EQ(qAlpha(holder->canvas->Surface().pixel(32, 22)), 0);
    holder->Close();
    QCoreApplication::processEvents();
}

TEST(ProjectPictures, EachPictureHasTheSizeItsUseNeeds)
{
    struct Case {
        const char* name;
        std::shared_ptr<Picture> (*accessor)();
        int number;
        QSize size;
    };
    // An add picture, 23 wide, and a remove picture, 22 wide, together fill the 45 pixels of the
    // strip.
    const std::vector<Case> cases = {
        {"PicAdd", PicAdd, 168, {23, 20}},
        {"PicAddDisabled", PicAddDisabled, 169, {23, 20}},
        {"PicAddPressed", PicAddPressed, 170, {23, 20}},
        {"PicRemove", PicRemove, 171, {22, 20}},
        {"PicRemoveDisabled", PicRemoveDisabled, 172, {22, 20}},
        {"PicRemovePressed", PicRemovePressed, 173, {22, 20}},
        {"IconReflection", IconReflection, 174, {249, 256}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto picture = c.accessor();
        ASSERT_TRUE(picture);
        EXPECT_EQ(QSize(picture->Width(), picture->Height()), c.size);
        // The same picture object at every later use.
        EXPECT_EQ(c.accessor(), picture);
        auto fromResources = GetResourcePicture(c.number);
        ASSERT_TRUE(fromResources);
        // Compares pixels and not pointers, so the lookup by number may return an object of its
        // own.
        EXPECT_EQ(fromResources->Image(), picture->Image());
    }
    // The number after the last one in the table: a number without a picture gives a null pointer.
    EXPECT_EQ(GetResourcePicture(175), nullptr);
}

TEST(ProjectPictures, TheLooksDifferWhereTheUserLooks)
{
    // The glyph's centre pixel and a background pixel of each look.
    auto gray = [](const std::shared_ptr<Picture>& p, int x, int y) { return qGray(p->Image().pixel(x, y)); };
    const int glyphX = 10, glyphY = 9, bgX = 4, bgY = 15;
    // Normal: a dark glyph on a light ground.
    EXPECT_LT(gray(PicAdd(), glyphX, glyphY), 100);
    EXPECT_GT(gray(PicAdd(), bgX, bgY), 220);
    // Disabled: the glyph fades towards the ground.
    EXPECT_GT(gray(PicAddDisabled(), glyphX, glyphY), 170);
    // Works together with the limit above: a glyph of 171 on a ground of 255 passes there, but its
    // difference of 84 fails here.
    EXPECT_LT(gray(PicAddDisabled(), bgX, bgY) - gray(PicAddDisabled(), glyphX, glyphY), 60);
    // Pressed: a visibly darker ground.
    EXPECT_LT(gray(PicAddPressed(), bgX, bgY), gray(PicAdd(), bgX, bgY) - 25);
    EXPECT_LT(gray(PicRemove(), glyphX, glyphY), 100);
    // Gray values are whole numbers, so pressed must be at least 26 darker: a normal ground of 240
    // allows at most 214.
    EXPECT_LT(gray(PicRemovePressed(), bgX, bgY), gray(PicRemove(), bgX, bgY) - 25);
    // Every half is opaque, so that a look drawn over another hides it completely.
    for (auto picture : {PicAdd(), PicAddDisabled(), PicAddPressed(), PicRemove(), PicRemoveDisabled(),
                         PicRemovePressed()})
        for (int y = 0; y < picture->Height(); ++y)
            for (int x = 0; x < picture->Width(); ++x)
                ASSERT_EQ(qAlpha(picture->Image().pixel(x, y)), 255);
}
}

// Resource registration lives at global scope.
static void UnregisterPictures() { Q_CLEANUP_RESOURCE(resources); }
// Undoes UnregisterPictures. Without it, later tests in the same process would find no pictures to
// load.
static void RegisterPicturesAgain() { Q_INIT_RESOURCE(resources); }

TEST(ProjectPictures, ALoadedPictureIsNeverReadAgainAndAMissingOneIsAskedForAgain)
{
    auto picture = PicRemove();
    ASSERT_TRUE(picture);
    // From here until the resources are registered again the checks are EXPECT and not ASSERT: an
    // early return would leave the resources unregistered for later tests.
    UnregisterPictures();
    // Proves that the resources are really gone, so the next check can be met by the cache alone.
    EXPECT_EQ(GetResourcePicture(171), nullptr);
    // Served from the cache, though the resources no longer hold it.
    EXPECT_EQ(PicRemove(), picture);
    ReleaseProjectPictures();
    // With neither cache nor resources the result is null. That null must not be remembered, or
    // the call after registering again would return it too.
    EXPECT_EQ(PicRemove(), nullptr);
    RegisterPicturesAgain();
    auto again = PicRemove();
    ASSERT_TRUE(again);
    // picture still holds the old object, so its address cannot have been reused, and a different
    // pointer means a fresh load.
    EXPECT_NE(again, picture);
}
