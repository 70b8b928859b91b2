/*
 * Routes every message box, save dialog and folder picker through OnUiThread, which asks on the
 * application's thread and blocks a worker until the answer is back. There, a registered
 * responder, kept under a mutex, takes the place of the real Qt dialog. The save path gets the
 * default extension whichever of the two answered, and a "|"-separated filter is rewritten into
 * the file dialog's own form first.
 */
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QMutex>

#include "platform/ui/Log.h"
#include "platform/ui/ThreadCall.h"

namespace ui {

namespace {

QMutex responderLock;
DialogResponder& Responder() {
    static DialogResponder responder;
    return responder;
}

// Dialogs are widgets, and widgets live on the user-interface thread (the
// application's): a worker's question is asked there while the worker waits.
// `kind` and `caption` name the dialog should it never be asked.
template <typename Ask>
auto OnUiThread(const QString& kind, const QString& caption, Ask ask) -> decltype(ask()) {
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object there is no thread to post to, so the question is asked on the
    // calling thread.
    if (app == nullptr) {
        return ask();
    }
    // Value-initialised, so a call that never ran returns an empty text, an invalid QVariant or 0.
    decltype(ask()) answer{};
    if (!CallOnThreadOf(app, [&answer, &ask] { answer = ask(); })) {
        qCWarning(lcUi).noquote() << "cannot show the" << kind << "dialog" << '"' + caption + "\":"
                                  << "the application ended first";
    }
    return answer;
}

// "Image Files (*.jpg)|*.jpg|" as "Image Files (*.jpg)". The file dialog
// filters by the parenthesised patterns at the end of a description, so the
// patterns of the second part replace whatever the description shows there.
QString FileDialogFilter(const QString& filter) {
    if (!filter.contains(QLatin1Char('|'))) {
        return filter;
    }
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    // Parts are read in description and pattern pairs; the i + 1 bound leaves out the empty part
    // after the final "|" and any unpaired description.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            pattern = pattern.trimmed();
        }
        // Patterns that were only whitespace are empty after trimming and are removed here; a pair
        // with no pattern left is skipped.
        patterns.removeAll(QString());
        if (patterns.isEmpty()) {
            continue;
        }
        QString description = parts[i].trimmed();
        const qsizetype open = description.lastIndexOf(QLatin1Char('('));
        // "Image Files (*.jpg)" with "*.jpg;*.jpeg" becomes "Image Files (*.jpg *.jpeg)", the old
        // parentheses replaced by the patterns.
        if (description.endsWith(QLatin1Char(')')) && open >= 0) {
            description = description.left(open).trimmed();
        }
        const QString list = patterns.join(QLatin1Char(' '));
        entries << (description.isEmpty()
                        ? list
                        : description + QStringLiteral(" (") + list + QLatin1Char(')'));
    }
    return entries.join(QStringLiteral(";;"));
}

// The name of a file without any extension gets the default one, as the
// desktop's save dialog does when it is given one.
QString WithDefaultExtension(const QString& path, const QString& defaultExtension) {
    QString extension = defaultExtension.trimmed();
    while (extension.startsWith(QLatin1Char('.'))) {
        extension.remove(0, 1);
    }
    // For a bare name lastIndexOf gives -1 and mid(0) keeps all of it; any dot in the name, even a
    // leading one, counts as an extension.
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    if (extension.isEmpty() || name.isEmpty() || name.contains(QLatin1Char('.'))) {
        return path;
    }
    return path + QLatin1Char('.') + extension;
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
        // Copied under the lock and called outside it, so a responder that calls
        // HasDialogResponder or SetDialogResponder does not wait on the same mutex.
        responder = Responder();
    }
    if (!responder) {
        return {};
    }
    return OnUiThread(request.kind, request.caption,
                      [&responder, &request] { return responder(request); });
}

int MessageBox(QWidget* owner, const QString& text, const QString& caption, UINT type) {
    return OnUiThread(QStringLiteral("message"), caption, [=] {
        // The low four bits choose the buttons and the next four the icon: MB_YESNO |
        // MB_ICONQUESTION (0x24) gives Yes and No with a question icon.
        const bool yesNo = (type & 0xF) == MB_YESNO;
        const bool okCancel = (type & 0xF) == MB_OKCANCEL;
        if (HasDialogResponder()) {
            const QVariant answer = AskResponder({QStringLiteral("message"), caption, text, type});
            // A responder without a usable answer gets IDNO for yes/no boxes and IDOK for all
            // others, OK/Cancel included.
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
            // Ok and any result not listed above both come back as IDOK.
            default:
                return IDOK;
        }
    });
}

QString GetSaveFileName(QWidget* owner, const QString& caption, const QString& proposedPath,
                        const QString& filter, const QString& defaultExtension) {
    const QString chosen = OnUiThread(QStringLiteral("save"), caption, [=] {
        if (HasDialogResponder()) {
            return AskResponder(
                       {QStringLiteral("save"), caption, proposedPath, 0, filter, defaultExtension})
                .toString();
        }
        return QFileDialog::getSaveFileName(owner, caption, proposedPath, FileDialogFilter(filter),
                                            nullptr, QFileDialog::DontConfirmOverwrite);
    });
    // An empty result means cancelled and is returned unchanged, so no extension is added to it.
    return chosen.isEmpty() ? chosen : WithDefaultExtension(chosen, defaultExtension);
}

QString BrowseForFolder(QWidget* owner, const QString& caption, const QString& startFolder) {
    return OnUiThread(QStringLiteral("folder"), caption, [=] {
        if (HasDialogResponder()) {
            return AskResponder({QStringLiteral("folder"), caption, startFolder, 0}).toString();
        }
        return QFileDialog::getExistingDirectory(owner, caption, startFolder);
    });
}

}  // namespace ui
