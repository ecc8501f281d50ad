/*
 * Converts between bytes and Base64 text and compares the ends of byte arrays. Both Base64
 * directions work through a 24-bit group: three bytes on one side, four 6-bit values on the other.
 * The decoder's value ranges must stay in step with the order of the encoder's alphabet.
 */
#include "NSDataAdditions.h"

#include <cstring>

namespace NSDataAdditions {

namespace {
const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int decodeValue(char16_t c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    // The caller skips a character with this value, which is how line breaks inside the text are
    // tolerated.
    return -1;
}
} // namespace

QByteArray dataWithBase64EncodedString(const QString &text)
{
    QByteArray out;
    out.reserve(text.size() * 3 / 4);
    quint32 group = 0;
    int count = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('='))
            break;
        const int v = decodeValue(c.unicode());
        if (v < 0)
            continue;
        group = (group << 6) | quint32(v);
        if (++count == 4) {
            // The first character sits in the highest bits, so bytes leave from the top: "TWFu"
            // makes 0x4D616E, which is "Man".
            out.append(char(group >> 16));
            out.append(char(group >> 8));
            out.append(char(group));
            group = 0;
            count = 0;
        }
    }
    // Two characters hold 12 bits, of which the low 4 are padding: "TQ" gives 1232, and 1232 >> 4
    // is 77, "M". Three hold 18 bits with 2 to drop. A single leftover character has too few bits
    // for a byte and adds nothing.
    if (count == 2) {
        out.append(char(group >> 4));
    } else if (count == 3) {
        out.append(char(group >> 10));
        out.append(char(group >> 2));
    }
    return out;
}

QString base64Encoding(const QByteArray &data)
{
    return base64EncodingWithLineLength(data, 0);
}

QString base64EncodingWithLineLength(const QByteArray &data, int lineLength)
{
    QString out;
    out.reserve((data.size() + 2) / 3 * 4 + (lineLength > 0 ? data.size() / lineLength + 1 : 0));
    int line = 0;
    for (qsizetype i = 0; i < data.size(); i += 3) {
        const qsizetype n = std::min<qsizetype>(3, data.size() - i);
        quint32 group = quint32(quint8(data.at(i))) << 16;
        if (n > 1)
            group |= quint32(quint8(data.at(i + 1))) << 8;
        if (n > 2)
            group |= quint32(quint8(data.at(i + 2)));
        out += QLatin1Char(alphabet[(group >> 18) & 63]);
        out += QLatin1Char(alphabet[(group >> 12) & 63]);
        out += n > 1 ? QLatin1Char(alphabet[(group >> 6) & 63]) : QLatin1Char('=');
        out += n > 2 ? QLatin1Char(alphabet[group & 63]) : QLatin1Char('=');
        line += 4;
        // Groups are never split: a lineLength of 6 breaks after 8 characters. The last group also
        // gets a break when it fills its line.
        if (lineLength > 0 && line >= lineLength) {
            out += QLatin1Char('\n');
            line = 0;
        }
    }
    return out;
}

bool hasPrefixBytes(const QByteArray &data, const void *bytes, qsizetype length)
{
    if (!bytes || length <= 0 || data.size() < length)
        return false;
    return std::memcmp(data.constData(), bytes, size_t(length)) == 0;
}

bool hasSuffixBytes(const QByteArray &data, const void *bytes, qsizetype length)
{
    if (!bytes || length <= 0 || data.size() < length)
        return false;
    return std::memcmp(data.constData() + data.size() - length, bytes, size_t(length)) == 0;
}

} // namespace NSDataAdditions
