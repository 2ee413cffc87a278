// The protocol trace: what reaches the file, and that secrets never do.

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "core/areas/registry.h"
#include "core/link/exchange.h"
#include "core/link/frame.h"
#include "core/link/trace.h"
#include "core/link/transports.h"
#include "link_peers.h"
#include "support/recording_front.h"

using namespace delvo;

namespace {
// Builds the text form of a request frame from a hex payload, so that each row can be written as a
// payload and compared as the trace sees it.
QString frame(const QByteArray &hexPayload)
{
    return RequestText(MakeRequest(QByteArray::fromHex(hexPayload)));
}
// A 70-byte block of repeated 0x21 bytes, framed, used as the reply for any area or memory read in
// the rows below.
const QString kData70 = frame(QByteArray(70, '\x21').toHex());
// The form the masking rows expect kData70 to take: the parentheses are kept and the 144
// characters between them become X.
const QString kMasked70 = QStringLiteral("(") + QString(144, QLatin1Char('X')) + QStringLiteral(")");
}  // namespace

// Checks ProtocolTrace on its own for masking, against the area registry for which areas are
// secret, and through a PanelLink with a pseudo-terminal peer for what lands in the file.
class TestTrace : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void masking_data();
    void masking();
    void untoldTraceMasksEveryArea();
    void registryMarksCodesAndAccessSecret();
    void fileIsPrivateAndMarked();
    void fullDiskStopsTheTrace();
    void commandLine_data();
    void commandLine();
};

// Each row: texts in order, "->" written, "<-" received; the expected text of the last one.
void TestTrace::masking_data()
{
    QTest::addColumn<QStringList>("sequence");
    QTest::addColumn<QString>("expected");
    // The code exchange request: only its command digits stay readable, and the code after them
    // becomes X.
    const QString codeRequest = frame("501234");
    QTest::newRow("code exchange request") << QStringList {"->" + codeRequest} << "(50XXXXXXXX)";
    QTest::newRow("code exchange reply")
        << QStringList {"->" + codeRequest, "<-" + frame("521111000001020370")} << "(52" + QString(20, QLatin1Char('X')) + ")";
    QTest::newRow("call-back exchange") << QStringList {"->" + frame("5112345678")} << "(51XXXXXXXXXXXX)";
    QTest::newRow("codes area reply") << QStringList {"->" + frame("5604"), "<-" + kData70} << kMasked70;
    QTest::newRow("codes area read request stays") << QStringList {"->" + frame("5604")} << "(56045A52)";
    QTest::newRow("codes area next block")
        << QStringList {"->" + frame("5604"), "<-" + kData70, "->(575757)", "<-\r\n" + kData70 + "\r\n"}
        << "\r\n" + kMasked70 + "\r\n";
    QTest::newRow("repeat keeps the area") << QStringList {"->" + frame("5608"), "->(555555)", "<-" + kData70}
                                           << kMasked70;
    QTest::newRow("access area write")
        << QStringList {"->" + frame(QByteArray("5808") + QByteArray(70, '\x07').toHex())}
        << "(5808" + QString(144, QLatin1Char('X')) + ")";
    QTest::newRow("next block write keeps sequence")
        << QStringList {"->" + frame("5804"), "->" + frame("5903AABB")} << "(5903XXXXXXXX)";
    QTest::newRow("acknowledgement stays") << QStringList {"->" + frame("5804AABB"), "<-(5A5A5A)"} << "(5A5A5A)";
    QTest::newRow("parameters area plain") << QStringList {"->" + frame("5601"), "<-" + kData70} << kData70;
    QTest::newRow("secret ends with next area")
        << QStringList {"->" + frame("5604"), "<-" + kData70, "->" + frame("5602"), "<-" + kData70} << kData70;
    QTest::newRow("module memory read") << QStringList {"->" + frame("66158040"), "<-" + kData70} << kMasked70;
    QTest::newRow("module memory write overlapping end")
        << QStringList {"->" + frame("67167002AABB")} << "(67167002XXXXXXXX)";
    QTest::newRow("memory below module plain") << QStringList {"->" + frame("66150080"), "<-" + kData70}
                                               << kData70;
    QTest::newRow("memory above module plain") << QStringList {"->" + frame("66167610"), "<-" + kData70}
                                               << kData70;
    // Only the tail of kData70 from index 60 arrives, followed by modem text. The tail has
    // kData70.size() - 60 characters. Its closing parenthesis stays, so size - 61 characters are
    // masked, and the "\r\nOK" after the frame is left as it is.
    QTest::newRow("reply split, tail masked")
        << QStringList {"->" + frame("5604"), "<-" + kData70.mid(60) + "\r\nOK"}
        << QString(kData70.size() - 61, QLatin1Char('X')) + ")\r\nOK";
    QTest::newRow("modem words stay") << QStringList {"->" + frame("5604"), "<-\r\nNO CARRIER\r\n"}
                                      << "\r\nNO CARRIER\r\n";
}

void TestTrace::masking()
{
    QFETCH(QStringList, sequence);
    QFETCH(QString, expected);
    ProtocolTrace trace;
    // The secret areas as the registry marks them: codes 0x04, access 0x08, and the TCP/IP module's
    // memory 0x1580..0x1675.
    trace.setSecrets({{0x04, 0x08}, {{0x1580, 0x1675}}});
    QString last;
    for (const QString &step : sequence) {
        // Each step starts with a two-character direction, "->" or "<-", which is cut off here.
        const QString text = step.mid(2);
        // Every step goes through the trace, not only the last, because how a reply is masked
        // depends on the requests written before it. Only the result of the last step is compared.
        last = step.startsWith(QLatin1String("->")) ? trace.maskWritten(text) : trace.maskReceived(text);
    }
    QCOMPARE(last, expected);
}

