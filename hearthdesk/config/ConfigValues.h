#pragma once
// Conversions of configuration values: file paths, registry references,
// hexadecimal numbers, the yes/true words and dispositions.

#include <QString>
#include <QtGlobal>

namespace hearthdesk {

// What the launcher does with its window while a task runs.
enum Disposition { Keep = 0, Close = 1, Restart = 2 };

// Longest resolved path accepted; longer ones are refused.
constexpr int kMaxResolvedPath = 259;

// A path starting with "/" is used as written; anything else is taken as
// relative to the program's folder (ConfigBaseFolder: the data folder of an
// installed launcher). Empty stays empty, and so does a result longer than
// kMaxResolvedPath.
QString ResolveConfigPath(const QString& configured);

// ResolveConfigPath, then every double quote removed: how picture paths are
// read.
QString ResolveImagePath(const QString& configured);
QString RemoveQuotes(QString text);

// Reads the registry string named by a reference such as
// "HKCU\Software\Hearthdesk\Title" (the last name is the value).
bool ReadRegistryReference(const QString& reference, QString& value);

// The unsigned number of text read in base 16 by the C library's rules:
// leading white space, an optional sign and "0x" are accepted, reading stops
// at the first other character, nothing readable gives 0, too large gives
// 0xFFFFFFFF.
quint32 HexToUInt(const QString& text);

// The yes/true words, each compared its own way.
bool IsExactlyYes(const QString& text);        // "yes", letter case matters
bool IsTrueIgnoringCase(const QString& text);  // "true" in any ASCII letter case
bool IsExactlyTrue(const QString& text);       // "true", letter case matters
// "Keep", "Close" or "Restart" exactly; anything else gives fallback.
Disposition ParseDisposition(const QString& text, Disposition fallback);

}  // namespace hearthdesk
