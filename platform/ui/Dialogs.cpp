#include "platform/ui/Dialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QMutex>

namespace ui {

namespace {

QMutex responderLock;
DialogResponder& Responder() {
    static DialogResponder responder;
    return responder;
}

}  // namespace

void SetDialogResponder(DialogResponder responder) {
    QMutexLocker lock(&responderLock);
    Responder() = std::move(responder);
}

bool HasDialogResponder() {
    QMutexLocker lock(&responderLock);
    return static_cast<bool>(Responder());
}

QVariant AskResponder(const DialogRequest& request) {
    DialogResponder responder;
    {
        QMutexLocker lock(&responderLock);
        responder = Responder();
    }
    return responder ? responder(request) : QVariant();
}

int MessageBox(QWidget* owner, const QString& text, const QString& caption, UINT type) {
    const bool yesNo = (type & 0xF) == MB_YESNO;
    const bool okCancel = (type & 0xF) == MB_OKCANCEL;
    if (HasDialogResponder()) {
        const QVariant answer = AskResponder({QStringLiteral("message"), caption, text, type});
        return answer.isValid() ? answer.toInt() : (yesNo ? IDNO : IDOK);
    }

    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (type & 0xF0) {
        case MB_ICONERROR:
            icon = QMessageBox::Critical;
            break;
        case MB_ICONQUESTION:
            icon = QMessageBox::Question;
            break;
        case MB_ICONWARNING:
            icon = QMessageBox::Warning;
            break;
        case MB_ICONINFORMATION:
            icon = QMessageBox::Information;
            break;
        default:
            break;
    }
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    if (yesNo) {
        buttons = QMessageBox::Yes | QMessageBox::No;
    } else if (okCancel) {
        buttons = QMessageBox::Ok | QMessageBox::Cancel;
    }
    QMessageBox box(icon, caption, text, buttons, owner);
    switch (box.exec()) {
        case QMessageBox::Yes:
            return IDYES;
        case QMessageBox::No:
            return IDNO;
        case QMessageBox::Cancel:
            return IDCANCEL;
        default:
            return IDOK;
    }
}

QString GetSaveFileName(QWidget* owner, const QString& caption, const QString& proposedPath,
                        const QString& filter) {
    if (HasDialogResponder()) {
        return AskResponder({QStringLiteral("save"), caption, proposedPath, 0}).toString();
    }
    return QFileDialog::getSaveFileName(owner, caption, proposedPath, filter);
}

QString BrowseForFolder(QWidget* owner, const QString& caption, const QString& startFolder) {
    if (HasDialogResponder()) {
        return AskResponder({QStringLiteral("folder"), caption, startFolder, 0}).toString();
    }
    return QFileDialog::getExistingDirectory(owner, caption, startFolder);
}

}  // namespace ui