void TestTrace::untoldTraceMasksEveryArea()
{
    // No setSecrets call here. The masking rows leave area 01 and memory below the module plain,
    // yet here both replies come out fully masked.
    ProtocolTrace trace;
    trace.maskWritten(frame("5601"));
    QCOMPARE(trace.maskReceived(kData70), kMasked70);
    trace.maskWritten(frame("66150080"));
    QCOMPARE(trace.maskReceived(kData70), kMasked70);
}

void TestTrace::registryMarksCodesAndAccessSecret()
{
    const TraceSecrets secrets = AreaSecrets();
    QVERIFY(secrets.areas.contains(0x04));
    QVERIFY(secrets.areas.contains(0x08));
    QVERIFY(!secrets.areas.contains(0x01));  // parameters
    // The TCP/IP module's memory (keys, SIM password) is secret, the bus power supplies are not.
    QVERIFY(secrets.memory.contains(qMakePair(0x1580, 0x1675)));
    // 0x0D70 + 48 is 0x0DA0. No secret range may reach into 0x0D70..0x0DA0: each one must either
    // end below it or start above it.
    for (const auto &range : secrets.memory)
        QVERIFY(range.first > 0x0D70 + 48 || range.second < 0x0D70);
}

void TestTrace::fileIsPrivateAndMarked()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("trace.txt"));
    {
        // The file already exists and others may read it, so opening the trace must narrow the
        // permissions and append rather than truncate.
        QFile existing(path);  // an existing file with wide permissions is narrowed
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("earlier\n");
        existing.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    }
    test::RecordingFront front;
    test::PtyPeer peer;
    QVERIFY(peer.open());
    SerialTransport transport;
    QVERIFY(transport.open(peer.path(), 9600));
    PanelLink link;
    LinkTiming timing;
    timing.blockPauseMs = 1;
    link.setTiming(timing);
    link.ReceiveMode = FrameMode;
    link.setTransport(&transport, LinkPath::Serial);
    QVERIFY(!link.trace().isOn());
    QVERIFY(link.trace().open(path));
    int n = 0;
    // The peer stays silent on the first frame and answers the second, so the file must show a
    // time-out and then retry 2 before the reply.
    peer.onFrame = [&](const QByteArray &) {
        if (++n == 2)
            peer.send("\r\n" + frame("5211110000010203702B").toLatin1());  // any reply will do
    };
    // The request written is a code exchange, so both the code it sends and the reply must appear
    // masked in the file.
    QVERIFY(link.ReadPanelBlock(50, 0, QString(), MakeRequest(QByteArray::fromHex("501234")), 0, false));
    link.trace().close();

    // In Qt, ReadUser and WriteUser stand for the current user, who owns the file here, so this
    // means owner read and write only.
    QCOMPARE(QFile::permissions(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                           | QFileDevice::WriteUser);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString content = QString::fromUtf8(file.readAll());
    QVERIFY(content.startsWith(QLatin1String("earlier\n")));
    QVERIFY2(content.contains(QLatin1String(" -> (50XXXXXXXX)")), qPrintable(content));
    QVERIFY(content.contains(QLatin1String(" -- time-out, no reply")));
    QVERIFY(content.contains(QLatin1String(" -- retry 2")));
    QVERIFY(content.contains(QLatin1String(" <- \\r\\n(52XXXX")));
    // Neither code from the exchange may appear anywhere in the file, whether in the first try or
    // in the retry.
    QVERIFY(!content.contains(QLatin1String("1234")));
    QVERIFY(!content.contains(QLatin1String("1111")));
}

// A trace that cannot be written stops and says why, instead of going on with holes.
void TestTrace::fullDiskStopsTheTrace()
{
    ProtocolTrace trace;
    QString error;
    // Writes to /dev/full fail for lack of space, so open fails, gives its reason in error and
    // leaves the trace off.
    QVERIFY(!trace.open(QStringLiteral("/dev/full"), &error));
    QVERIFY2(error.startsWith(QStringLiteral("Ο δίσκος είναι γεμάτος: το αρχείο «/dev/full»")), qPrintable(error));
    QCOMPARE(trace.error(), error);
    QVERIFY(!trace.isOn());
    // Once the trace has stopped, it tries no more writes, so the first error is kept unchanged.
    trace.mark(QStringLiteral("nothing more"));  // no write is tried any more
    QCOMPARE(trace.error(), error);
}

void TestTrace::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("file");
    // Without --trace, or with --trace as the last argument and no value after it, no file is
    // named and the result is empty.
    QTest::newRow("none") << QStringList {"prog"} << QString();
    QTest::newRow("separate") << QStringList {"prog", "--trace", "/tmp/t.txt"} << "/tmp/t.txt";
    // In the joined form the value is taken after '=', and the arguments that follow it are
    // ignored.
    QTest::newRow("joined") << QStringList {"prog", "--trace=/tmp/t.txt", "x"} << "/tmp/t.txt";
    QTest::newRow("missing value") << QStringList {"prog", "--trace"} << QString();
}

void TestTrace::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, file);
    QCOMPARE(ProtocolTrace::fileFromArguments(arguments), file);
}

QTEST_GUILESS_MAIN(TestTrace)
#include "tst_trace.moc"
