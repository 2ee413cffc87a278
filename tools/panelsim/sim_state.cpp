// The simulated panel's state file: identity, areas and memory, bytes as upper-case hex strings.
//
// {
//   "identity": {"model": "kestra32", "modelByte": "20", "firmwareVersion": "70", "firmwareDate": "0F0315",
//                "panelCode": "1111", "accessCode": "1234", "callBackCode": ""},
//   "areas": {"04": "<490 bytes>", "08": "<11 bytes>", ...},
//   "memory": [{"address": "0100", "data": "<bytes>"}, ...]
// }
//
// Every key is optional on load. Areas are applied before the identity, so codes given in
// "identity" win over those in the access area. An area the panel does not know is added with
// the given size. The dump lists memory in 256-byte pages, leaving out pages that are all zero.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

#include "panelsim/sim_panel.h"

namespace delvo::sim {

namespace {

// The dump covers 64 KiB in 256 pages of this size. A page is left out only when it is all zero.
constexpr int kDumpPage = 256;

QString Hex(const QByteArray &bytes)
{
    // toHex gives lower-case digits, so they are raised to match the upper-case form of the state
    // file.
    return QString::fromLatin1(bytes.toHex().toUpper());
}

// Strict hex: an even number of hex digits, nothing else.
std::optional<QByteArray> FromHex(const QString &text)
{
    // An odd digit count is rejected here because fromHex would otherwise accept it. For the same
    // reason, the loop below rejects any character that is not a hex digit.
    if (text.size() % 2 != 0)
        return std::nullopt;
    for (QChar c : text) {
        // Characters outside ASCII are mapped to 'x', which isxdigit rejects. This also keeps
        // non-ASCII values out of isxdigit.
        if (!isxdigit(c.unicode() < 128 ? c.toLatin1() : 'x'))
            return std::nullopt;
    }
    return QByteArray::fromHex(text.toLatin1());
}

// The digit count must match exactly, so "4" fails where "04" is wanted, and an empty string fails
// too. Example: "0100" with four digits gives the bytes 01 00, and the loop turns them into 256.
std::optional<int> HexNumber(const QString &text, int digits)
{
    const auto bytes = FromHex(text);
    if (!bytes || text.size() != digits)
        return std::nullopt;
    int value = 0;
    for (char b : *bytes)
        value = (value << 8) | quint8(b);
    return value;
}

QString CodeText(quint16 code)
{
    // Codes and addresses are written as four zero-padded upper-case digits; for example, 0x1A
    // becomes "001A".
    return QStringLiteral("%1").arg(code, 4, 16, QLatin1Char('0')).toUpper();
}

}  // namespace

QJsonObject SimPanel::stateJson() const
{
    QJsonObject identity;
    identity.insert(QStringLiteral("model"), ModelName(m_identity.model));
    identity.insert(QStringLiteral("modelByte"), Hex(QByteArray(1, char(m_identity.modelByte))));
    identity.insert(QStringLiteral("firmwareVersion"), Hex(QByteArray(1, char(m_identity.firmwareVersion))));
    identity.insert(QStringLiteral("firmwareDate"), Hex(m_identity.firmwareDate));
    identity.insert(QStringLiteral("panelCode"), CodeText(panelCode()));
    identity.insert(QStringLiteral("accessCode"), CodeText(accessCode()));
    const auto callBack = callBackCode();
    // An empty string stands for "no call-back code programmed". applyStateJson reads it back the
    // same way.
    identity.insert(QStringLiteral("callBackCode"), callBack ? CodeText(*callBack) : QString());

    QJsonObject areas;
    // QMap iterates in key order, so areas come out by ascending number. Each key is two hex
    // digits, such as "04".
    for (auto it = m_areas.constBegin(); it != m_areas.constEnd(); ++it)
        areas.insert(Hex(QByteArray(1, char(it.key()))), Hex(it.value()));

    QJsonArray memory;
    for (int page = 0; page < kMemorySize; page += kDumpPage) {
        const QByteArray bytes = m_memory.mid(page, kDumpPage);
        // A page is skipped when its zero count equals its length. On load, only the listed pages
        // are written, so a skipped page leaves the loading panel's memory there as it was.
        if (bytes.count('\0') == bytes.size())
            continue;
        QJsonObject run;
        // The address is the page start, for example 0x0100 written as "0100".
        run.insert(QStringLiteral("address"), CodeText(quint16(page)));
        run.insert(QStringLiteral("data"), Hex(bytes));
        memory.append(run);
    }

    QJsonObject state;
    state.insert(QStringLiteral("identity"), identity);
    state.insert(QStringLiteral("areas"), areas);
    state.insert(QStringLiteral("memory"), memory);
    return state;
}

bool SimPanel::applyStateJson(const QJsonObject &state, QString *error)
{
    // The lambda returns false, so each check can end with "return fail(...)". The message is
    // stored only when the caller passed somewhere to put it.
    auto fail = [error](const QString &what) {
        if (error)
            *error = what;
        return false;
    };
    // Everything is checked into copies first, so a bad file leaves the panel as it was.
    QMap<quint8, QByteArray> areas = m_areas;
    // A missing or non-object "areas" value gives an empty object, so no area changes.
    const QJsonObject areaObject = state.value(QStringLiteral("areas")).toObject();
    for (auto it = areaObject.constBegin(); it != areaObject.constEnd(); ++it) {
        const auto number = HexNumber(it.key(), 2);
        const auto bytes = FromHex(it.value().toString());
        if (!number || !bytes)
            return fail(QStringLiteral("area \"%1\": expected a two-digit area number and hex data").arg(it.key()));
        const auto known = areas.constFind(quint8(*number));
        // An area the panel already holds must keep its size. An unknown number is added with
        // whatever size the file gives.
        if (known != areas.constEnd() && known->size() != bytes->size())
            return fail(QStringLiteral("area %1 holds %2 bytes, not %3").arg(it.key()).arg(known->size()).arg(bytes->size()));
        areas.insert(quint8(*number), *bytes);
    }

    QByteArray memory = m_memory;
    for (const QJsonValue &v : state.value(QStringLiteral("memory")).toArray()) {
        const QJsonObject run = v.toObject();
        const auto address = HexNumber(run.value(QStringLiteral("address")).toString(), 4);
        const auto bytes = FromHex(run.value(QStringLiteral("data")).toString());
        // The run must end within 64 KiB. Address FF00 with 256 bytes ends exactly at 0x10000 and
        // passes; one more byte fails.
        if (!address || !bytes || *address + bytes->size() > kMemorySize)
            return fail(QStringLiteral("memory: expected a four-digit address and hex data inside 64 KiB"));
        // replace swaps the same number of bytes, so the memory keeps its size.
        memory.replace(*address, bytes->size(), *bytes);
    }

    SimIdentity identity = m_identity;
    const QJsonObject id = state.value(QStringLiteral("identity")).toObject();
    // A model also resets the model byte to that model's default. An explicit "modelByte" is read
    // after this, so it still wins.
    if (id.contains(QStringLiteral("model"))) {
        const auto model = ModelFromName(id.value(QStringLiteral("model")).toString());
        if (!model)
            return fail(QStringLiteral("identity: unknown model"));
        identity.model = *model;
        identity.modelByte = DefaultModelByte(*model);
    }
    // Each key is paired with a pointer into the copied identity, so both one-byte fields share
    // one parse and check.
    const struct {
        const char *key;
        quint8 *field;
    } byteFields[] = {{"modelByte", &identity.modelByte}, {"firmwareVersion", &identity.firmwareVersion}};
    for (const auto &f : byteFields) {
        const QString key = QLatin1String(f.key);
        if (!id.contains(key))
            continue;
        const auto value = HexNumber(id.value(key).toString(), 2);
        if (!value)
            return fail(QStringLiteral("identity: %1 must be two hex digits").arg(key));
        *f.field = quint8(*value);
    }
    if (id.contains(QStringLiteral("firmwareDate"))) {
        const auto date = FromHex(id.value(QStringLiteral("firmwareDate")).toString());
        // The date must be exactly three bytes, one each for day, month and year.
        if (!date || date->size() != 3)
            return fail(QStringLiteral("identity: firmwareDate must be six hex digits"));
        identity.firmwareDate = *date;
    }
    // Each entry is nullopt when its key is absent, so that code is left alone. The value -1 marks
    // an empty callBackCode, which clears the call-back. Only the call-back code may be empty.
    std::optional<int> codes[3];
    const char *codeKeys[3] = {"panelCode", "accessCode", "callBackCode"};
    for (int i = 0; i < 3; ++i) {
        const QString key = QLatin1String(codeKeys[i]);
        if (!id.contains(key))
            continue;
        const QString text = id.value(key).toString();
        if (i == 2 && text.isEmpty()) {
            codes[i] = -1;
            continue;
        }
        codes[i] = HexNumber(text, 4);
        if (!codes[i])
            return fail(QStringLiteral("identity: %1 must be four hex digits%2")
                            .arg(key, i == 2 ? QStringLiteral(" or empty") : QString()));
    }

    // The panel changes only here, after every check has passed. The codes are set after the
    // areas, so the area images cannot overwrite them.
    m_areas = areas;
    m_memory = memory;
    m_identity = identity;
    if (codes[0])
        setPanelCode(quint16(*codes[0]));
    if (codes[1])
        setAccessCode(quint16(*codes[1]));
    if (codes[2])
        setCallBackCode(*codes[2] < 0 ? std::nullopt : std::optional<quint16>(quint16(*codes[2])));
    return true;
}

bool SimPanel::loadState(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    // This rejects both text that does not parse and valid JSON whose top level is not an object.
    if (!doc.isObject()) {
        if (error)
            *error = QStringLiteral("%1: not a JSON object (%2)").arg(path, parseError.errorString());
        return false;
    }
    if (!applyStateJson(doc.object(), error)) {
        // applyStateJson has already filled *error, so the path is put in front of that message.
        if (error)
            *error = path + QStringLiteral(": ") + *error;
        return false;
    }
    return true;
}

bool SimPanel::saveState(const QString &path, QString *error) const
{
    // QSaveFile writes to a temporary file and replaces the target only on commit. A failed save
    // leaves any earlier file in place.
    QSaveFile file(path);
    // The first step that fails stops the chain, and its reason is reported through errorString.
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(stateJson()).toJson()) < 0 || !file.commit()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

}  // namespace delvo::sim
