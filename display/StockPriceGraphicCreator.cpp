#include "StockPriceGraphicCreator.h"

#include <cmath>

#include "App.h"
#include "Dictionary.h"
#include "NSImageMBS.h"
#include "NSStatusItemMBS.h"
#include "Picture.h"
#include "TextFunctions.h"

namespace {
const QColor Green(35, 173, 44);
const QColor Red(211, 65, 38);
const QColor LightGrey(192, 192, 192);
const QColor DarkGrey(125, 125, 125);
const QColor White(255, 255, 255);
const QColor Black(0, 0, 0);

constexpr int kHeight = 16;
constexpr int kDepth = 16;
constexpr int kArc = 10;
constexpr int kTextSize = 11;
constexpr int kBaseline = 12;
// The widest a text of the quote picture may be, so that no quote can make the picture wider
// than 2 x 300 + 20 pixels; a longer text is cut and ends in an ellipsis.
constexpr int kWidestText = 300;
// No glyph of the bold 11-point text is narrower than half a pixel: longer texts are cut to
// this many characters before they are measured at all.
constexpr qsizetype kMostCharacters = 2 * kWidestText;

QString Setting(const char* key)
{
    return VariantToText(App().PrefsDictionary->Value(QLatin1String(key)));
}

bool IsTrue(const char* key)
{
    return Setting(key) == QLatin1String("True");
}

// Not the opposite of IsTrue: a setting that is neither "True" nor "False" fails both tests.
bool IsFalse(const char* key)
{
    return Setting(key) == QLatin1String("False");
}

bool Greyscale()
{
    // Lookup supplies "False" when the key is absent, so colour is the default.
    return VariantToText(App().PrefsDictionary->Lookup(QStringLiteral("greyscale"), QStringLiteral("False"))) ==
           QLatin1String("True");
}

// The symbol alone: "showsymbol" on, "showprice" and "showchange" off.
bool SymbolOnly()
{
    return IsTrue("showsymbol") && IsFalse("showprice") && IsFalse("showchange");
}

// A measured width in whole pixels; a fraction of a pixel counts as a whole one, so the text
// never runs into the margin.
int WholePixels(double width)
{
    return int(std::ceil(width));
}

// The text, or as much of it as fits the widest text followed by an ellipsis.
QString FittingText(const Graphics& g, const QString& text)
{
    if (text.size() <= kMostCharacters && g.StringWidth(text) <= kWidestText)
        return text;
    const QString ellipsis = QStringLiteral("\u2026");
    // The longest start of the text that fits with the ellipsis.
    qsizetype fits = 0;
    qsizetype tooLong = std::min(text.size(), kMostCharacters) + 1;
    while (tooLong - fits > 1) {
        const qsizetype middle = (fits + tooLong) / 2;
        if (g.StringWidth(text.left(middle) + ellipsis) <= kWidestText)
            fits = middle;
        else
            tooLong = middle;
    }
    if (fits > 0 && text.at(fits - 1).isHighSurrogate())
        --fits;   // not half a character
    return text.left(fits) + ellipsis;
}

std::shared_ptr<Picture> MeasuringPicture()
{
    auto picture = NewPicture(100, kHeight, kDepth);
    Graphics& g = picture->GetGraphics();
    // Bold and size must match those set in CreateMyPic, or the measured widths would not fit the
    // drawn text.
    g.Bold = true;
    g.TextSize = kTextSize;
    return picture;
}

void FillPill(const std::shared_ptr<Picture>& picture, int left, int width, const QColor& colour)
{
    // NewPicture may have given no picture, for the mask as well as for the pill.
    if (!picture)
        return;
    Graphics& g = picture->GetGraphics();
    g.ForeColor = colour;
    g.FillRoundRect(left, 0, width, kHeight, kArc, kArc);
}

void OutlinePill(const std::shared_ptr<Picture>& picture, int left, int width)
{
    if (!picture)
        return;
    Graphics& g = picture->GetGraphics();
    g.ForeColor = DarkGrey;
    g.DrawRoundRect(left, 0, width, kHeight, kArc, kArc);
}
}

// Uses the text of the change, not a number: "+1.20" is green, "-0.35" red, and "0.00" or an empty
// text light grey.
QColor StockPriceGraphicCreator::SignColour() const
{
    if (InStr(Change, QStringLiteral("+")) > 0)
        return Green;
    if (InStr(Change, QStringLiteral("-")) > 0)
        return Red;
    return LightGrey;
}

void StockPriceGraphicCreator::DRAWPICTURE(const QString& symbol, const QString& price, const QString& change,
                                           const QString& percentChange)
{
    Symb = symbol;
    Price = price;
    Change = change;
    PercentChange = percentChange;
    // The order matters from here on: the widths are measured on the assembled text, the picture
    // needs the widths, and later drawing covers earlier drawing.
    AdjustPrice();
    DetermineStringWidths();
    CreateMyPic();
    DrawGreyBackground();
    DrawColoredBackground();
    DrawDarkGreyBorder();
    DrawString();
    DrawMask();
    HandOver(PicWidth);
}

void StockPriceGraphicCreator::AdjustPrice()
{
    const bool showPrice = IsTrue("showprice");
    const bool showChange = IsTrue("showchange");
    const bool percentage = IsTrue("percentage");
    QString text;
    if (showPrice)
        text += Price;
    if (showChange)
        text += QStringLiteral(" ") + Change;
    if (percentage && showChange)
        text += QStringLiteral(" (") + PercentChange + QStringLiteral(")");
    else if (percentage && IsFalse("showchange"))
        text += QStringLiteral(" ") + PercentChange;
    Price = text;
}

