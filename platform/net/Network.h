#pragma once
// Network state and host-name lookup.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QObject;

namespace Network {
// Whether the machine has a network connection: an interface other than loopback is up,
// running and has an address.
bool IsConnected();

// How long a lookup may wait for the resolver before it counts as unresolved.
constexpr int kLookupLimitMs = 5000;

// Resolves the name without blocking the event loop: the resolver is asked on a thread of its
// own, and `done` is called later from the event loop with the address as text, or the empty
// text when the name cannot be resolved or the resolver has not answered within `limitMs`.
// `done` is called exactly once, unless `context` is destroyed first; then it is never called.
void LookupIPAddress(const QString& hostName, const QObject* context,
                     std::function<void(const QString& address)> done, int limitMs = kLookupLimitMs);
// The same, with every address the resolver gives for the name, in its order (none when the
// name cannot be resolved in time).
void LookupIPAddresses(const QString& hostName, const QObject* context,
                       std::function<void(const QStringList& addresses)> done, int limitMs = kLookupLimitMs);

// Substitution point: fixes what IsConnected answers (std::nullopt restores the real test).
void SetConnectedForTesting(std::optional<bool> connected);
}
