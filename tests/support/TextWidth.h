#pragma once
// The width of a text as the status pictures measure it: bold, size 11, in whole pixels
// (rounded up).

#include <QString>
#include <cmath>

#include "Picture.h"

inline int BoldWidth(const QString& text)
{
    auto pic = NewPicture(100, 16, 16);
    Graphics& g = pic->GetGraphics();
    g.Bold = true;
    g.TextSize = 11;
    return int(std::ceil(g.StringWidth(text)));
}
