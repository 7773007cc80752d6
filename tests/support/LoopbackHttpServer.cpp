#include "LoopbackHttpServer.h"

#include <QTcpSocket>
#include <QTimer>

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

quint16 ClosedLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}
