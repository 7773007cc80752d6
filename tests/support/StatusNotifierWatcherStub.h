#pragma once
// A StatusNotifierWatcher with a registered host, on the session bus: what a panel that shows
// D-Bus status items offers. It serves from a thread of its own, so that blocking calls from
// the test's main thread are answered. Records the items that register with it.

#include <QString>
#include <QStringList>
#include <memory>

class StatusNotifierWatcherStub {
public:
    StatusNotifierWatcherStub();
    ~StatusNotifierWatcherStub();

    // Whether it owns the watcher's name on the bus.
    bool Running() const;
    QStringList RegisteredItems() const;

    class Thread;

private:
    std::unique_ptr<Thread> mThread;
};
