#pragma once
// Reading back what the code under test wrote to the diagnostic log, whose
// records are date@source@function@line@message.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

namespace testing_support {

// "function@message" of the records of `source` from byte `from` of the log.
inline QStringList LogRecords(const QString& path, qint64 from, const QByteArray& source) {
    QFile file(path);
    QStringList records;
    if (!file.open(QIODevice::ReadOnly)) {
        return records;
    }
    file.seek(from);
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.chopped(line.endsWith('\r') ? 1 : 0).split('@');
        if (fields.size() >= 5 && fields[1] == source) {
            records << QString::fromUtf8(fields[2] + "@" + fields.mid(4).join('@'));
        }
    }
    return records;
}

}  // namespace testing_support
