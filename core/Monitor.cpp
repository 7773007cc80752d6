/*
 * Turns a wake event into the same App call that the "Update Quote" row makes.
 */
#include "Monitor.h"

#include "App.h"

void Monitor::Event_WakeUp()
{
    App().GetStockData();
}
