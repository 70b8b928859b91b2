#pragma once
// Catches the warnings one logging category writes while an object of this
// type lives, from any thread, so a test can check that a failure names what
// failed. Messages of other categories and levels go on as before.

#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <mutex>
#include <string>

namespace testing_support {

class CategoryWarnings {
public:
    explicit CategoryWarnings(const char* category) {
        std::lock_guard<std::mutex> guard(s_lock);
        s_category = category;
        s_lines.clear();
        m_previous = qInstallMessageHandler(&Catch);
        s_previous = m_previous;
    }
    ~CategoryWarnings() {
        qInstallMessageHandler(m_previous);
        std::lock_guard<std::mutex> guard(s_lock);
        s_category.clear();
        s_previous = nullptr;
    }
    CategoryWarnings(const CategoryWarnings&) = delete;
    CategoryWarnings& operator=(const CategoryWarnings&) = delete;

    // Everything caught since the last call, one warning a line.
    QString TakeText() {
        std::lock_guard<std::mutex> guard(s_lock);
        const QString text = s_lines.join(QLatin1Char('\n'));
        s_lines.clear();
        return text;
    }

private:
    static void Catch(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        QtMessageHandler previous = nullptr;
        {
            std::lock_guard<std::mutex> guard(s_lock);
            if (type == QtWarningMsg && context.category != nullptr &&
                s_category == context.category) {
                s_lines << text;
                return;
            }
            previous = s_previous;
        }
        if (previous != nullptr) {
            previous(type, context, text);
        }
    }

    static inline std::mutex s_lock;
    static inline std::string s_category;
    static inline QStringList s_lines;
    static inline QtMessageHandler s_previous = nullptr;
    QtMessageHandler m_previous = nullptr;
};

}  // namespace testing_support
