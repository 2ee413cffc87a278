/*
 * Runs an area's own Get or Send against an in-memory panel built from a stored image, giving the
 * Get's rows or the Send's written pieces without a real link. ImagePanel acts as the transport:
 * it parses each request frame, answers reads from the image and acknowledges writes. ImageLink
 * wires it into a PanelLink with zero pauses and a panel identified by the given model and
 * firmware. It also keeps a silent front installed while it lives.
 */
#include "core/history/image_decode.h"

#include "core/base/front.h"
#include "core/link/exchange.h"
#include "core/link/frame.h"
#include "core/link/transport.h"
#include "core/programming/area.h"

namespace delvo {

namespace {

// A panel made of one image: reads are answered from it (a place the image lacks goes unanswered
// with a frame that fails its check), writes are acknowledged and change nothing.
class ImagePanel : public Transport {
public:
    explicit ImagePanel(const PanelImage &image) : m_image(image) {}

    bool isOpen() const override { return true; }
    void close() override {}
    QByteArray readAll() override { return std::exchange(m_output, QByteArray()); }
    bool writeBytes(const QByteArray &bytes) override
    {
        QByteArray frame;
        // A frame that does not parse, or has nothing before its last two bytes, is answered with
        // "()"; otherwise those two bytes are dropped and the rest answered.
        if (!ParseReplyFrame(QString::fromLatin1(bytes.trimmed()), frame) || frame.size() < 3) {
            m_output = "()\r\n";
        } else {
            const std::optional<QByteArray> data = answer(frame.left(frame.size() - 2));
            m_output = (data ? RequestText(MakeRequest(*data)).toLatin1() : QByteArray("()")) + "\r\n";
        }
        // The reply is in place before the signal, so a reader woken by it finds it at once.
        Q_EMIT bytesReceived();
        return true;
    }

private:
    std::optional<QByteArray> answer(const QByteArray &payload)
    {
        const auto command = quint8(payload.at(0));
        switch (command) {
        case Cmd::ReadArea:
            if (payload.size() != 2)
                return std::nullopt;
            // A new area read restarts at its first byte; ReadNext continues from the offset
            // nextBlock left.
            m_area = quint8(payload.at(1));
            m_offset = 0;
            return nextBlock();
        case Cmd::ReadNext:
            return nextBlock();
        case Cmd::ReadMemory:
            if (payload.size() != 4)
                return std::nullopt;
            // Bytes 1 and 2 give a big-endian address and byte 3 the count: 0x01, 0x20, 0x08 asks
            // for 8 bytes at 0x0120. A range the image lacks goes unanswered.
            return m_image.bytesAt({PanelPlace::kMemoryPlace, (quint8(payload.at(1)) << 8) | quint8(payload.at(2))},
                                   quint8(payload.at(3)));
        case Cmd::WriteArea:
        case Cmd::WriteNext:
        case Cmd::WriteMemory:
            // Writes are acknowledged but never change the image, so a Send that reads afterwards
            // still sees the held bytes.
            return QByteArray(1, char(Cmd::WriteAck));
        default:
            return std::nullopt;
        }
    }

    // The next block of the area being read: 70 bytes, or what is left of the area's run.
    std::optional<QByteArray> nextBlock()
    {
        if (m_area < 0)
            return std::nullopt;
        for (const ImageRun &run : m_image.runs) {
            // Only a run starting at offset 0 of the area serves block reads. The offset advances
            // by a full block even after a short one, so with 70-byte blocks a 150-byte run gives
            // 70, 70 and 10 bytes, then no answer.
            if (run.start.area != m_area || run.start.offset != 0 || m_offset >= run.bytes.size())
                continue;
            const QByteArray block = run.bytes.mid(m_offset, kBlockDataBytes);
            m_offset += kBlockDataBytes;
            return block;
        }
        return std::nullopt;
    }

    PanelImage m_image;
    QByteArray m_output;
    int m_area = -1;
    int m_offset = 0;
};

// While it lives the front is a silent one: the decoding shows nothing.
class QuietFront {
public:
    QuietFront() : m_previous(&Front::instance()) { Front::install(&m_quiet); }
    ~QuietFront() { Front::install(m_previous); }

private:
    Front m_quiet;
    Front *m_previous;
};

// Zero pauses and timeouts and a single attempt, since the image panel answers within the write
// itself.
LinkTiming immediateTiming()
{
    LinkTiming t;
    t.blockPauseMs = 0;
    t.finishPauseMs = 0;
    t.tcpAttempts = 1;
    t.tcpPollPasses = 1;
    t.tcpPollPassMs = 0;
    t.programmingTimeoutMs = 0;
    t.lampMs = 0;
    t.progressResetMs = 0;
    return t;
}

// A link to an image panel, connected at once, for as long as it lives.
struct ImageLink {
    ImageLink(const PanelImage &image, const ConnectedPanel &connected) : panel(image)
    {
        link.setTiming(immediateTiming());
        link.setTransport(&panel, LinkPath::TcpClient);
        link.LinkConnected = true;
        link.panel = connected;
    }
    // Detaches the transport before the members go. The link is destroyed first, then the panel,
    // then quiet, so the previous front comes back last.
    ~ImageLink() { link.setTransport(nullptr, LinkPath::TcpClient); }
    QuietFront quiet;
    ImagePanel panel;
    PanelLink link;
};

}  // namespace

std::optional<TableSet> DecodeImage(const AreaDescription &area, const QString &part, int panelModel,
                                    quint8 firmwareVersion, const PanelImage &image, const TableSet &base)
{
    if (!area.get)
        return std::nullopt;
    ConnectedPanel connected;
    connected.identified(panelModel, firmwareVersion);
    ImageLink panel(image, connected);
    TableSet tables;
    // Starts from base's rows for the area's tables only, an absent table as empty rows, so
    // whatever the Get does not read keeps base's values.
    for (const QString &name : area.tables)
        tables.insert(name, base.value(name));
    if (!area.get(panel.link, tables, part, panelModel))
        return std::nullopt;
    return tables;
}

std::optional<QList<BlockRecorder::Piece>> SendPieces(const AreaDescription &area, const QString &part,
                                                      const ConnectedPanel &panel, const PanelImage &held,
                                                      const TableSet &tables)
{
    if (!area.send)
        return std::nullopt;
    ImageLink image(held, panel);
    // Notes every piece the Send writes on the link, in order.
    BlockRecorder written(image.link);
    if (!area.send(image.link, tables, part))
        return std::nullopt;
    return written.pieces;
}

}  // namespace delvo
