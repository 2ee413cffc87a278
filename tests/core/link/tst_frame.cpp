/*
 * Tests the link frame code: AppendChecksum writes a sum byte and an XOR byte after a payload,
 * BytesToHexList and MakeRequest turn a block into parenthesised hex text, and ParseReplyFrame
 * finds one frame in received text and checks both bytes.
 */
#include <QTest>

#include "core/link/frame.h"

using namespace delvo;

class TestFrame : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void buildsRequest();
    void sumKeepsLowByte();
    void parse_data();
    void parse();
};

void TestFrame::buildsRequest()
{
    // With payload 0x56 and 0x04 the sum is 0x5A and the XOR is 0x52, so the frame reads
    // (56045A52).
    QByteArray block(4, 0);
    block[0] = char(0x56);
    block[1] = char(0x04);
    AppendChecksum(block, 3);
    QStringList list;
    // The count is the last index included, so index 3 gives four entries.
    BytesToHexList(block, 3, list);
    list.insert(0, QStringLiteral("("));
    list.append(QStringLiteral(")"));
    QCOMPARE(list, QStringList({"(", "56", "04", "5A", "52", ")"}));
    QCOMPARE(MakeRequest(QByteArray::fromHex("5604")), list);
    QCOMPARE(RequestText(MakeRequest(QByteArray::fromHex("57"))), QStringLiteral("(575757)"));
}

void TestFrame::sumKeepsLowByte()
{
    QByteArray block = QByteArray::fromHex("F0F0F00000");
    // Three 0xF0 bytes sum to 0x2D0, and their XOR is 0xF0; the sum lands just before the given
    // index and the XOR at it.
    AppendChecksum(block, 4);
    QCOMPARE(quint8(block[3]), quint8(0xD0));  // 0x2D0 & 0xFF
    QCOMPARE(quint8(block[4]), quint8(0xF0));
}

void TestFrame::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("request") << "(56045A52)" << true << QByteArray::fromHex("56045A52");
    QTest::newRow("empty payload") << "(0000)" << true << QByteArray::fromHex("0000");
    QTest::newRow("one byte") << "(00)" << false << QByteArray();
    QTest::newRow("empty") << "()" << false << QByteArray();
    QTest::newRow("lower-case ack") << "(5a5a5a)" << true << QByteArray::fromHex("5A5A5A");
    // Text around the parentheses is ignored as long as exactly one frame is present.
    QTest::newRow("modem text around") << "OK\r\n(575757)\r\n" << true << QByteArray::fromHex("575757");
    QTest::newRow("two frames") << "(56045A52)(575757)" << false << QByteArray();
    QTest::newRow("doubled paren") << "((575757)" << false << QByteArray();
    QTest::newRow("reversed") << ")575757(" << false << QByteArray();
    QTest::newRow("odd digits") << "(56045A5)" << false << QByteArray();
    QTest::newRow("non-hex") << "(56045A5G)" << false << QByteArray();
    // Only the sum byte is off, so the sum check alone must reject it.
    QTest::newRow("wrong sum") << "(56045B52)" << false << QByteArray();
    QTest::newRow("wrong xor") << "(56045A53)" << false << QByteArray();
    QTest::newRow("no frame") << "NO CARRIER" << false << QByteArray();
    // For a single byte both the sum and the XOR equal it, so each byte repeated three times is a
    // valid frame.
    for (const char *f : {"(555555)", "(575757)", "(5A5A5A)", "(5F5F5F)"}) {
        const QByteArray b = QByteArray::fromHex(QByteArray(f).mid(1, 6));
        QTest::newRow(f) << QString::fromLatin1(f) << true << b;
    }
}

void TestFrame::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QByteArray, bytes);
    QByteArray received;
    // For a rejected text only the false result is checked; received is then not compared.
    QCOMPARE(ParseReplyFrame(text, received), ok);
    if (ok)
        QCOMPARE(received, bytes);
}

QTEST_GUILESS_MAIN(TestFrame)
#include "tst_frame.moc"
