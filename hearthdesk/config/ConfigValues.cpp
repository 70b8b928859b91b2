/*
 * Turns configured text into what the launcher uses: paths resolved against ConfigBaseFolder,
 * registry references read into strings, hexadecimal numbers and fixed words. Bad input gives an
 * empty path, false with an empty value, a clamped number or the caller's fallback.
 */
#include "hearthdesk/config/ConfigValues.h"

#include "hearthdesk/config/ConfigLocation.h"
#include "platform/registry/Registry.h"

namespace hearthdesk {

QString ResolveConfigPath(const QString& configured) {
    if (configured.isEmpty()) {
        return configured;
    }
    // The relative name is joined with no separator, which relies on ConfigBaseFolder ending in
    // "/": "img/a.png" becomes the base folder followed by "img/a.png".
    const QString path =
        configured.startsWith(QLatin1Char('/')) ? configured : ConfigBaseFolder() + configured;
    // Longer paths are refused rather than cut: a cut path names another file.
    return path.size() > kMaxResolvedPath ? QString() : path;
}

QString RemoveQuotes(QString text) {
    // Every double quote goes, not only the outer ones: a"b"c becomes abc.
    return text.remove(QLatin1Char('"'));
}

QString ResolveImagePath(const QString& configured) {
    // Quotes go first, so that a quoted absolute path stays absolute.
    return ResolveConfigPath(RemoveQuotes(configured));
}

bool ReadRegistryReference(const QString& reference, QString& value) {
    value.clear();
    // Upper-casing lets the hive prefix match in any case, but it also upper-cases the key path
    // and value name that are looked up.
    const QString text = reference.toUpper();
    // The hive prefix may follow one stray character (a space, a quote).
    auto prefixAt = [&text](const char* prefix) {
        const qsizetype index = text.indexOf(QLatin1String(prefix));
        // Only index 0 or 1 counts: "xHKLM\..." matches, while two leading spaces push the prefix
        // to index 2 and the reference is refused.
        return index == 0 || index == 1 ? index : qsizetype(-1);
    };
    reg::Hive hive = reg::Hive::LocalMachine;
    qsizetype index = prefixAt("HKLM\\");
    if (index < 0) {
        hive = reg::Hive::CurrentUser;
        index = prefixAt("HKCU\\");
    }
    if (index < 0) {
        return false;
    }
    // Skips the five prefix characters, then splits at the last backslash: "HKCU\SOFTWARE\A\NAME"
    // opens "SOFTWARE\A" and reads "NAME". With no backslash, the key path is empty.
    const QString rest = text.mid(index + 5);
    const qsizetype lastSlash = rest.lastIndexOf(QLatin1Char('\\'));
    const QString keyPath = lastSlash < 0 ? QString() : rest.left(lastSlash);
    const QString valueName = rest.mid(lastSlash + 1);

    reg::RegKey key;
    if (key.Open(hive, keyPath) != reg::ERROR_SUCCESS) {
        return false;
    }
    char16_t buffer[1024];
    reg::DWORD type = reg::REG_NONE;
    reg::DWORD bytes = 0;
    const reg::LONG result = key.QueryValue(valueName, &type, buffer, sizeof buffer, &bytes);
    key.Close();
    if (result != reg::ERROR_SUCCESS || (type != reg::REG_SZ && type != reg::REG_EXPAND_SZ)) {
        return false;
    }
    const qsizetype units = bytes / 2;
    // A string whose last unit is not zero is refused. The zero itself is dropped below, so 12
    // bytes give 5 characters.
    if (units > 0 && buffer[units - 1] != u'\0') {
        return false;
    }
    value = QString::fromUtf16(buffer, qMax<qsizetype>(0, units - 1));
    return true;
}

quint32 HexToUInt(const QString& text) {
    auto isSpace = [](QChar c) {
        return c == QLatin1Char(' ') || (c.unicode() >= u'\t' && c.unicode() <= u'\r');
    };
    qsizetype i = 0;
    while (i < text.size() && isSpace(text.at(i))) {
        ++i;
    }
    bool negative = false;
    // A minus sign wraps the value, so "-1" gives 0xFFFFFFFF.
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    auto digitAt = [&text](qsizetype at) -> int {
        if (at >= text.size()) {
            return -1;
        }
        const char16_t c = text.at(at).unicode();
        if (c >= u'0' && c <= u'9') {
            return c - u'0';
        }
        if (c >= u'a' && c <= u'f') {
            return c - u'a' + 10;
        }
        if (c >= u'A' && c <= u'F') {
            return c - u'A' + 10;
        }
        return -1;
    };
    // "0x" counts only when a digit follows; otherwise the "0" alone is read.
    if (digitAt(i) == 0 && i + 1 < text.size() &&
        (text.at(i + 1) == QLatin1Char('x') || text.at(i + 1) == QLatin1Char('X')) &&
        digitAt(i + 2) >= 0) {
        // For example, "0x1F" continues at "1F" and gives 31, while "0xg" reads only the 0.
        i += 2;
    }
    quint64 number = 0;
    bool overflow = false;
    // Reading stops at the first character that is not a hex digit: "1Fz" gives 31, and text with
    // no digits gives 0.
    for (int digit = digitAt(i); digit >= 0; digit = digitAt(++i)) {
        number = number * 16 + static_cast<quint64>(digit);
        // Once past 32 bits, the number stays pinned and later digits no longer change it. An
        // overflow returns 0xFFFFFFFF even after a minus sign.
        if (number > 0xFFFFFFFFull) {
            overflow = true;
            number = 0xFFFFFFFFull;
        }
    }
    if (overflow) {
        return 0xFFFFFFFFu;
    }
    const quint32 value = static_cast<quint32>(number);
    return negative ? static_cast<quint32>(0u - value) : value;
}

bool IsExactlyYes(const QString& text) {
    // Case matters here: "Yes" is false.
    return text == QLatin1String("yes");
}

bool IsTrueIgnoringCase(const QString& text) {
    // Only ASCII letters fold, as in a byte-wise comparison of the text.
    static constexpr char kTrue[] = "true";
    if (text.size() != 4) {
        return false;
    }
    for (int i = 0; i < 4; ++i) {
        char16_t c = text.at(i).unicode();
        if (c >= u'A' && c <= u'Z') {
            c = static_cast<char16_t>(c - u'A' + u'a');
        }
        if (c != static_cast<char16_t>(kTrue[i])) {
            return false;
        }
    }
    return true;
}

bool IsExactlyTrue(const QString& text) {
    return text == QLatin1String("true");
}

// Names are case-sensitive. Anything else, "keep" included, gives the fallback.
Disposition ParseDisposition(const QString& text, Disposition fallback) {
    if (text == QLatin1String("Keep")) {
        return Keep;
    }
    if (text == QLatin1String("Close")) {
        return Close;
    }
    if (text == QLatin1String("Restart")) {
        return Restart;
    }
    return fallback;
}

}  // namespace hearthdesk
