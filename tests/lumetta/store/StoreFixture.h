#pragma once
// A store over a document written into a fresh temporary folder.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include "lumetta/store/XmlStore.h"

class StoreFixture : public ::testing::Test {
protected:
    QString PathOf(const QString& name) const { return dir.filePath(name); }

    QString Write(const QByteArray& bytes, const QString& name = "store.xml") const {
        QFile file(PathOf(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return file.fileName();
    }

    QByteArray Read(const QString& name = "store.xml") const {
        QFile file(PathOf(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Loads a document as the program does: Load, then BuildCache on success.
    bool Open(const QByteArray& bytes) {
        if (!store.Load(Write(bytes))) {
            return false;
        }
        store.BuildCache();
        return true;
    }

    QTemporaryDir dir;
    CXmlStore store;
};
