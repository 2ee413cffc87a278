#pragma once
// A transport only moves bytes: the exchange engine keeps every protocol rule (pause, echo test,
// retries, line framing) and nothing else knows which path is in use.

#include <QByteArray>
#include <QObject>
#include <QString>

namespace delvo {

class Transport : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~Transport() override = default;

    virtual bool isOpen() const = 0;
    virtual void close() = 0;
    // Writes bytes as they are; false when the transport could not take them.
    virtual bool writeBytes(const QByteArray &bytes) = 0;
    // Everything received and not yet read.
    virtual QByteArray readAll() = 0;
    // Drops whatever is waiting in either direction.
    virtual void discardBuffers() {}

Q_SIGNALS:
    void bytesReceived();
    void bytesWritten();
    void connected();
    void disconnected();
    void communicationError(const QString &text);
};

}  // namespace delvo
