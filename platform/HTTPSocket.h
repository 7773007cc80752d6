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
    QString Value(const QString& name) const;
};

// Subclasses handle Event_PageReceived and Event_Error. A socket made by std::make_shared
// keeps itself alive while a request is in flight, so that its events are delivered even
// when nobody else holds it.
class HTTPSocket : public std::enable_shared_from_this<HTTPSocket> {
public:
    HTTPSocket();
    virtual ~HTTPSocket();

    HTTPSocket(const HTTPSocket&) = delete;
    HTTPSocket& operator=(const HTTPSocket&) = delete;

    // Starts an asynchronous GET and returns at once. A request still in flight is abandoned:
    // its reply raises no event. Redirects are not followed; no request header of the
    // program's own is sent.
    void Get(const QString& url);

    // The whole reply body arrived, whatever the HTTP status.
    virtual void Event_PageReceived(const QString& url, int httpStatus,
                                    const InternetHeaders& headers, const QString& content);
    // The request failed. 103: the host cannot be reached (name not resolved, network
    // unreachable). Other codes for other failures (refused, reset, timeout, ...).
    virtual void Event_Error(int code);

    // Error codes passed to Event_Error.
    static constexpr int kErrorNoConnection = 103;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
