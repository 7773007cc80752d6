#include "HTTPSocket.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>
#include <algorithm>

namespace {

// One manager for every socket, owned by the application object so that it goes before it.
QNetworkAccessManager* Manager()
{
    static QPointer<QNetworkAccessManager> manager;
    if (!manager)
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    return manager;
}

// Failures below HTTP: no page came (or only part of one).
bool IsTransportError(QNetworkReply::NetworkError error)
{
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied
        && error != QNetworkReply::ProxyAuthenticationRequiredError;
}

int ErrorCode(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::UnknownNetworkError:          // network unreachable
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::ProxyNotFoundError:
        return HTTPSocket::kErrorNoConnection;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
        return HTTPSocket::kErrorConnectionLost;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:      // the transfer timeout
    case QNetworkReply::ProxyTimeoutError:
        return HTTPSocket::kErrorTimedOut;
    default:
        return HTTPSocket::kErrorOther;
    }
}

QString DecodeBody(const QByteArray& body, const QByteArray& contentType)
{
    QByteArray charset;
    for (const QByteArray& part : contentType.split(';')) {
        const QByteArray p = part.trimmed();
        if (p.toLower().startsWith("charset="))
            charset = p.mid(8).trimmed().toLower();
    }
    if (charset.startsWith('"') && charset.endsWith('"') && charset.size() >= 2)
        charset = charset.mid(1, charset.size() - 2);
    if (charset == "iso-8859-1" || charset == "latin1" || charset == "us-ascii"
        || charset == "ascii" || charset == "windows-1252")
        return QString::fromLatin1(body);
    if (!charset.isEmpty() && charset != "utf-8") {
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid())
            return decoder.decode(body);
    }
    return QString::fromUtf8(body);
}

}

QString InternetHeaders::Value(const QString& name) const
{
    for (const auto& entry : Entries)
        if (QString::fromLatin1(entry.first).compare(name, Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(entry.second);
    return QString();
}

struct HTTPSocket::Impl {
    QObject context;                          // receiver of the reply's signals
    QPointer<QNetworkReply> reply;            // the request in flight
    QString url;                              // its address as given
    QByteArray body;                          // what has come of its body so far
    QTimer deadline;                          // ends the request when it takes too long
    std::shared_ptr<HTTPSocket> keepAlive;    // holds the socket while its request is in flight
    int deadlineMs = HTTPSocket::kDefaultDeadline;

    // Forgets the request in flight without raising anything.
    void Abandon()
    {
        deadline.stop();
        body = QByteArray();
        if (QNetworkReply* r = reply) {
            QObject::disconnect(r, nullptr, &context, nullptr);
            reply = nullptr;
            r->abort();
            r->deleteLater();
        }
    }

    // Takes what the reply has ready into the body; false once the body would pass the cap.
    bool ReadAvailable(QNetworkReply* r)
    {
        while (r->bytesAvailable() > 0) {
            const qint64 room = kMaximumBodySize - body.size();
            if (r->bytesAvailable() > room)
                return false;
            if (body.isNull()) {
                // Room for the whole body at once, so that it is never copied as it grows;
                // pages that are not written to take no memory.
                const qint64 announced = r->header(QNetworkRequest::ContentLengthHeader).toLongLong();
                body.reserve(announced > 0 && announced <= kMaximumBodySize ? announced + 1 : kMaximumBodySize);
            }
            body += r->read(std::min<qint64>(r->bytesAvailable(), kReadBufferSize));
        }
        return true;
    }

    static constexpr qint64 kReadBufferSize = 256 * 1024;
};

HTTPSocket::HTTPSocket() : d(std::make_unique<Impl>())
{
    d->deadline.setSingleShot(true);
    d->deadline.setTimerType(Qt::PreciseTimer);
}

HTTPSocket::~HTTPSocket()
{
    d->Abandon();
}

void HTTPSocket::Close()
{
    d->Abandon();
    const std::shared_ptr<HTTPSocket> self = std::move(d->keepAlive);
}

int HTTPSocket::Deadline() const { return d->deadlineMs; }
void HTTPSocket::SetDeadline(int ms) { d->deadlineMs = ms; }

void HTTPSocket::Get(const QString& url)
{
    d->Abandon();

    QNetworkRequest request{QUrl(url, QUrl::TolerantMode)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);

    QNetworkReply* reply = Manager()->get(request);
    // The network thread holds no more of the body than this before it is read.
    reply->setReadBufferSize(Impl::kReadBufferSize);
    d->reply = reply;
    d->url = url;
    d->keepAlive = weak_from_this().lock();

    // Ends the request without its reply, raising the error.
    auto fail = [this](int code) {
        const std::shared_ptr<HTTPSocket> self = std::move(d->keepAlive);
        d->Abandon();
        Event_Error(code);
    };

    QObject::disconnect(&d->deadline, nullptr, &d->context, nullptr);
    QObject::connect(&d->deadline, &QTimer::timeout, &d->context, [fail] { fail(kErrorTimedOut); });
    d->deadline.start(std::max(d->deadlineMs, 0));

    QObject::connect(reply, &QNetworkReply::metaDataChanged, &d->context, [this, reply, fail] {
        if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > kMaximumBodySize)
            fail(kErrorOther);
    });
    QObject::connect(reply, &QIODevice::readyRead, &d->context, [this, reply, fail] {
        if (!d->ReadAvailable(reply))
            fail(kErrorOther);
    });
    QObject::connect(reply, &QNetworkReply::finished, &d->context, [this, reply, fail] {
        if (!d->ReadAvailable(reply)) {
            fail(kErrorOther);
            return;
        }
        // Held until the handler has run; the socket may go when it lets go.
        const std::shared_ptr<HTTPSocket> self = std::move(d->keepAlive);
        const QString requested = d->url;
        const QByteArray body = std::exchange(d->body, QByteArray());
        d->deadline.stop();
        QObject::disconnect(reply, nullptr, &d->context, nullptr);
        d->reply = nullptr;
        reply->deleteLater();

        const QNetworkReply::NetworkError error = reply->error();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (error == QNetworkReply::NoError || (status.isValid() && !IsTransportError(error))) {
            InternetHeaders headers;
            headers.Entries = reply->rawHeaderPairs();
            Event_PageReceived(requested, status.toInt(), headers,
                               DecodeBody(body, reply->rawHeader("Content-Type")));
        } else {
            Event_Error(ErrorCode(error));
        }
    });
    // The manager goes with the application object; a request it takes along ends here.
    QObject::connect(reply, &QObject::destroyed, &d->context, [this] {
        d->reply = nullptr;
        d->deadline.stop();
        const std::shared_ptr<HTTPSocket> self = std::move(d->keepAlive);
    });
}

void HTTPSocket::Event_PageReceived(const QString&, int, const InternetHeaders&, const QString&) {}
void HTTPSocket::Event_Error(int) {}
