#include "ClassPriceUpdateTimer.h"

void ClassPriceUpdateTimer::Event_Action() {}
void ClassPriceUpdateTimer::RapidCheck() {}
void ClassPriceUpdateTimer::NormalCheck() {}
void ClassPriceUpdateTimer::StartTimer() {}
