#include "HTTPSocket.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QPointer>
#include <QStringDecoder>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <algorithm>

#include "HTTPReplyReader.h"
#include "Network.h"

namespace {

// The most the connection holds of the reply before the reader has taken it.
constexpr qint64 kReadBufferSize = 256 * 1024;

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

// How a request ended.
struct Outcome {
    int error = 0;   // 0: a reply was read whole
    int status = 0;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QByteArray contentType;
};

// One request: the host's addresses, the connection and the reply's reader. It reports its
// outcome once, through `concluded`, and then does nothing more; destroying it ends the request
// at once, whatever it is waiting for (a lookup, a connection, bytes).
class Transfer {
public:
    Transfer(const QUrl& url, std::function<void()> concluded)
        : mConcluded(std::move(concluded)), mReader(HTTPSocket::kMaximumBodySize)
    {
        mHost = url.host(QUrl::FullyEncoded);
        mPort = quint16(url.port(80));
        QUrl target = url;
        QUrl::FormattingOptions format = QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment
                                         | QUrl::FullyEncoded;
        if (target.path().isEmpty())
            target.setPath(QStringLiteral("/"));
        else
            format |= QUrl::NormalizePathSegments;
        const bool literalV6 = mHost.contains(QLatin1Char(':'));
        QByteArray hostField = literalV6 ? '[' + mHost.toLatin1() + ']' : mHost.toLatin1();
        if (url.port() != -1 && url.port() != 80)
            hostField += ':' + QByteArray::number(url.port());
        // What a plain client sends: no content codings are offered, no cookies, nothing of the
        // program's own.
        mRequest = "GET " + target.toEncoded(format) + " HTTP/1.1\r\nHost: " + hostField
                   + "\r\nUser-Agent: Mozilla/5.0\r\nConnection: close\r\n\r\n";
    }

    ~Transfer()
    {
        if (mSocket) {
            QObject::disconnect(mSocket.get(), nullptr, nullptr, nullptr);
            mSocket->abort();
        }
    }

    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    Outcome TakeResult() { return std::move(mOutcome); }

    void Start()
    {
        // An address needs no lookup.
        if (const QHostAddress address(mHost); !address.isNull()) {
            mAddresses = {address.toString()};
            ConnectNext();
            return;
        }
        Network::LookupIPAddresses(QString(mHost), &mContext, [this](const QStringList& addresses) {
            mAddresses = addresses;
            if (mAddresses.isEmpty())
                Conclude(HTTPSocket::kErrorNoConnection);
            else
                ConnectNext();
        });
    }

    // Ends the request with an error.
    void Conclude(int error)
    {
        Outcome outcome;
        outcome.error = error;
        Conclude(std::move(outcome));
    }

private:
    void Conclude(Outcome outcome)
    {
        if (mDone)
            return;
        mDone = true;
        mOutcome = std::move(outcome);
        if (mSocket) {
            QObject::disconnect(mSocket.get(), nullptr, &mContext, nullptr);
            mSocket->abort();
        }
        mConcluded();
    }

    // Tries the next of the host's addresses; once none is left, the request fails.
    void ConnectNext()
    {
        if (mSocket) {
            QObject::disconnect(mSocket.get(), nullptr, nullptr, nullptr);
            mSocket.reset();
        }
        if (mNext >= mAddresses.size()) {
            Conclude(mRefused ? HTTPSocket::kErrorConnectionLost : HTTPSocket::kErrorNoConnection);
            return;
        }
        const QHostAddress address(mAddresses.at(mNext++));
        mSocket = std::make_unique<QTcpSocket>();
        QTcpSocket* socket = mSocket.get();
        socket->setProxy(QNetworkProxy::NoProxy);
        socket->setReadBufferSize(kReadBufferSize);
        QObject::connect(socket, &QTcpSocket::connected, &mContext, [this, socket] {
            mConnected = true;
            socket->write(mRequest);
        });
        QObject::connect(socket, &QTcpSocket::readyRead, &mContext, [this] { ReadAvailable(); });
        QObject::connect(socket, &QTcpSocket::errorOccurred, &mContext, [this](QAbstractSocket::SocketError error) {
            if (mConnected) {
                Ended();
                return;
            }
            // This address cannot be reached: on to the next one, once this socket's signal
            // has returned.
            mRefused = mRefused || error == QAbstractSocket::ConnectionRefusedError;
            QObject::disconnect(mSocket.get(), nullptr, &mContext, nullptr);
            QMetaObject::invokeMethod(&mContext, [this] { ConnectNext(); }, Qt::QueuedConnection);
        });
        socket->connectToHost(address, mPort);
    }

