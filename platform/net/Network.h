#pragma once
// Network state and host-name lookup.

#include <QString>
#include <optional>

namespace Network {
// Whether the machine has a network connection: an interface other than loopback is up,
// running and has an address.
bool IsConnected();
// Resolves the name (blocking); the address as text, or the empty text.
QString LookupIPAddress(const QString& hostName);

// Substitution point: fixes what IsConnected answers (std::nullopt restores the real test).
void SetConnectedForTesting(std::optional<bool> connected);
}
