#pragma once
// Reads one HTTP/1.x reply from the bytes of its connection, as they come, within fixed bounds:
// the status line and the header block (interim 1xx replies included) together, every chunk-size
// line and the trailers, the body as it comes over the wire and as it is once decoded. Whatever
// the other end sends, the reader holds no more than those bounds; what passes one makes the
// reply unreadable at once.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <memory>

class HTTPReplyReader {
public:
    enum class Result {
        NeedMore,     // the reply goes on
        Complete,     // the whole reply has come: Status, Headers and Body are final
        Unreadable,   // it cannot be read whole (past a bound, cut short, not HTTP, undecodable)
    };

    // The status line and the header block together, interim replies included; the trailers of
    // a chunked body have a bound of the same size.
    static constexpr qsizetype kMaximumHeaderBytes = 64 * 1024;
    // One chunk-size line, with its extensions.
    static constexpr qsizetype kMaximumChunkLineBytes = 1024;

    // maximumBody bounds the body both as it comes and once decoded.
    explicit HTTPReplyReader(qint64 maximumBody);
    ~HTTPReplyReader();

    HTTPReplyReader(const HTTPReplyReader&) = delete;
    HTTPReplyReader& operator=(const HTTPReplyReader&) = delete;

    // Takes the next bytes of the connection. Once the result is not NeedMore it stays so, and
    // further bytes are ignored.
    Result Feed(QByteArrayView bytes);
    // The connection has ended: a body that runs to the end of the connection is complete;
    // anything else still under way was cut short.
    Result End();

    // Whether any byte of the reply has come.
    bool Started() const { return mStarted; }

    int Status() const { return mStatus; }
    const QList<QPair<QByteArray, QByteArray>>& Headers() const { return mHeaders; }
    // The first header of that name (letter case ignored), or the null array.
    QByteArray Header(QByteArrayView name) const;
    // The decoded body; the reader gives it up.
    QByteArray TakeBody() { return std::exchange(mBody, QByteArray()); }

private:
    enum class Phase { StatusLine, Headers, Body, ChunkSize, ChunkData, ChunkDataEnd, Trailers, Done, Failed };
    enum class Framing { Length, Chunked, UntilClose };

    Result Fail();
    Result Finish();
    Result Current() const;
    // Collects one line into mLine within the bound; true once it is whole (without its end).
    bool TakeLine(QByteArrayView& bytes, qsizetype bound, qsizetype& used, bool& tooLong);
    bool StatusLineRead(const QByteArray& line);
    bool HeaderLineRead(const QByteArray& line);
    // The header block has ended: decides how the body is framed and decoded.
    bool HeadersEnded();
    bool BodyBytes(QByteArrayView bytes);

    struct Decoder;

    const qint64 mMaximumBody;
    Phase mPhase = Phase::StatusLine;
    Framing mFraming = Framing::UntilClose;
    bool mStarted = false;
    QByteArray mLine;
    qsizetype mHeaderBytes = 0;    // of the status lines and header blocks so far
    qsizetype mTrailerBytes = 0;
    qsizetype mChunkLineBytes = 0;
    qint64 mWireBody = 0;          // body bytes as they came (chunk framing not counted)
    qint64 mLeft = 0;              // of the announced length, or of the current chunk
    int mStatus = 0;
    QList<QPair<QByteArray, QByteArray>> mHeaders;
    QByteArray mBody;
    std::unique_ptr<Decoder> mDecoder;   // null: the body is taken as it comes
};
