#pragma once
// Read-only access to the launcher's registry, kept as a tree of files:
//   HKCU\Key\Path\Name  ->  $XDG_CONFIG_HOME/hearthdesk/registry/HKCU/Key/Path/Name
//   HKLM\Key\Path\Name  ->  /etc/hearthdesk/registry/HKLM/Key/Path/Name
// A key is a folder, a value is a file holding its text in UTF-8 (one trailing
// line break is not part of the value). The default value of a key is the file
// "@". HEARTHDESK_REGISTRY_ROOT, when set, holds both HKCU and HKLM folders.
// Key and value names match regardless of letter case, as registry names do.

#include <QString>

#include "platform/sys/WinTypes.h"

namespace reg {

using win::DWORD;
using win::LONG;

using win::ERROR_FILE_NOT_FOUND;
using win::ERROR_SUCCESS;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_MORE_DATA = 234;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;

enum class Hive { LocalMachine, CurrentUser };

// The folder that holds a hive's keys.
QString HiveFolder(Hive hive);

// One open key. Values are read as UTF-16 data with their terminating zero,
// like the registry hands out string values.
class RegKey {
public:
    // subKey uses "\" between key names; empty opens the hive itself.
    LONG Open(Hive hive, const QString& subKey);
    void Close();
    bool IsOpen() const { return !m_folder.isEmpty(); }

    // Copies the value's data into buffer (bufferBytes long) and sets *type and
    // *dataBytes. Text that is not UTF-8, or holds zero bytes, is REG_BINARY.
    // When the buffer is too small the result is ERROR_MORE_DATA and *dataBytes
    // is the size needed.
    LONG QueryValue(const QString& valueName, DWORD* type, char16_t* buffer, DWORD bufferBytes,
                    DWORD* dataBytes) const;

private:
    QString m_folder;
    QString m_path;  // "HKCU\Key\Path", to name the key when a call fails
};

}  // namespace reg
