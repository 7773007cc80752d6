#pragma once
// Draws the status item's picture: the quote pill, or a grey status message pill.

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
};
