#pragma once
// The framework's HTTP client socket: HTTP/1.1 over a QTcpSocket, driven by the event loop, with
// every byte of the reply read within bounds (see HTTPReplyReader.h).

#include <QList>
#include <QPair>
#include <QByteArray>
#include <QString>
#include <memory>

class InternetHeaders {
public:
    QList<QPair<QByteArray, QByteArray>> Entries;
    // The value of the first header of that name (letter case ignored); empty when absent.
    QString Value(const QString& name) const;
};

// Subclasses handle Event_PageReceived and Event_Error. A socket made by std::make_shared
// keeps itself alive while a request is in flight, so that its events are delivered even
// when nobody else holds it; it lets go once the event has been handled. A socket destroyed
// while a request is in flight raises nothing.
class HTTPSocket : public std::enable_shared_from_this<HTTPSocket> {
public:
    HTTPSocket();
    virtual ~HTTPSocket();

    HTTPSocket(const HTTPSocket&) = delete;
    HTTPSocket& operator=(const HTTPSocket&) = delete;

    // Starts an asynchronous GET of an "http" address and returns at once. A request still in
    // flight is abandoned at once: its connection (or its name lookup) is dropped and its reply
    // raises no event. The host's name is looked up with Network::LookupIPAddresses (an address
    // needs none) and its addresses are tried in turn. Redirects are not followed; no request
    // header of the program's own is sent (nor cookies, nor offered content codings): only
    // Host, a User-Agent and "Connection: close". Characters that cannot stand in a request
    // line are percent-encoded; a "#" ends the address and starts its fragment, which is not
    // sent.
    void Get(const QString& url);
    // Abandons the request in flight, if any: it raises no event, and the socket no longer
    // keeps itself alive for it.
    void Close();

    // The whole reply arrived, whatever the HTTP status: its body decoded from the content
    // coding (gzip, deflate) and from the character set its Content-Type names. Interim 1xx
    // replies are passed over.
    virtual void Event_PageReceived(const QString& url, int httpStatus,
                                    const InternetHeaders& headers, const QString& content);
    // The request failed, with one of the error codes below. Raised from the event loop, after
    // Get has returned.
    virtual void Event_Error(int code);

    // How long a request may take in all, from Get to the last byte of its reply, before it is
    // abandoned with kErrorTimedOut; 60 seconds unless changed. Applies to the next Get.
    int Deadline() const;
    void SetDeadline(int ms);

    // Error codes passed to Event_Error.
    // The host cannot be reached: its name is not resolved (within the lookup's wait) or is no
    // host name, the network is unreachable.
    static constexpr int kErrorNoConnection = 103;
    // The connection was refused, or closed or broken by the other end before any byte of a
    // reply came.
    static constexpr int kErrorConnectionLost = 102;
    // The request (lookup, connection and the whole reply) did not end within the deadline.
    static constexpr int kErrorTimedOut = 104;
    // A reply came but cannot be read whole: its body passes kMaximumBodySize (as it comes or
    // once decoded, or by the length it announces), its status line and headers pass their
    // bound, it was cut short (the connection ended within the headers, or before the length
    // or the chunks it announced had come), it is not HTTP, or its content coding is unknown
    // or its compressed data is corrupt or incomplete. Also an address that cannot be
    // requested (its scheme is not "http").
    static constexpr int kErrorUnreadableReply = 100;
    // The most a reply body may hold, as it comes and once decoded; the reader fails as soon as
    // it is passed or announced, and never holds more.
    static constexpr qint64 kMaximumBodySize = 8 * 1024 * 1024;
    static constexpr int kDefaultDeadline = 60000;

private:
    void Deliver(quint64 generation);

    struct Impl;
    std::unique_ptr<Impl> d;
};
