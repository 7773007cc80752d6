// The status picture: the quote pill in its layouts, the message pills, and what the status
// item is left showing.

#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

#include "App.h"
#include "ClassPriceUpdateTimer.h"
#include "ClassStockDataRetriever.h"
#include "Dictionary.h"
#include "MenuUpdater.h"
#include "NSImageMBS.h"
#include "NSMenuMBS.h"
#include "NSStatusItemMBS.h"
#include "Picture.h"
#include "StockPriceGraphicCreator.h"
#include "TextWidth.h"

namespace {
// The pixel checks compare these colours exactly, without tolerance. The case tables below use
// green for a rise, red for a fall and light grey for an unchanged price. Light grey is also the
// ground of the symbol part and of the messages, and dark grey is the outline and the price part
// in greyscale.
const QRgb kGreen = qRgb(35, 173, 44);
const QRgb kRed = qRgb(211, 65, 38);
const QRgb kLightGrey = qRgb(192, 192, 192);
const QRgb kDarkGrey = qRgb(125, 125, 125);

// Measures text at size 11 on a scratch picture without setting Bold, as the counterpart of
// BoldWidth. Nothing is drawn; the picture is there just to supply a Graphics.
double PlainWidth(const QString& text)
{
    // The picture has to stay in scope while g is used, because g is a reference obtained from it.
    auto pic = NewPicture(100, 16, 16);
    Graphics& g = pic->GetGraphics();
    g.TextSize = 11;
    return g.StringWidth(text);
}

// Gives each test a new application object with known display settings and an empty status item.
// The drawing classes are built without arguments, so they reach this object through the current
// application and the tests read the result back from app->StockMenu.
class PictureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = std::make_shared<class App>();
        Application::SetCurrent(app);
        app->PrefsDictionary = std::make_shared<Dictionary>();
        SetDisplay("True", "True", "True", "False");
        app->PrefsDictionary->SetValue(QStringLiteral("greyscale"), QStringLiteral("False"));
        // The status area is set by the test and not taken from the desktop. If the menu cannot be
        // created below, the failed ASSERT in SetUp makes googletest skip the test body, so no
        // test runs on a half-made status item.
        NSStatusItemMBS::SetStatusAreaForTesting(true, 0);
        app->StockMenu = std::make_shared<NSStatusItemMBS>();
        ASSERT_TRUE(app->StockMenu->CreateMenu());
    }
    // The application must not stay current after its test, or code run later could find the
    // settings of a fixture that is gone.
    void TearDown() override { Application::SetCurrent(nullptr); }

    // The settings are texts and not booleans, which lets tests pass values that are neither
    // "True" nor "False". The "greyscale" key is left as it was, so a test that cares about it has
    // to set it separately.
    void SetDisplay(const char* symbol, const char* price, const char* change, const char* percentage)
    {
        Dictionary& d = *app->PrefsDictionary;
        d.SetValue(QStringLiteral("showsymbol"), QString::fromLatin1(symbol));
        d.SetValue(QStringLiteral("showprice"), QString::fromLatin1(price));
        d.SetValue(QStringLiteral("showchange"), QString::fromLatin1(change));
        d.SetValue(QStringLiteral("percentage"), QString::fromLatin1(percentage));
    }

    // Marks the status item so that a drawing must clear the marks.
    void DirtyStatusItem()
    {
        app->StockMenu->SetTitle(QStringLiteral("stale"));
        app->StockMenu->SetHighlightMode(true);
    }

    // QString() compares equal to an empty title as well as to a null one, so either counts as
    // cleared.
    void ExpectCleanStatusItem()
    {
        EXPECT_EQ(app->StockMenu->Title(), QString());
        EXPECT_FALSE(app->StockMenu->HighlightMode());
    }

    // Without an image this gives a null QImage, whose width is 0, so a caller's size check fails
    // in the ordinary way instead of a null pointer being followed.
    QImage Shown() const
    {
        auto image = app->StockMenu->image();
        return image ? image->Image() : QImage();
    }

    std::shared_ptr<class App> app;
};

