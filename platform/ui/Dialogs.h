#pragma once
// Every message box, file or folder dialog and modal window of the programs is
// asked for through here, so that a test can record what was asked and give
// the answer instead of a person.

#include <QString>
#include <QVariant>
#include <functional>

#include "platform/ui/Messages.h"

class QWidget;

namespace ui {

// Buttons and icons of a message box, as the windows' logic names them.
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONWARNING = 0x30;
constexpr UINT MB_ICONINFORMATION = 0x40;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

struct DialogRequest {
    QString kind;     // "message", and the kinds the other dialogs add
    QString caption;  // window title
    QString text;     // message text, or the proposed file or folder
    UINT type = 0;    // MB_* flags of a message box
};

// With a responder set, no dialog is shown: the responder gets the request and
// its answer is returned (an int for message boxes). Pass {} to show dialogs
// again.
using DialogResponder = std::function<QVariant(const DialogRequest&)>;
void SetDialogResponder(DialogResponder responder);
bool HasDialogResponder();
QVariant AskResponder(const DialogRequest& request);

// A modal message box; returns IDOK, IDCANCEL, IDYES or IDNO.
int MessageBox(QWidget* owner, const QString& text, const QString& caption, UINT type = MB_OK);

// A save dialog proposing `proposedPath`; returns the chosen path, or an
// empty text when cancelled. The responder sees kind "save" and answers with
// the path (a QString).
QString GetSaveFileName(QWidget* owner, const QString& caption, const QString& proposedPath,
                        const QString& filter = {});

// A folder picker starting at `startFolder`; returns the chosen folder, or an
// empty text when cancelled. The responder sees kind "folder".
QString BrowseForFolder(QWidget* owner, const QString& caption, const QString& startFolder);

}  // namespace ui
