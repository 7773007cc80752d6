/*
 * Gives fixed answers: not connected, and a null string for each lookup.
 */
#include "Network.h"

namespace Network {
bool IsConnected() { return false; }
QString LookupIPAddress(const QString&) { return QString(); }
void SetConnectedForTesting(std::optional<bool>) {}
}
