/*
 * Checks the process-wide diagnostic log: where its file lives and how it is named, how each
 * record is laid out, and that records written from many threads at once come out whole. Every
 * test reads the whole file back through Records. The tests share one file, so each one looks only
 * at the last record or at the records added after a count taken beforehand.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <thread>
#include <vector>

#include "lumetta/log/DiagLog.h"

namespace {

// Reads the whole log and splits it on CRLF. The file must be empty or end in CRLF, so the split
// always leaves one empty string at the end, which removeLast drops. For "a\r\nb\r\n" the split
// gives a, b and "", and two records are returned; for an empty file it gives [""] and none are
// returned.
QStringList Records() {
    QFile file(QString::fromStdString(CDiagLog::Instance().FilePath()));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.isEmpty() || text.endsWith("\r\n"));
    QStringList lines = text.split("\r\n");
    lines.removeLast();
    return lines;
}

TEST(DiagLogTest, FileIsNamedAfterFirstCallInTempBesideProgram) {
    const QFileInfo file(QString::fromStdString(CDiagLog::Instance().FilePath()));
    // The regex fixes only the shape of the name: two, two and four digits, then three two-digit
    // fields and the .log extension.
    EXPECT_TRUE(QRegularExpression(R"(^VideoCapture_\d\d-\d\d-\d{4}-\d\d_\d\d_\d\d\.log$)")
                    .match(file.fileName())
                    .hasMatch())
        << file.fileName().toStdString();
    char exe[2048] = {};
    // The folder is Temp inside the folder of the running executable, found through the
    // /proc/self/exe link. One byte of the buffer is kept back so the path stays zero-terminated.
    ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    EXPECT_EQ(file.absolutePath(), QFileInfo(QString::fromUtf8(exe)).absolutePath() + "/Temp");
}

TEST(DiagLogTest, RecordHasTimeFileFunctionLineAndMessageUnchanged) {
    CDiagLog::Instance().Write("VideoCapture", "VideoCapture::Initialize", 120,
                               "mail me@example.org @ once");
    const QString last = Records().last();
    // Fields are joined with @ and the message is the last field, so the group takes the rest of
    // the line and any @ inside the message stays as written.
    const QRegularExpression record(
        R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d@VideoCapture@VideoCapture::Initialize@120@(.*)$)");
    const QRegularExpressionMatch match = record.match(last);
    ASSERT_TRUE(match.hasMatch()) << last.toStdString();
    EXPECT_EQ(match.captured(1), "mail me@example.org @ once");
}

TEST(DiagLogTest, RecordsFromManyThreadsNeverInterleave) {
    const int threads = 8;
    const int perThread = 400;
    // Counting first lets the test skip what earlier tests wrote to the shared file.
    const qsizetype before = Records().size();
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([t] {
            // Each thread writes a tag with its index followed by 200 copies of its own letter, so
            // a record broken up by another thread shows foreign letters or a wrong length.
            const QString message = QString("worker %1 ").arg(t) + QString(200, QChar('a' + t));
            for (int i = 0; i < perThread; ++i) {
                CDiagLog::Instance().Write("Worker", "Worker::Run", i, message);
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    const QStringList records = Records().mid(before);
    ASSERT_EQ(records.size(), threads * perThread);
    const QRegularExpression whole(R"(^[^@]+@Worker@Worker::Run@\d+@worker (\d) ([a-h]{200})$)");
    for (const QString& line : records) {
        const QRegularExpressionMatch match = whole.match(line);
        ASSERT_TRUE(match.hasMatch()) << line.toStdString();
        // The digit names the writer, so the run must be 200 of that writer's letter; indexes 0 to
        // 7 give the letters a to h.
        const int t = match.captured(1).toInt();
        EXPECT_EQ(match.captured(2), QString(200, QChar('a' + t)));
    }
}

}  // namespace