// Opacity and colour are compared separately, with the alpha bits masked out of the second check,
// so a failure tells which of them is wrong.
void ExpectColour(const QImage& img, int x, int y, QRgb colour, const char* what)
{
    SCOPED_TRACE(testing::Message() << what << " at (" << x << ", " << y << ")");
    // QImage::pixel has no meaningful result outside the image, so the position is checked first.
    // The ASSERT leaves this helper alone; the calling test goes on with its next check.
    ASSERT_TRUE(img.valid(x, y));
    const QRgb p = img.pixel(x, y);
    EXPECT_EQ(qAlpha(p), 255);
    EXPECT_EQ(p & 0xFFFFFFu, colour & 0xFFFFFFu)
        << "got " << qRed(p) << "," << qGreen(p) << "," << qBlue(p);
}

// The image must not be empty; the callers assert its size first.
void ExpectTransparentCorners(const QImage& img)
{
    const int r = img.width() - 1, b = img.height() - 1;
    for (const QPoint& p : {QPoint(0, 0), QPoint(r, 0), QPoint(0, b), QPoint(r, b)}) {
        SCOPED_TRACE(testing::Message() << "corner " << p.x() << "," << p.y());
        EXPECT_EQ(qAlpha(img.pixel(p)), 0);
    }
    // Without this opaque pixel in the middle column, a picture that is transparent throughout
    // would pass the corner checks.
    EXPECT_EQ(qAlpha(img.pixel(img.width() / 2, 8)), 255);
}

