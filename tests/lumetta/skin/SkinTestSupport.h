#pragma once
// Runs a test in the folder that holds the program's "Images", as the program
// runs in its own folder, and puts the working folder back afterwards.

#include <QDir>
#include <QString>

class SkinDataFolder {
public:
    SkinDataFolder() : m_previous(QDir::currentPath()) { QDir::setCurrent(QStringLiteral(LUMETTA_DATA_DIR)); }
    ~SkinDataFolder() { QDir::setCurrent(m_previous); }
    SkinDataFolder(const SkinDataFolder&) = delete;
    SkinDataFolder& operator=(const SkinDataFolder&) = delete;

private:
    QString m_previous;
};
