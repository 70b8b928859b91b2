#pragma once
// One XML document of settings or texts, read through a cache.
//
// The document has four levels: the document element, groups, sections and
// values. A value is addressed by a key path whose last backslash-separated
// component names the section ("VideoCapture\Settings\General") and a value
// name ("Background"). Reads only look at the first group and only at the
// cache built when the document was loaded; writes go into every group, are
// saved at once and become visible to reads after Reload.

#include <QString>
#include <map>
#include <memory>

#include <pugixml.hpp>

class CXmlStore {
public:
    using ValueMap = std::map<QString, QString>;
    using SectionMap = std::map<QString, ValueMap>;

    CXmlStore();
    ~CXmlStore();

    bool Load(const QString& fileName);
    void BuildCache();
    bool Reload();

    QString GetValue(const QString& keyPath, const QString& valueName,
                     bool scrambled = false) const;
    bool SetValue(const QString& keyPath, const QString& valueName, const QString& value,
                  bool scrambled = false);

    // The file last loaded (empty before a load); a caller that stores a
    // secret restricts its permissions, which saves keep.
    const QString& FileName() const { return path; }

    // The reversible form in which the password is stored.
    static QString ScrambleText(const QString& text);
    static QString UnscrambleText(const QString& text);

private:
    bool Save();

    std::unique_ptr<pugi::xml_document> document;
    pugi::xml_node root;
    SectionMap cache;
    int lastResult = 0;  // errno of the last failed save, kept for debugging
    QString path;
    bool loaded = false;
};
