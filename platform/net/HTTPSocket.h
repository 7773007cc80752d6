#pragma once
// The framework's HTTP client socket on QNetworkAccessManager.

#include <QList>
#include <QPair>
#include <QByteArray>
#include <QString>
#include <memory>

class QNetworkReply;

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

    // Starts an asynchronous GET and returns at once. A request still in flight is abandoned:
    // its reply raises no event. Redirects are not followed; no request header of the
    // program's own is sent (nor cookies). Characters that cannot stand in a request line are
    // percent-encoded; a "#" ends the address and starts its fragment, which is not sent.
    void Get(const QString& url);
    // Abandons the request in flight, if any: it raises no event, and the socket no longer
    // keeps itself alive for it.
    void Close();

    // The whole reply body arrived, whatever the HTTP status. The body is read as it comes and
    // never held beyond kMaximumBodySize: a longer one fails with kErrorOther as soon as it
    // passes that size, whether or not the reply announced its length.
    virtual void Event_PageReceived(const QString& url, int httpStatus,
                                    const InternetHeaders& headers, const QString& content);
    // The request failed. 103: the host cannot be reached (name not resolved, network
    // unreachable). Other codes for other failures (refused, reset, timeout, ...).
    virtual void Event_Error(int code);

    // How long a request may take in all, from Get to the last byte of its reply, before it is
    // abandoned with kErrorTimedOut; 60 seconds unless changed. Applies to the next Get.
    int Deadline() const;
    void SetDeadline(int ms);

    // Error codes passed to Event_Error.
    static constexpr int kErrorNoConnection = 103;   // name not resolved, network unreachable
    static constexpr int kErrorConnectionLost = 102; // refused, closed or reset by the other end
    static constexpr int kErrorTimedOut = 104;       // the reply did not end within the deadline
    static constexpr int kErrorOther = 100;          // anything else (bad address, protocol, TLS)
    // A reply body larger than this fails with kErrorOther.
    static constexpr qint64 kMaximumBodySize = 8 * 1024 * 1024;
    static constexpr int kDefaultDeadline = 60000;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
