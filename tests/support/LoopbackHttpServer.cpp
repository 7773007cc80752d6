#include "LoopbackHttpServer.h"

#include <QTcpSocket>
#include <QTimer>
#include <sys/socket.h>
#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <memory>

LoopbackHttpServer::LoopbackHttpServer()
{
    mServer.listen(QHostAddress::LocalHost, 0);
    connect(&mServer, &QTcpServer::newConnection, this, &LoopbackHttpServer::onConnection);
}

LoopbackHttpServer::~LoopbackHttpServer() = default;

QString LoopbackHttpServer::hostAndPort() const
{
    return QStringLiteral("127.0.0.1:%1").arg(mServer.serverPort());
}

void LoopbackHttpServer::setReply(const QString& path, Reply reply)
{
    mReplies.insert(path, std::move(reply));
}

void LoopbackHttpServer::setReply(const QString& path, int status, const QByteArray& body)
{
    Reply r;
    r.status = status;
    r.body = body;
    setReply(path, r);
}

int LoopbackHttpServer::requestCount(const QString& path) const
{
    int n = 0;
    for (const Request& r : mRequests)
        if (QString::fromLatin1(r.target).section(QLatin1Char('?'), 0, 0) == path)
            ++n;
    return n;
}

void LoopbackHttpServer::onConnection()
{
    while (QTcpSocket* socket = mServer.nextPendingConnection()) {
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            *buffer += socket->readAll();
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            buffer->clear();
            Request request;
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.method = first.value(0);
            request.target = first.value(1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines.at(i).trimmed();
                const qsizetype colon = line.indexOf(':');
                if (colon > 0)
                    request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
            }
            mRequests.append(request);
            const QString path = QString::fromLatin1(request.target).section(QLatin1Char('?'), 0, 0);
            const Reply reply = mReplies.value(path, mReplies.value(QStringLiteral("*"), Reply{404, "Not Found", Behaviour::Answer, 0}));
            if (reply.behaviour == Behaviour::Stream) {
                Stream(socket, reply);
                return;
            }
            if (reply.behaviour == Behaviour::Trickle) {
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 100000\r\n\r\n");
                auto* tick = new QTimer(socket);
                connect(tick, &QTimer::timeout, socket, [socket] { socket->write("A"); });
                tick->start(std::max(reply.delayMs, 1));
                return;
            }
            auto answer = [socket, reply] {
                if (reply.behaviour == Behaviour::CloseEarly) {
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\npartial");
                    socket->flush();
                    socket->abort();
                    return;
                }
                QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " Status\r\n";
                out += "Content-Type: " + reply.contentType + "\r\nConnection: close\r\n";
                out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n";
                out += reply.body;
                socket->write(out);
                socket->disconnectFromHost();
            };
            if (reply.behaviour == Behaviour::Hang)
                return;
            if (reply.delayMs > 0)
                QTimer::singleShot(reply.delayMs, socket, answer);
            else
                answer();
        });
    }
}

void LoopbackHttpServer::Stream(QTcpSocket* socket, const Reply& reply)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " Status\r\n";
    head += "Content-Type: text/plain\r\nConnection: close\r\n";
    head += reply.announceLength ? "Content-Length: " + QByteArray::number(reply.streamBytes) + "\r\n"
                                 : QByteArray("Transfer-Encoding: chunked\r\n");
    head += "\r\n";
    // The body goes out from a thread of its own, as fast as the connection takes it, so that
    // the client gets it at the pace of a real fast server and not at that of this event loop.
    // Only one block of it exists at a time.
    const int fd = ::dup(int(socket->socketDescriptor()));
    socket->abort();
    if (fd < 0)
        return;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    auto stream = std::make_unique<Streamer>();
    stream->fd = fd;
    const qint64 length = reply.streamBytes;
    const bool chunked = !reply.announceLength;
    stream->thread = std::thread([fd, head, length, chunked] {
        auto send = [fd](const char* data, qint64 size) {
            while (size > 0) {
                const ssize_t n = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
                if (n <= 0)
                    return false;
                data += n;
                size -= n;
            }
            return true;
        };
        const QByteArray block(256 * 1024, 'A');
        const QByteArray blockHead = QByteArray::number(qint64(block.size()), 16) + "\r\n";
        bool ok = send(head.constData(), head.size());
        for (qint64 left = length; ok && left > 0;) {
            const qint64 n = std::min<qint64>(left, block.size());
            if (chunked) {
                const QByteArray size = n == block.size() ? blockHead : QByteArray::number(n, 16) + "\r\n";
                ok = send(size.constData(), size.size());
            }
            ok = ok && send(block.constData(), n);
            if (chunked)
                ok = ok && send("\r\n", 2);
            left -= n;
        }
        if (ok && chunked)
            send("0\r\n\r\n", 5);
        ::shutdown(fd, SHUT_WR);
    });
    mStreamers.push_back(std::move(stream));
}

LoopbackHttpServer::Streamer::~Streamer()
{
    // A client that stopped reading must not keep the thread waiting.
    ::shutdown(fd, SHUT_RDWR);
    if (thread.joinable())
        thread.join();
    ::close(fd);
}

quint16 ClosedLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}
