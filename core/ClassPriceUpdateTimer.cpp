#include "ClassPriceUpdateTimer.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "App.h"
#include "Dictionary.h"
#include "TextFunctions.h"

namespace {
constexpr int kRapidPeriod = 5000;
}

void ClassPriceUpdateTimer::Event_Action()
{
    App().GetStockData();
}

void ClassPriceUpdateTimer::RapidCheck()
{
    SetPeriod(kRapidPeriod);
}

void ClassPriceUpdateTimer::NormalCheck()
{
    SetPeriod(Interval);
}

void ClassPriceUpdateTimer::StartTimer()
{
    int minutes = 1;
    if (const auto prefs = App().PrefsDictionary)
        minutes = ToInt32(Val(VariantToText(prefs->Value(QStringLiteral("updatefrequency")))));
    // The settings store keeps the value at 1 or more; a hand-edited value too large for the
    // 32-bit millisecond period saturates at the largest one (about 24.8 days).
    minutes = std::max(minutes, 1);
    const std::int64_t wide = std::int64_t(minutes) * 60 * 1000;
    const int ms = int(std::min<std::int64_t>(wide, std::numeric_limits<int>::max()));
    SetPeriod(ms);
    Reset();
    SetMode(ModeMultiple);
    Interval = ms;
}
