#pragma once
// Draws the status item's picture: the quote pill, or a grey status message pill, and hands it
// to the status item. A new object is made for each drawing.
//
// When the display settings leave no layout (the picture would be 0 pixels wide), the status
// item keeps the picture it shows, so that it stays on screen and its menu within reach.

#include <QColor>
#include <QString>
#include <memory>

class Picture;

class StockPriceGraphicCreator {
public:
    virtual ~StockPriceGraphicCreator() = default;

    std::shared_ptr<Picture> MyPic;
    int PicWidth = 0;
    int SymbolWidth = 0;
    int PriceWidth = 0;
    std::shared_ptr<Picture> TestPic;
    std::shared_ptr<Picture> m;
    QString Symb;
    QString Price;
    QString Change;
    QString PercentChange;

    virtual void DRAWPICTURE(const QString& symbol, const QString& price, const QString& change,
                             const QString& percentChange);
    virtual void DrawGreyBackground();
    virtual void DrawColoredBackground();
    virtual void DrawDarkGreyBorder();
    virtual void DrawString();
    virtual void DetermineStringWidths();
    virtual void CreateMyPic();
    virtual void DrawMask();
    virtual void AdjustPrice();
    virtual void ShowStatusMessage(const QString& message, const QString& colourWord);

private:
    QColor SignColour() const;
    void HandOver(int width);
};