// The left-most and right-most columns, within [from, to) and rows 2..14, holding a pixel
// close to the given colour; -1 when none.
std::pair<int, int> InkColumns(const QImage& img, int from, int to, QRgb ink)
{
    int first = -1, last = -1;
    // The range is clipped to the picture, so a caller may pass bounds that reach past its edges.
    // Rows are read without such a check, so the image needs at least 15 of them.
    for (int x = std::max(from, 0); x < std::min(to, img.width()); ++x) {
        for (int y = 2; y < 15; ++y) {
            const QRgb p = img.pixel(x, y);
            // The three channel differences are added up. For black ink a pixel of (19, 19, 19)
            // gives 57 and counts, while (20, 20, 20) gives 60 and does not. Blurred glyph edges
            // therefore drop out, and neither grey of the pill is taken for black or white ink.
            // Alpha is not looked at.
            if (std::abs(qRed(p) - qRed(ink)) + std::abs(qGreen(p) - qGreen(ink)) +
                    std::abs(qBlue(p) - qBlue(ink)) < 60) {
                // The first match fixes the left end once, while each later matching column moves
                // the right end on.
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}
}

// Draws one quote under each row of settings. Checks common to the three layouts come first: a
// clean status item, the measured widths, the picture size, the outline and the right end. The
// switch then probes pixels and text positions that depend on the layout.
TEST_F(PictureTest, QuotePillLayoutsSignsAndGreyscale)
{
    // TwoPart has the symbol on light grey at the left and the price on its own colour at the
    // right. The other two are a single coloured pill holding just the symbol or just the price
    // text.
    enum Layout { TwoPart, SymbolOnly, NoSymbol };
    struct Case {
        const char* name;
        const char* showsymbol;
        const char* showprice;
        const char* showchange;
        const char* percentage;
        const char* greyscale;   // nullptr: the key is missing
        const char* change;
        Layout layout;
        QRgb priceColour;        // the price part, or the whole pill in the symbol-only layout
    };
    // The sign in the change text picks the colour: a plus gives green even when a minus follows,
    // as in "+-1", and a text with neither sign gives light grey. Greyscale turns the price part
    // and the pill without a symbol dark grey, but the symbol-only pill keeps its red. A missing
    // greyscale key acts like "False".
    const Case cases[] = {
        {"rise", "True", "True", "True", "False", "False", "+1.25", TwoPart, kGreen},
        {"fall", "True", "True", "True", "False", "False", "-1.25", TwoPart, kRed},
        {"unchanged", "True", "True", "True", "False", "False", ".00", TwoPart, kLightGrey},
        {"both signs", "True", "True", "True", "False", "False", "+-1", TwoPart, kGreen},
        {"greyscale rise", "True", "True", "True", "True", "True", "+1.25", TwoPart, kDarkGrey},
        {"greyscale missing", "True", "True", "False", "False", nullptr, "-1.25", TwoPart, kRed},
        {"change only", "True", "False", "True", "True", "False", "-1.25", TwoPart, kRed},
        {"symbol only rise", "True", "False", "False", "False", "False", "+1.25", SymbolOnly, kGreen},
        {"symbol only greyscale", "True", "False", "False", "True", "True", "-1.25", SymbolOnly, kRed},
        {"symbol only grey", "True", "False", "False", "False", "True", ".00", SymbolOnly, kLightGrey},
        {"no symbol rise", "False", "True", "True", "True", "False", "+1.25", NoSymbol, kGreen},
        {"no symbol greyscale", "False", "True", "False", "False", "True", "-1.25", NoSymbol, kDarkGrey},
        {"no symbol change only", "False", "False", "True", "False", "False", "-1.25", NoSymbol, kRed},
    };
    const QString symbol = QStringLiteral("AAPL");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetDisplay(c.showsymbol, c.showprice, c.showchange, c.percentage);
        if (c.greyscale) {
            app->PrefsDictionary->SetValue(QStringLiteral("greyscale"), QString::fromLatin1(c.greyscale));
        } else {
            // The same settings without "greyscale".
            auto d = std::make_shared<Dictionary>();
            for (const char* k : {"showsymbol", "showprice", "showchange", "percentage"})
                d->SetValue(QLatin1String(k), app->PrefsDictionary->Value(QLatin1String(k)));
            // This dictionary stays in use for the rows that follow, which is harmless because
            // each of them sets "greyscale" again.
            app->PrefsDictionary = d;
        }
        DirtyStatusItem();
        StockPriceGraphicCreator creator;
        creator.DRAWPICTURE(symbol, QStringLiteral("172.50"), QString::fromLatin1(c.change),
                            QStringLiteral("+.73%"));
        ExpectCleanStatusItem();

        const int sw = BoldWidth(symbol);
        const int pw = BoldWidth(creator.Price);
        // The creator keeps its measurements after drawing, so they can be compared with widths
        // measured independently by BoldWidth.
        EXPECT_EQ(creator.SymbolWidth, sw);
        EXPECT_EQ(creator.PriceWidth, pw);
        // For a symbol 30 pixels wide and a price text 70 wide, the pictures are 30 + 70 + 20 =
        // 120, 30 + 10 = 40 and 70 + 15 = 85 pixels wide.
        const int width = c.layout == TwoPart ? sw + pw + 20 : c.layout == SymbolOnly ? sw + 10 : pw + 15;
        EXPECT_EQ(creator.PicWidth, width);

        const QImage img = Shown();
        // The probe positions below are worked out from this width, so a wrong size has to end the
        // test here.
        ASSERT_EQ(img.width(), width);
        ASSERT_EQ(img.height(), 16);
        // With the price off, the price text begins with a blank: its ink starts later.
        const int lead = creator.Price.startsWith(QLatin1Char(' ')) ? BoldWidth(QStringLiteral(" ")) : 0;
        ExpectTransparentCorners(img);
        ExpectColour(img, width / 2, 0, kDarkGrey, "top outline");
        ExpectColour(img, width / 2, 15, kDarkGrey, "bottom outline");
        ExpectColour(img, 0, 8, kDarkGrey, "left outline");
        ExpectColour(img, width - 1, 8, kDarkGrey, "right outline");
        // Two columns in from the right outline there is fill but no text, so the colour can be
        // compared exactly.
        ExpectColour(img, width - 3, 8, c.priceColour, "right end");

        switch (c.layout) {
        case TwoPart: {
            ExpectColour(img, 3, 8, kLightGrey, "symbol part");
            ExpectColour(img, 3, 2, kLightGrey, "symbol part, top");
            // The price part starts at sw + 10 with its own outline. With a symbol 30 wide, column
            // 38 is still light grey, column 40 is outline and column 42 is price colour; the
            // remaining width is pw + 10.
            ExpectColour(img, sw + 8, 8, kLightGrey, "between the parts");
            ExpectColour(img, sw + 10, 8, kDarkGrey, "price part outline");
            ExpectColour(img, sw + 12, 8, c.priceColour, "price part");
            // The search stops before the price part. The dark grey outline at the left is too far
            // from black to be counted as ink.
            const auto symbolInk = InkColumns(img, 0, sw + 10, qRgb(0, 0, 0));
            EXPECT_GE(symbolInk.first, 5);
            EXPECT_LE(symbolInk.first, 8);
            const auto priceInk = InkColumns(img, sw + 11, width, qRgb(255, 255, 255));
            // The range of a few pixels leaves room for the blank edge of a glyph and for blurred
            // pixels that InkColumns skips. A leading blank in the price text moves both limits by
            // its width.
            EXPECT_GE(priceInk.first, sw + 14 + lead);
            EXPECT_LE(priceInk.first, sw + 18 + lead);
            break;
        }
        case SymbolOnly: {
            ExpectColour(img, 2, 8, c.priceColour, "whole pill");
            const auto ink = InkColumns(img, 1, width - 1, qRgb(255, 255, 255));
            EXPECT_GE(ink.first, 4);
            EXPECT_LE(ink.first, 7);
            break;
        }
        case NoSymbol: {
            ExpectColour(img, 3, 8, c.priceColour, "whole pill");
            const auto ink = InkColumns(img, 1, width - 1, qRgb(255, 255, 255));
            // The same shift applies here: with the price off, the text starts with a blank that
            // is measured but leaves no ink.
            EXPECT_GE(ink.first, 6 + lead);
            EXPECT_LE(ink.first, 10 + lead);
            break;
        }
        }
    }
}

// Checks how the creator joins price, change and percentage into its Price text, with the symbol
// on throughout.
TEST_F(PictureTest, PriceTextForEveryCombination)
{
    struct Case {
        const char* showprice;
        const char* showchange;
        const char* percentage;
        const char* expected;
    };
    // A blank stands before the change or the lone percentage even when no price precedes it.
    // Brackets appear just when the percentage follows a change: "172.50 +1.25 (+.73%)" against
    // "172.50 +.73%".
    const Case cases[] = {
        {"True", "True", "False", "172.50 +1.25"},
        {"True", "True", "True", "172.50 +1.25 (+.73%)"},
        {"True", "False", "False", "172.50"},
        {"True", "False", "True", "172.50 +.73%"},
        {"False", "True", "False", " +1.25"},
        {"False", "True", "True", " +1.25 (+.73%)"},
        {"False", "False", "False", ""},
        {"False", "False", "True", " +.73%"},
        // A value other than "True" and "False" fails both tests: no percent at all.
        {"True", "Yes", "True", "172.50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.showprice << " " << c.showchange << " " << c.percentage);
        SetDisplay("True", c.showprice, c.showchange, c.percentage);
        StockPriceGraphicCreator creator;
        creator.DRAWPICTURE(QStringLiteral("AAPL"), QStringLiteral("172.50"), QStringLiteral("+1.25"),
                            QStringLiteral("+.73%"));
        EXPECT_EQ(creator.Price, QString::fromLatin1(c.expected));
        // The blank in front of the change counts in the measured width.
        EXPECT_EQ(creator.PriceWidth, BoldWidth(QString::fromLatin1(c.expected)));
    }
}

// When the settings match no layout, the old picture has to stay, while the title and highlight
// are still cleared. The test then checks that this state blocks neither a menu rebuild nor a
// later drawing.
TEST_F(PictureTest, NoLayoutKeepsThePictureShownAndTheNextDrawingWorks)
{
    // A message is drawn first so that there is a picture to keep; the later comparisons are of
    // the image object itself, not of its pixels.
    StockPriceGraphicCreator().ShowStatusMessage(QStringLiteral("Loading..."), QStringLiteral("Grey"));
    const auto before = app->StockMenu->image();
    ASSERT_TRUE(before);

    struct Case {
        const char* name;
        const char* showsymbol;
        const char* showprice;
        const char* showchange;
    };
    // "Maybe" fails the test for "True" as well as the one for "False", so neither branch applies.
    // In the third row the change is "False" too, because a change that is on would be enough for
    // the two-part pill.
    const Case cases[] = {
        {"all off", "False", "False", "False"},
        {"symbol neither true nor false", "Maybe", "True", "True"},
        {"price neither true nor false", "True", "Maybe", "False"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The percentage is on in each row, which shows that it does not bring up a pill by
        // itself.
        SetDisplay(c.showsymbol, c.showprice, c.showchange, "True");
        DirtyStatusItem();
        StockPriceGraphicCreator creator;
        creator.DRAWPICTURE(QStringLiteral("AAPL"), QStringLiteral("172.50"), QStringLiteral("+1.25"),
                            QStringLiteral("+.73%"));
        EXPECT_EQ(creator.PicWidth, 0);
        EXPECT_EQ(app->StockMenu->image(), before);
        ExpectCleanStatusItem();
    }

    // A full rebuild still installs its new menu.
    app->DataFetcher = std::make_shared<ClassStockDataRetriever>();
    app->DataFetcher->StockSymbol = QStringLiteral("AAPL");
    app->PrefsDictionary->SetValue(QStringLiteral("stocksymbols"), QStringLiteral("AAPL"));
    SetDisplay("False", "False", "False", "False");
    const auto menuBefore = app->StockMenu->Menu();
    // PublishMenu also draws the picture. With the display settings off that drawing leaves the
    // image alone, but the menu must still be replaced.
    MenuUpdater().PublishMenu();
    EXPECT_NE(app->StockMenu->Menu(), menuBefore);
    EXPECT_EQ(app->StockMenu->Menu()->Item(0)->Title, QStringLiteral("Symbol: \t\tAAPL"));
    EXPECT_EQ(app->StockMenu->image(), before);

    SetDisplay("True", "True", "True", "False");
    StockPriceGraphicCreator().DRAWPICTURE(QStringLiteral("AAPL"), QStringLiteral("172.50"),
                                           QStringLiteral("+1.25"), QStringLiteral("+.73%"));
    ASSERT_NE(app->StockMenu->image(), before);
    // The percentage is off again, so the price text is "172.50 +1.25" and the two-part width
    // applies.
    EXPECT_EQ(Shown().width(), BoldWidth("AAPL") + BoldWidth("172.50 +1.25") + 20);
}

// Messages use a single light grey pill. Its width comes from the bold measure although the text
// is drawn plain, so some room is left over at the right.
TEST_F(PictureTest, StatusMessages)
{
    for (const char* text : {"Loading...", "No Connection", "Connection Error"}) {
        const QString message = QString::fromLatin1(text);
        SCOPED_TRACE(text);
        DirtyStatusItem();
        StockPriceGraphicCreator().ShowStatusMessage(message, QStringLiteral("Grey"));
        ExpectCleanStatusItem();

        const QImage img = Shown();
        const int width = BoldWidth(message) + 15;
        ASSERT_EQ(img.width(), width);
        ASSERT_EQ(img.height(), 16);
        ExpectTransparentCorners(img);
        ExpectColour(img, 4, 8, kLightGrey, "left of the message");
        ExpectColour(img, width - 3, 8, kLightGrey, "right of the message");
        ExpectColour(img, width / 2, 0, kDarkGrey, "top outline");
        ExpectColour(img, 0, 8, kDarkGrey, "left outline");

        // Plain black text from x = 9: it ends where the plain width says, short of the bold one.
        const auto ink = InkColumns(img, 1, width - 1, qRgb(0, 0, 0));
        EXPECT_GE(ink.first, 9);
        EXPECT_LE(ink.first, 11);
        // Text from x = 9 can end no further right than 9 plus its plain width, rounded up to
        // whole pixels. The next check makes sure that the bold width is larger, since otherwise
        // this limit could not tell the two faces apart.
        EXPECT_LE(ink.second, 9 + int(std::ceil(PlainWidth(message))));
        EXPECT_LT(PlainWidth(message), BoldWidth(message));
    }
}

TEST_F(PictureTest, EveryRebuildOfTheMenuDrawsItsPicture)
{
    // The failure states and the full rebuild all clear the title and the highlight mode.
    app->DataFetcher = std::make_shared<ClassStockDataRetriever>();
    app->DataFetcher->StockSymbol = QStringLiteral("GOOG");
    app->DataFetcher->StockPrice = QStringLiteral("500.00");
    app->DataFetcher->DayChange = QStringLiteral("-3.00");
    app->DataFetcher->DayPercentChange = QStringLiteral("-.60%");
    app->MyTimer = std::make_shared<ClassPriceUpdateTimer>();
    Dictionary& d = *app->PrefsDictionary;
    d.SetValue(QStringLiteral("stocksymbols"), QStringLiteral("GOOG"));
    d.SetValue(QStringLiteral("stocknames"), QStringLiteral("Google"));
    d.SetValue(QStringLiteral("selection"), QStringLiteral("GOOG"));
    MenuUpdater updater;
    struct Step {
        const char* name;
        void (MenuUpdater::*call)();
        int width;
    };
    // The two failure states show a message, hence bold width plus 15; the full rebuild shows the
    // two-part quote, hence plus 20. PublishMenu comes last because the pixel check after the loop
    // needs the quote still on display.
    const Step steps[] = {
        {"no connection", &MenuUpdater::IndicateNoConnection, BoldWidth("No Connection") + 15},
        {"connection error", &MenuUpdater::IndicateConnectionError, BoldWidth("Connection Error") + 15},
        {"normal", &MenuUpdater::PublishMenu, BoldWidth("GOOG") + BoldWidth("500.00 -3.00") + 20},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        DirtyStatusItem();
        (updater.*s.call)();
        ExpectCleanStatusItem();
        EXPECT_EQ(Shown().width(), s.width);
    }
    // This is the column just inside the price part, as in the layout test; the change of -3.00
    // makes it red.
    EXPECT_EQ(Shown().pixel(BoldWidth("GOOG") + 12, 8) & 0xFFFFFFu, kRed & 0xFFFFFFu);
}

// The mask works in reverse of an alpha channel: the darker its pixel, the more opaque the result.
TEST(NSImageTest, MaskDecidesOpacity)
{
    auto picture = NewPicture(4, 2, 16);
    auto mask = NewPicture(4, 2, 16);
    picture->GetGraphics().ForeColor = QColor(10, 20, 30);
    picture->GetGraphics().FillRect(0, 0, 4, 2);
    mask->GetGraphics().ForeColor = QColor(0, 0, 0);
    // New pictures are white, so mask pixels that are not painted stay transparent. Here columns 0
    // and 1 become black, and then the single pixel (2, 0) becomes grey.
    mask->GetGraphics().FillRect(0, 0, 2, 2);
    mask->GetGraphics().ForeColor = QColor(128, 128, 128);
    mask->GetGraphics().FillRect(2, 0, 1, 1);
    const QImage img = NSImageMBS(picture, mask).Image();
    ASSERT_EQ(img.size(), QSize(4, 2));
    EXPECT_EQ(img.pixel(0, 0), qRgba(10, 20, 30, 255));   // black: opaque
    EXPECT_EQ(qAlpha(img.pixel(3, 1)), 0);                // white: transparent
    // Opacity is 255 minus the grey level: 255 - 128 = 127.
    EXPECT_EQ(qAlpha(img.pixel(2, 0)), 127);              // grey: in between
    EXPECT_TRUE(NSImageMBS(nullptr, mask).Image().isNull());
}

TEST(PictureDrawingTest, NewPicturesAreWhiteAndDrawingIsExact)
{
    // A width of 0 gives a null pointer and no picture, so callers have to test the result before
    // using it.
    EXPECT_EQ(NewPicture(0, 16, 16), nullptr);
    auto pic = NewPicture(30, 16, 16);
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->Image().pixel(29, 15), qRgb(255, 255, 255));
    Graphics& g = pic->GetGraphics();
    g.ForeColor = QColor(35, 173, 44);
    g.FillRoundRect(0, 0, 30, 16, 10, 10);
    g.ForeColor = QColor(125, 125, 125);
    // The outline uses the same rectangle as the fill and must come second, because it paints over
    // the outer ring of the filled shape.
    g.DrawRoundRect(0, 0, 30, 16, 10, 10);
    const QImage& img = pic->Image();
    // The outline covers exactly the outer ring of pixels; the fill is exact inside it.
    EXPECT_EQ(img.pixel(15, 0), qRgb(125, 125, 125));
    EXPECT_EQ(img.pixel(15, 1), qRgb(35, 173, 44));
    EXPECT_EQ(img.pixel(0, 8), qRgb(125, 125, 125));
    EXPECT_EQ(img.pixel(1, 8), qRgb(35, 173, 44));
    EXPECT_EQ(img.pixel(0, 0), qRgb(255, 255, 255));   // outside the arc
    // Text size is in points at 72 to the inch: 11-point text fits above a baseline at 12.
    g.TextSize = 11;
    g.Bold = true;
    // The limits are wide because glyph widths differ between fonts; they catch text scaled to a
    // clearly different size.
    EXPECT_GT(g.StringWidth(QStringLiteral("AAPL")), 15);
    EXPECT_LT(g.StringWidth(QStringLiteral("AAPL")), 40);
}
