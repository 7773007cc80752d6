/*
 * Gives the socket its private Impl and empty base event handlers, which subclasses override to
 * receive replies and failures.
 */
#include "HTTPSocket.h"

struct HTTPSocket::Impl {};

QString InternetHeaders::Value(const QString&) const { return QString(); }
HTTPSocket::HTTPSocket() : d(std::make_unique<Impl>()) {}
HTTPSocket::~HTTPSocket() = default;
void HTTPSocket::Get(const QString&) {}
void HTTPSocket::Event_PageReceived(const QString&, int, const InternetHeaders&, const QString&) {}
void HTTPSocket::Event_Error(int) {}
