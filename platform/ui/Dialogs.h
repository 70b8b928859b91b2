#pragma once
// Every message box, file or folder dialog and modal window of the programs is
// asked for through here, so that a test can record what was asked and give
// the answer instead of a person.
//
// Threads: any thread may ask. Dialogs are widgets and live on the
// user-interface thread (the application's), so a worker's question is shown,
// or put to the responder, there while the worker waits for the answer; the
// user-interface thread must therefore not be waiting for that worker.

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
    QString kind;                   // "message", and the kinds the other dialogs add
    QString caption;                // window title
    QString text;                   // message text, or the proposed file or folder
    UINT type = 0;                  // MB_* flags of a message box
    QString filter = {};            // save dialog: the filter as the caller gave it
    QString defaultExtension = {};  // save dialog: added to a name without one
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

// A save dialog opening in the folder of `proposedPath` with its file name
// filled in; returns the chosen path, or an empty text when cancelled. The
// filter is written "Image Files (*.jpg)|*.jpg|" (pairs of a description and
// patterns separated by ";", each part ended by "|"); a filter without "|" is
// taken as the file dialog's own "Images (*.jpg);;Videos (*.avi)". A chosen
// file name without an extension gets `defaultExtension` (given without the
// dot). The dialog never asks whether to replace an existing file: the caller
// decides that. The responder sees kind "save" with the proposed path, the
// filter and the default extension, and answers with the path (a QString),
// which gets the default extension in the same way.
QString GetSaveFileName(QWidget* owner, const QString& caption, const QString& proposedPath,
                        const QString& filter = {}, const QString& defaultExtension = {});

// A folder picker starting at `startFolder`; returns the chosen folder, or an
// empty text when cancelled. The responder sees kind "folder".
QString BrowseForFolder(QWidget* owner, const QString& caption, const QString& startFolder);

}  // namespace ui
