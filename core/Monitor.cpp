#include "Monitor.h"

void Monitor::Event_WakeUp() {}
