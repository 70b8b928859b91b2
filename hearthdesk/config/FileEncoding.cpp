#include "hearthdesk/config/FileEncoding.h"

#include <iconv.h>

#include <QRegularExpression>
#include <cerrno>

namespace hearthdesk {

bool IsWideXml(const QByteArray& bytes) {
    // Byte order marks of UTF-32 and UTF-16, then "<" or "<?" written in
    // them without a mark.
    static const QByteArray kStarts[] = {
        QByteArray("\x00\x00\xFE\xFF", 4), QByteArray("\xFF\xFE\x00\x00", 4),
        QByteArray("\xFE\xFF", 2),         QByteArray("\xFF\xFE", 2),
        QByteArray("\x00\x00\x00<", 4),    QByteArray("<\x00\x00\x00", 4),
        QByteArray("\x00<\x00?", 4),       QByteArray("<\x00?\x00", 4),
    };
    for (const QByteArray& start : kStarts) {
        if (bytes.startsWith(start)) {
            return true;
        }
    }
    return false;
}

QString DeclaredEncoding(const QByteArray& bytes) {
    if (!bytes.startsWith("<?xml")) {
        return {};
    }
    const qsizetype end = bytes.indexOf("?>");
    if (end < 0) {
        return {};
    }
    static const QRegularExpression encoding(
        QStringLiteral("\\sencoding\\s*=\\s*([\"'])([A-Za-z][A-Za-z0-9._:-]*)\\1"));
    const QRegularExpressionMatch match =
        encoding.match(QString::fromLatin1(bytes.constData(), end));
    return match.hasMatch() ? match.captured(2) : QString();
}

bool ConvertToUtf8(QByteArray& bytes, const QString& encoding, qsizetype& badOffset) {
    badOffset = -1;
    const iconv_t converter = ::iconv_open("UTF-8", encoding.toLatin1().constData());
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        return false;
    }
    // UTF-8 is only checked; other text is converted a piece at a time, so
    // that a large file is not held more than twice.
    const bool check = encoding.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0;
    QByteArray converted;
    // iconv does not write through its input pointer.
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = static_cast<size_t>(bytes.size());
    bool ok = true;
    bool flushed = false;
    while (!flushed) {
        char piece[65536];
        char* out = piece;
        size_t outLeft = sizeof piece;
        size_t result;
        if (inLeft > 0) {
            result = ::iconv(converter, &in, &inLeft, &out, &outLeft);
        } else {
            result = ::iconv(converter, nullptr, nullptr, &out, &outLeft);
            flushed = result != static_cast<size_t>(-1);
        }
        if (result == static_cast<size_t>(-1) && errno != E2BIG) {
            // EILSEQ: a byte that is no character; EINVAL: a character cut
            // off at the end. Either way the text is not in this encoding.
            ok = false;
            badOffset = in - bytes.constData();
            break;
        }
        if (!check) {
            converted.append(piece, static_cast<qsizetype>(out - piece));
        }
    }
    ::iconv_close(converter);
    if (ok && !check) {
        bytes = std::move(converted);
    }
    return ok;
}

}  // namespace hearthdesk
