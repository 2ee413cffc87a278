/*
 * Enciphers and deciphers station keys with AES-128-CBC through OpenSSL's EVP interface. The key
 * and vector are 16-byte blocks that PrepareKeyBlock builds from the hexadecimal settings.
 * EncipherStationKey pads the plain text with spaces to whole blocks and DecipherStationKey
 * accepts only whole blocks, so runCipher works with OpenSSL's padding off and its output is
 * exactly as long as its input. One set of settings is held process-wide in a function-local
 * static: InstallStationKeySettings replaces it and InstalledStationKeySettings reads it.
 * StationKeySettingsProblem and StationKeyCheckValue let settings be checked before any key
 * travels.
 */
#include "core/programming/station_key.h"

#include <memory>

#include <openssl/evp.h>

#include "core/programming/packing.h"

namespace delvo {

namespace {

// The AES block and key size. It is also the most bytes a prepared key or vector holds, which
// gives the limit of 32 hex digits.
constexpr int kBlockBytes = 16;

// Lets unique_ptr free the OpenSSL context on every return path of runCipher.
struct CtxFree {
    void operator()(EVP_CIPHER_CTX *ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CtxPtr = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

// One AES-128-CBC pass without padding over whole blocks.
bool runCipher(bool encrypt, const QByteArray &in, const StationKeySettings &settings, QByteArray &out,
               QString &error)
{
    // Cleared first so that every failure below leaves out empty.
    out.clear();
    QByteArray key;
    QByteArray iv;
    // An empty transport key is refused outright. An empty vector passes here and is prepared into
    // an all-zero block.
    if (settings.transportKey.isEmpty() || !PrepareKeyBlock(settings.transportKey, key)
        || !PrepareKeyBlock(settings.initVector, iv)) {
        error = QString::fromLatin1(StationKeyError::kKey);
        return false;
    }
    const QString failure = QString::fromLatin1(encrypt ? StationKeyError::kEncrypt : StationKeyError::kDecrypt);
    CtxPtr ctx(EVP_CIPHER_CTX_new());
    if (!ctx
        || EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, reinterpret_cast<const unsigned char *>(key.constData()),
                             reinterpret_cast<const unsigned char *>(iv.constData()), encrypt ? 1 : 0) != 1) {
        error = QString::fromLatin1(StationKeyError::kKey);
        return false;
    }
    // Input is already whole blocks. With padding on, Final_ex would add a block when enciphering
    // and expect one to strip when deciphering.
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    // One spare block of room, because EVP_CipherUpdate may write more than the input size. The
    // real length is set after the checks.
    QByteArray result(in.size() + kBlockBytes, '\0');
    int written = 0;
    int tail = 0;
    auto *dst = reinterpret_cast<unsigned char *>(result.data());
    // written + tail must equal the input length, so 32 bytes in must give exactly 32 bytes out.
    if (EVP_CipherUpdate(ctx.get(), dst, &written, reinterpret_cast<const unsigned char *>(in.constData()),
                         int(in.size())) != 1
        || EVP_CipherFinal_ex(ctx.get(), dst + written, &tail) != 1 || written + tail != in.size()) {
        error = failure;
        return false;
    }
    result.resize(written + tail);
    out = result;
    return true;
}

}  // namespace

namespace {
StationKeySettings &installed()
{
    // Built on first use, so no file depends on static initialisation order. Both fields start
    // empty.
    static StationKeySettings settings;
    return settings;
}

bool wellFormed(const QString &hexText)
{
    // 32 digits fill the 16-byte block. PrepareKeyBlock would never read digits beyond that.
    if (hexText.isEmpty() || hexText.size() > 2 * kBlockBytes)
        return false;
    for (QChar c : hexText)
        if (HexDigitValue(c) < 0)
            return false;
    return true;
}
}  // namespace

QString StationKeySettingsProblem(const StationKeySettings &settings)
{
    // The key is checked first, so when both settings are bad the key's setting name is reported.
    if (!wellFormed(settings.transportKey))
        return QString::fromLatin1(kTransportKeySetting);
    if (!wellFormed(settings.initVector))
        return QString::fromLatin1(kTransportIvSetting);
    return QString();
}

QString StationKeyCheckValue(const StationKeySettings &settings)
{
    constexpr int kCheckBytes = 3;
    if (!StationKeySettingsProblem(settings).isEmpty())
        return QString();
    QByteArray cipher;
    QString error;
    // CBC XORs the first block with the vector, so a zero block enciphers to AES of the vector
    // under the key. The check value therefore depends on both settings.
    if (!runCipher(true, QByteArray(kBlockBytes, '\0'), settings, cipher, error))
        return QString();
    // Takes the first 3 of the 16 enciphered bytes.
    return HexDigitsText(cipher.left(kCheckBytes));
}

void InstallStationKeySettings(const StationKeySettings &settings)
{
    installed() = settings;
}

const StationKeySettings &InstalledStationKeySettings()
{
    return installed();
}

bool PrepareKeyBlock(const QString &hexText, QByteArray &block)
{
    // Starts from zeros so short text leaves the trailing bytes zero. For example, "ab1" becomes
    // "ab10": bytes 0xAB, 0x10, then 14 zero bytes.
    block = QByteArray(kBlockBytes, '\0');
    QString digits = hexText;
    if (digits.size() % 2 != 0)
        digits.append(QLatin1Char('0'));
    // Reads at most 16 pairs. A non-hex digit in a pair that is read returns false with the block
    // only partly filled.
    for (int i = 0; i < kBlockBytes && 2 * i + 1 < digits.size(); ++i) {
        const int hi = HexDigitValue(digits[2 * i]);
        const int lo = HexDigitValue(digits[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        block[i] = char((hi << 4) | lo);
    }
    return true;
}

bool EncipherStationKey(const QByteArray &plain, const StationKeySettings &settings, QByteArray &out,
                        QString &error)
{
    // Empty plain text is refused with the length error instead of enciphering a block of spaces.
    if (plain.isEmpty()) {
        out.clear();
        error = QString::fromLatin1(StationKeyError::kLength);
        return false;
    }
    QByteArray padded = plain;
    const qsizetype rest = padded.size() % kBlockBytes;
    // For 20 bytes, rest is 4 and 12 spaces are appended, giving 32.
    if (rest != 0)
        padded.append(kBlockBytes - rest, ' ');
    return runCipher(true, padded, settings, out, error);
}

bool DecipherStationKey(const QByteArray &cipher, const StationKeySettings &settings, QByteArray &out,
                        QString &error)
{
    // Checked here so that runCipher's length check cannot fail on length alone.
    if (cipher.isEmpty() || cipher.size() % kBlockBytes != 0) {
        out.clear();
        error = QString::fromLatin1(StationKeyError::kLength);
        return false;
    }
    return runCipher(false, cipher, settings, out, error);
}

}  // namespace delvo
