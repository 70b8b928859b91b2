/*
 * Maps registry keys to folders and values to files. HiveFolder picks a hive's root from
 * HEARTHDESK_REGISTRY_ROOT, a fixed system folder or the user's config folder. RegKey::Open walks
 * the backslash-separated subkey one folder at a time, and QueryValue reads one value file from
 * the opened folder, typing it as REG_SZ text or REG_BINARY. QueryValue needs a successful Open
 * first, and every failure is logged under its registry path.
 */
#include "platform/registry/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <cstring>

#include "platform/registry/Log.h"

namespace reg {

namespace {

// Values longer than this cannot fit any buffer the launcher passes, so the
// file is never read further than needed to say so.
constexpr qint64 kLargestValueFileBytes = 64 * 1024;

QString EnvironmentFolder(const char* name) {
    return qEnvironmentVariable(name);
}

// A key or value name never leaves its folder: names that mean "this folder",
// "the parent folder" or that hold a path separator are not names.
bool IsPlainName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

// The entry of folder called name, matched exactly first and then regardless
// of letter case; empty when there is none.
QString FindEntry(const QString& folder, const QString& name) {
    // A rejected name is treated as missing, so callers report it as not found.
    if (!IsPlainName(name)) {
        return {};
    }
    const QString exact = folder + QLatin1Char('/') + name;
    // An exact match wins over entries differing only in case; otherwise the first
    // case-insensitive match in the listing is taken.
    if (QFileInfo::exists(exact)) {
        return exact;
    }
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden |
                                                       QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0) {
            return folder + QLatin1Char('/') + entry;
        }
    }
    return {};
}

// Any hive other than LocalMachine maps to HKCU.
QString HiveName(Hive hive) {
    return hive == Hive::LocalMachine ? QStringLiteral("HKLM") : QStringLiteral("HKCU");
}

// Returns the given code so callers can log and return in one step.
LONG Fail(LONG result, const QString& path, const QString& why) {
    qCWarning(lcRegistry).noquote() << "cannot read" << path + QLatin1Char(':') << why;
    return result;
}

}  // namespace

QString HiveFolder(Hive hive) {
    const QString hiveName = HiveName(hive);
    // With the root set, both hives live beneath it: root /tmp/r gives /tmp/r/HKLM.
    const QString root = EnvironmentFolder("HEARTHDESK_REGISTRY_ROOT");
    if (!root.isEmpty()) {
        return root + QLatin1Char('/') + hiveName;
    }
    if (hive == Hive::LocalMachine) {
        return QStringLiteral("/etc/hearthdesk/registry/HKLM");
    }
    // For user u with no XDG_CONFIG_HOME this gives /home/u/.config/hearthdesk/registry/HKCU.
    QString config = EnvironmentFolder("XDG_CONFIG_HOME");
    if (config.isEmpty()) {
        config = QDir::homePath() + QStringLiteral("/.config");
    }
    return config + QStringLiteral("/hearthdesk/registry/HKCU");
}

LONG RegKey::Open(Hive hive, const QString& subKey) {
    // Closing first means a failed Open leaves the key closed, not at its previous folder.
    Close();
    const QString path =
        subKey.isEmpty() ? HiveName(hive) : HiveName(hive) + QLatin1Char('\\') + subKey;
    QString folder = HiveFolder(hive);
    if (!QFileInfo(folder).isDir()) {
        return Fail(ERROR_FILE_NOT_FOUND, path, QStringLiteral("no folder ") + folder);
    }
    if (!subKey.isEmpty()) {
        // An empty component, as from a doubled or trailing backslash, is not a plain name and
        // fails the lookup.
        for (const QString& name : subKey.split(QLatin1Char('\\'))) {
            folder = FindEntry(folder, name);
            if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
                return Fail(ERROR_FILE_NOT_FOUND, path, QStringLiteral("no such key"));
            }
        }
    }
    m_folder = folder;
    m_path = path;
    return ERROR_SUCCESS;
}

void RegKey::Close() {
    m_folder.clear();
    m_path.clear();
}

LONG RegKey::QueryValue(const QString& valueName, DWORD* type, char16_t* buffer, DWORD bufferBytes,
                        DWORD* dataBytes) const {
    const QString valuePath = m_path + QLatin1Char('\\') +
                              (valueName.isEmpty() ? QStringLiteral("(Default)") : valueName);
    if (!IsOpen()) {
        // No key path exists yet, so only the value name is logged.
        return Fail(ERROR_INVALID_HANDLE, valueName, QStringLiteral("no key is open"));
    }
    // The unnamed default value is stored in a file called "@".
    const QString path = FindEntry(m_folder, valueName.isEmpty() ? QStringLiteral("@") : valueName);
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        return Fail(ERROR_FILE_NOT_FOUND, valuePath, QStringLiteral("no such value"));
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return Fail(ERROR_FILE_NOT_FOUND, valuePath, file.errorString());
    }
    // Reading one byte past the limit shows whether the file holds more than can ever fit.
    QByteArray bytes = file.read(kLargestValueFileBytes + 1);

    DWORD valueType = REG_SZ;
    QString text;
    // A NUL byte or invalid UTF-8 makes the value REG_BINARY.
    if (bytes.contains('\0')) {
        valueType = REG_BINARY;
    } else {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = decoder.decode(bytes);
        if (decoder.hasError()) {
            valueType = REG_BINARY;
        }
    }

    qint64 needed = 0;
    // Binary data needs the whole file size. For text, one trailing line end is dropped, so
    // "abc\n" needs (3+1)*2 = 8 bytes including the terminator.
    if (valueType == REG_BINARY) {
        needed = file.size();
    } else {
        if (text.endsWith(QLatin1String("\r\n"))) {
            text.chop(2);
        } else if (text.endsWith(QLatin1Char('\n'))) {
            text.chop(1);
        }
        // A file too big to read in one go is certainly too big for the buffer.
        needed = file.size() > kLargestValueFileBytes ? file.size() * 2
                                                      : (static_cast<qint64>(text.size()) + 1) * 2;
    }
    if (type != nullptr) {
        *type = valueType;
    }
    if (dataBytes != nullptr) {
        *dataBytes = static_cast<DWORD>(qMin<qint64>(needed, 0xFFFFFFFF));
    }
    // A null buffer only asks for type and size, which succeeds.
    if (buffer == nullptr) {
        return ERROR_SUCCESS;
    }
    if (needed > bufferBytes) {
        return Fail(
            ERROR_MORE_DATA, valuePath,
            QStringLiteral("it needs %1 bytes, the buffer holds %2").arg(needed).arg(bufferBytes));
    }
    if (valueType == REG_BINARY) {
        memcpy(buffer, bytes.constData(), static_cast<size_t>(bytes.size()));
    } else {
        // Copies UTF-16 units, two bytes each, then writes the terminator counted by the +1 in
        // needed.
        memcpy(buffer, text.utf16(), static_cast<size_t>(text.size()) * 2);
        buffer[text.size()] = u'\0';
    }
    return ERROR_SUCCESS;
}

}  // namespace reg
