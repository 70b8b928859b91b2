#pragma once
// Helpers of the skin tests: the folder with the program's "Images" as the
// working folder, a parent window that records what its controls tell it,
// and the pointer entering or leaving a control. Waits are bounded by
// support/qt.

#include <QCoreApplication>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QString>
#include <functional>
#include <vector>

#include "platform/ui/Window.h"
#include "support/qt/Wait.h"

class SkinDataFolder {
public:
    explicit SkinDataFolder(const QString& folder = QStringLiteral(LUMETTA_DATA_DIR))
        : m_previous(QDir::currentPath()) {
        QDir::setCurrent(folder);
    }
    ~SkinDataFolder() { QDir::setCurrent(m_previous); }
    SkinDataFolder(const SkinDataFolder&) = delete;
    SkinDataFolder& operator=(const SkinDataFolder&) = delete;

private:
    QString m_previous;
};

class RecordingParent : public ui::Window {
public:
    RecordingParent() { resize(400, 300); }

    struct Message {
        ui::UINT message;
        ui::WPARAM wParam;
        ui::LPARAM lParam;
    };
    std::vector<Message> messages;
    std::function<void(const Message&)> onMessage;  // called as each arrives

    std::vector<Message> Only(ui::UINT message) const {
        std::vector<Message> found;
        for (const Message& m : messages) {
            if (m.message == message) {
                found.push_back(m);
            }
        }
        return found;
    }

protected:
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override {
        messages.push_back({message, wParam, lParam});
        if (onMessage) {
            onMessage(messages.back());
        }
        return 0;
    }
};

// Writes a file (a damaged picture, say) and returns its path.
inline QString WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes);
    }
    return path;
}

inline void Enter(QWidget* control) {
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(control->mapToGlobal(QPoint(2, 2))));
    QCoreApplication::sendEvent(control, &enter);
}

inline void Leave(QWidget* control) {
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(control, &leave);
}
