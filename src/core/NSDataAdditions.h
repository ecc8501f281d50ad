#pragma once

#include <QByteArray>
#include <QString>

// Base64 (RFC 4648, standard alphabet) and byte-prefix tests.
namespace NSDataAdditions {

// Decodes leniently: characters outside the alphabet are skipped, the first "=" ends the data, and
// a final group of 2 or 3 characters gives 1 or 2 bytes. A null text gives empty data.
QByteArray dataWithBase64EncodedString(const QString &text);
// Padded standard Base64 on one line.
QString base64Encoding(const QByteArray &data);
// With lineLength above 0, "\n" follows each 4-character group that brings the line to lineLength
// or beyond.
QString base64EncodingWithLineLength(const QByteArray &data, int lineLength);

// False for null bytes, a zero length or data shorter than length.
bool hasPrefixBytes(const QByteArray &data, const void *bytes, qsizetype length);
bool hasSuffixBytes(const QByteArray &data, const void *bytes, qsizetype length);

} // namespace NSDataAdditions
