#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the tests: answers each path with a fixed status and
// body, or cuts its reply short, or never answers, or streams a long body made as it goes (as
// fast as the client reads it), or trickles a body one byte at a time, or sends header lines for
// ever, or sends bytes of the test's own making. Records every request it gets.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QTcpServer>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class QTcpSocket;

class LoopbackHttpServer : public QObject {
public:
    enum class Behaviour {
        Answer,           // the status, the body and its headers, framed as `framing` says
        CloseEarly,       // announces 1000 bytes more than the body (by length, or as one chunk),
                          // sends the body and closes the connection
        Hang,             // reads the request and never answers
        Stream,           // a body of streamBytes "A"s, from a thread of its own; gzip-compressed
                          // as it goes when contentEncoding is "gzip"
        Trickle,          // announces 100000 bytes and sends one every delayMs
        EndlessHeaders,   // the status line, then 1 KB header lines for ever (delayMs between
                          // two, none when 0), from a thread of its own
        Raw,              // the body is the whole reply, sent as it is; then the connection closes
    };
    // How the end of the body is marked.
    enum class Framing { Length, Chunked, UntilClose };
    struct Reply {
        int status = 200;
        QByteArray body;
        Behaviour behaviour = Behaviour::Answer;
        int delayMs = 0;   // wait this long before answering; Trickle, EndlessHeaders: between two
        qint64 streamBytes = 0;   // Stream: the length of the body, all "A"
        Framing framing = Framing::Length;
        QByteArray contentType = "text/plain";
        QByteArray contentEncoding = {};   // sent as Content-Encoding when not empty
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
    // How many replies are being sent from threads of their own right now.
    int sending() const;

private:
    // Sends what `produce` makes from a thread of its own, on the socket's connection, as fast
    // as the client takes it; `produce` stops when a send fails.
    using Send = std::function<bool(const char* data, qint64 size)>;
    void SendFromThread(QTcpSocket* socket, std::function<void(const Send&)> produce);

    void onConnection();

    // A reply being sent from a thread of its own.
    struct Streamer {
        int fd = -1;
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> running;
        ~Streamer();
    };

    QTcpServer mServer;
    std::vector<std::unique_ptr<Streamer>> mStreamers;
    QHash<QString, Reply> mReplies;
    QList<Request> mRequests;
};

// A port on 127.0.0.1 on which nothing listens.
quint16 ClosedLoopbackPort();

// The data compressed as a body of that content coding: "gzip", or "deflate" (zlib's wrapping;
// "raw deflate" for the bare stream some servers send instead).
QByteArray Compressed(const QByteArray& data, const QByteArray& coding);
// The data as a gzip body whose check (the CRC-32 after the compressed data) is wrong.
QByteArray GzipWithBadCheck(const QByteArray& data);
