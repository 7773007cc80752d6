#include "StockPriceGraphicCreator.h"

void StockPriceGraphicCreator::DRAWPICTURE(const QString&, const QString&, const QString&, const QString&) {}
void StockPriceGraphicCreator::DrawGreyBackground() {}
void StockPriceGraphicCreator::DrawColoredBackground() {}
void StockPriceGraphicCreator::DrawDarkGreyBorder() {}
void StockPriceGraphicCreator::DrawString() {}
void StockPriceGraphicCreator::DetermineStringWidths() {}
void StockPriceGraphicCreator::CreateMyPic() {}
void StockPriceGraphicCreator::DrawMask() {}
void StockPriceGraphicCreator::AdjustPrice() {}
void StockPriceGraphicCreator::ShowStatusMessage(const QString&, const QString&) {}