void StockPriceGraphicCreator::DetermineStringWidths()
{
    TestPic = MeasuringPicture();
    const Graphics& g = TestPic->GetGraphics();
    Symb = FittingText(g, Symb);
    Price = FittingText(g, Price);
    SymbolWidth = WholePixels(g.StringWidth(Symb));
    PriceWidth = WholePixels(g.StringWidth(Price));
}

void StockPriceGraphicCreator::CreateMyPic()
{
    const bool symbol = IsTrue("showsymbol");
    const bool noSymbol = IsFalse("showsymbol");
    const bool priceOrChange = IsTrue("showprice") || IsTrue("showchange");
    // The 20 is a margin of 10 for the symbol part and 10 for the price part. With widths 30 and
    // 60 the picture is 110 wide.
    if (symbol && priceOrChange)
        PicWidth = SymbolWidth + PriceWidth + 20;
    else if (SymbolOnly())
        PicWidth = SymbolWidth + 10;
    else if (noSymbol && priceOrChange)
        PicWidth = PriceWidth + 15;

    // If no branch applied, PicWidth is still 0 and there is no picture; the drawing steps then
    // return early.
    MyPic = NewPicture(PicWidth, kHeight, kDepth);
    if (!MyPic)
        return;
    MyPic->Transparent = 1;
    Graphics& g = MyPic->GetGraphics();
    g.Bold = true;
    g.TextSize = kTextSize;
}

void StockPriceGraphicCreator::DrawGreyBackground()
{
    if (!MyPic)
        return;
    Graphics& g = MyPic->GetGraphics();
    // Without a symbol no colour is chosen here, because the coloured pill then covers the full
    // width.
    if (SymbolOnly())
        g.ForeColor = SignColour();
    else if (IsTrue("showsymbol"))
        g.ForeColor = LightGrey;
    g.FillRoundRect(0, 0, PicWidth, kHeight, kArc, kArc);
}

void StockPriceGraphicCreator::DrawColoredBackground()
{
    if (!MyPic)
        return;
    const QColor colour = Greyscale() ? DarkGrey : SignColour();
    int left = 0;
    int width = PriceWidth + 15;
    if (IsTrue("showsymbol")) {
        // With symbol width 30 and price width 60, the pill starts at 40 and is 70 wide, ending
        // exactly at the picture's edge, 110. With the symbol alone, this start equals PicWidth,
        // so the pill falls outside the picture.
        left = SymbolWidth + 10;
        width = PriceWidth + 10;
    }
    FillPill(MyPic, left, width, colour);
    OutlinePill(MyPic, left, width);
}

void StockPriceGraphicCreator::DrawDarkGreyBorder()
{
    // Drawn after both fills, which would otherwise cover parts of the outline.
    OutlinePill(MyPic, 0, PicWidth);
}

void StockPriceGraphicCreator::DrawString()
{
    if (!MyPic)
        return;
    Graphics& g = MyPic->GetGraphics();
    g.TextSize = kTextSize;
    if (SymbolOnly()) {
        g.ForeColor = White;
        g.DrawString(Symb, 5, kBaseline, 0, false);
    } else if (IsTrue("showsymbol")) {
        g.ForeColor = Black;
        g.DrawString(Symb, 6, kBaseline, 0, false);
        g.ForeColor = White;
        // Five pixels inside the coloured pill, which starts at SymbolWidth + 10; the pill's width
        // leaves another five after the text.
        g.DrawString(Price, SymbolWidth + 15, kBaseline, 0, false);
    } else {
        g.ForeColor = White;
        g.DrawString(Price, 7, kBaseline, 0, false);
    }
}

void StockPriceGraphicCreator::DrawMask()
{
    // The mask must have the picture's size and the same rounded shape, as the two are combined
    // into one image.
    m = NewPicture(PicWidth, kHeight, kDepth);
    FillPill(m, 0, PicWidth, Black);
}

void StockPriceGraphicCreator::ShowStatusMessage(const QString& message, const QString& colourWord)
{
    // Every message is shown on the light-grey pill, whatever the colour word.
    Q_UNUSED(colourWord);
    TestPic = MeasuringPicture();
    const int w = WholePixels(TestPic->GetGraphics().StringWidth(message));
    // The text starts at 9, so 6 pixels remain to its right: a message 80 wide gives a pill of 95.
    const int width = w + 15;

    MyPic = NewPicture(width, kHeight, kDepth);
    Graphics& g = MyPic->GetGraphics();
    g.TextSize = kTextSize;
    FillPill(MyPic, 0, width, LightGrey);
    OutlinePill(MyPic, 0, width);
    g.ForeColor = Black;
    g.DrawString(message, 9, kBaseline, 0, false);

    m = NewPicture(width, kHeight, kDepth);
    FillPill(m, 0, width, Black);
    HandOver(width);
}

void StockPriceGraphicCreator::HandOver(int width)
{
    NSStatusItemMBS& item = *App().StockMenu;
    // Clears any title text, leaving the picture to carry the whole display.
    item.SetTitle(QString());
    // Without a picture (no layout applies) the item keeps the one it shows.
    if (MyPic)
        item.SetImage(std::make_shared<NSImageMBS>(MyPic, m));
    item.SetHighlightMode(false);
    item.DrawStatusBarBackground(0, 0, width, 22, false);
}
