#pragma once
// The text encoding of a configuration file, as its byte order mark or its
// XML declaration says, and its bytes brought to UTF-8 before they are
// parsed. Text that is not valid in its encoding is refused rather than shown
// with replacement characters.

#include <QByteArray>
#include <QString>

namespace hearthdesk {

// Files in UTF-16 or UTF-32 are recognised by the parser itself.
bool IsWideXml(const QByteArray& bytes);

// The encoding named in the XML declaration at the start of bytes; empty when
// there is no declaration or it names none.
QString DeclaredEncoding(const QByteArray& bytes);

// Converts bytes from encoding (a name iconv knows, such as "windows-1252")
// into UTF-8 in place; UTF-8 itself is only checked. False when the encoding is unknown (badOffset
// -1) or the bytes are not text in it (badOffset is where the first wrong byte is).
bool ConvertToUtf8(QByteArray& bytes, const QString& encoding, qsizetype& badOffset);

}  // namespace hearthdesk
