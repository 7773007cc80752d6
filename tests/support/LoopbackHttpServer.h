#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the tests: answers each path with a fixed status and
// body, or closes the connection early, or never answers. Records every request it gets.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QTcpServer>

class LoopbackHttpServer : public QObject {
public:
    enum class Behaviour { Answer, CloseEarly, Hang };
    struct Reply {
        int status = 200;
        QByteArray body;
        Behaviour behaviour = Behaviour::Answer;
        int delayMs = 0;   // wait this long before answering
        QByteArray contentType = "text/plain";
    };
    struct Request {
        QByteArray method;
        QByteArray target;   // path and query as sent
        QList<QPair<QByteArray, QByteArray>> headers;
    };

    LoopbackHttpServer();
    ~LoopbackHttpServer() override;

    // "127.0.0.1:<port>", ready to put into a host setting.
    QString hostAndPort() const;
    quint16 port() const { return mServer.serverPort(); }

    // The reply for a path (the part of the target before "?"); "*" serves every other path.
    void setReply(const QString& path, Reply reply);
    void setReply(const QString& path, int status, const QByteArray& body);

    const QList<Request>& requests() const { return mRequests; }
    int requestCount(const QString& path) const;
    void clearRequests() { mRequests.clear(); }

private:
    void onConnection();

    QTcpServer mServer;
    QHash<QString, Reply> mReplies;
    QList<Request> mRequests;
};

// A port on 127.0.0.1 on which nothing listens.
quint16 ClosedLoopbackPort();