    // Gives the reader what the connection holds; true while the reply goes on.
    bool ReadAvailable()
    {
        while (!mDone && mSocket->bytesAvailable() > 0) {
            const qint64 n = mSocket->read(mBuffer, sizeof mBuffer);
            if (n <= 0)
                break;
            const HTTPReplyReader::Result result = mReader.Feed(QByteArrayView(mBuffer, n));
            if (result != HTTPReplyReader::Result::NeedMore) {
                Read(result);
                return false;
            }
        }
        return !mDone;
    }

    // The other end closed the connection, or it broke.
    void Ended()
    {
        if (!ReadAvailable())
            return;
        if (!mReader.Started()) {
            Conclude(HTTPSocket::kErrorConnectionLost);
            return;
        }
        Read(mReader.End());
    }

    void Read(HTTPReplyReader::Result result)
    {
        if (result != HTTPReplyReader::Result::Complete) {
            Conclude(HTTPSocket::kErrorUnreadableReply);
            return;
        }
        Outcome outcome;
        outcome.status = mReader.Status();
        outcome.headers = mReader.Headers();
        outcome.contentType = mReader.Header("Content-Type");
        outcome.body = mReader.TakeBody();
        Conclude(std::move(outcome));
    }

    std::function<void()> mConcluded;
    QObject mContext;   // receiver of the lookup's answer and of the socket's signals
    QString mHost;
    quint16 mPort = 80;
    QByteArray mRequest;
    QStringList mAddresses;
    qsizetype mNext = 0;
    bool mRefused = false;
    bool mConnected = false;
    bool mDone = false;
    std::unique_ptr<QTcpSocket> mSocket;
    HTTPReplyReader mReader;
    Outcome mOutcome;
    char mBuffer[64 * 1024];
};

}

QString InternetHeaders::Value(const QString& name) const
{
    for (const auto& entry : Entries)
        if (QString::fromLatin1(entry.first).compare(name, Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(entry.second);
    return QString();
}

struct HTTPSocket::Impl {
    QObject context;                          // receiver of the deliveries
    std::unique_ptr<Transfer> transfer;       // the request in flight
    quint64 generation = 0;                   // counts the requests, so that a late delivery is known
    QString url;                              // its address as given
    QTimer deadline;                          // ends the request when it takes too long
    std::shared_ptr<HTTPSocket> keepAlive;    // holds the socket while its request is in flight
    int deadlineMs = HTTPSocket::kDefaultDeadline;

    // Ends the request in flight at once, without raising anything.
    void Abandon()
    {
        deadline.stop();
        ++generation;
        transfer.reset();
    }
};

HTTPSocket::HTTPSocket() : d(std::make_unique<Impl>())
{
    d->deadline.setSingleShot(true);
    d->deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&d->deadline, &QTimer::timeout, &d->context, [this] {
        // Held until the handler has run; the socket may go when it lets go.
        const std::shared_ptr<HTTPSocket> self = std::move(d->keepAlive);
        d->Abandon();
        Event_Error(kErrorTimedOut);
    });
    // A request still in flight when the application object goes ends with it.
    if (QCoreApplication* app = QCoreApplication::instance())
        QObject::connect(app, &QObject::destroyed, &d->context, [this] { Close(); });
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
    d->url = url;
    d->keepAlive = weak_from_this().lock();
    d->deadline.start(std::max(d->deadlineMs, 0));

    const quint64 generation = d->generation;
    // The outcome is handed over from the event loop, never from within the connection's own
    // signals, so that the handler may start the next request or let the socket go.
    auto concluded = [this, generation] {
        QMetaObject::invokeMethod(&d->context, [this, generation] { Deliver(generation); }, Qt::QueuedConnection);
    };
    const QUrl address(url, QUrl::TolerantMode);
    d->transfer = std::make_unique<Transfer>(address, concluded);
    if (address.scheme() != QLatin1String("http")) {
        d->transfer->Conclude(kErrorUnreadableReply);
        return;
    }
    // A host that is no host name cannot be resolved.
    if (!address.isValid() || address.host().isEmpty()) {
        d->transfer->Conclude(kErrorNoConnection);
        return;
    }
    d->transfer->Start();
}

void HTTPSocket::Deliver(quint64 generation)
{
    if (!d->transfer || generation != d->generation)
        return;   // abandoned meanwhile
    // Held until the handler has run; the socket may go when it lets go.
    const std::shared_ptr<HTTPSocket> self = std::move(d->keepAlive);
    Outcome outcome = d->transfer->TakeResult();
    d->Abandon();
    if (outcome.error != 0) {
        Event_Error(outcome.error);
        return;
    }
    InternetHeaders headers;
    headers.Entries = std::move(outcome.headers);
    const QString content = DecodeBody(std::exchange(outcome.body, QByteArray()), outcome.contentType);
    const QString requested = d->url;
    Event_PageReceived(requested, outcome.status, headers, content);
}

void HTTPSocket::Event_PageReceived(const QString&, int, const InternetHeaders&, const QString&) {}
void HTTPSocket::Event_Error(int) {}
