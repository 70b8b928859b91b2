#pragma once
// The launcher's configuration document: loaded once at start-up, then read
// value by value through element paths such as
// "HearthdeskConfiguration/Main/Tab2/Task1/Command". Nothing is written back.

#include <QString>
#include <memory>

namespace pugi {
class xml_document;
}

namespace hearthdesk {

class ConfigDocument {
public:
    ConfigDocument();
    ~ConfigDocument();
    ConfigDocument(const ConfigDocument&) = delete;
    ConfigDocument& operator=(const ConfigDocument&) = delete;

    // Resolves fileName (ResolveConfigPath) and parses the file. False when
    // the file cannot be read or does not parse; LastErrorText then says why
    // in the system's words or the parser's, with the line.
    bool LoadConfiguration(const QString& fileName);
    QString LastErrorText() const { return m_lastError; }
    // The resolved path of the loaded file.
    QString Path() const { return m_path; }
    bool IsLoaded() const;

    // The first element matching path (element names joined by "/" from the
    // root). False when there is none; value is then empty. Otherwise value
    // holds the element's text, without the spaces, tabs and line breaks
    // around it, cut to maxLength units, and maxLength is set to that text's
    // full length. An element with a "RegistryKey" attribute holds
    // a registry reference instead: value is the registry string (empty when
    // it cannot be read).
    bool ReadConfigValue(const QString& path, QString& value, int& maxLength) const;

private:
    std::unique_ptr<pugi::xml_document> m_document;
    QString m_lastError;
    QString m_path;
};

}  // namespace hearthdesk
