// What happens to the captured files: Save copies them, Discard and Return
// delete them.

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "lumetta/capture/VideoCapture.h"
#include "lumetta/capture_window/CaptureModes.h"
#include "lumetta/review/PostCaptureDlg.h"
#include "lumetta/review/ReviewFiles.h"
#include "lumetta/store/UserFiles.h"
#include "platform/ui/Dialogs.h"

namespace {

// Linear search that returns the index of the first entry review::SamePath matches with the path,
// or -1 when none does; SaveBurst and OnDiscard skip a file on -1.
int IndexOfPath(const QStringList& list, const QString& path) {
    for (int i = 0; i < list.size(); ++i) {
        if (review::SamePath(list[i], path)) {
            return i;
        }
    }
    return -1;
}

// Compares the strings themselves, ignoring case, rather than going through review::SamePath; used
// for membership of m_saved and m_selected.
bool ContainsPath(const QStringList& list, const QString& path) {
    return list.contains(path, Qt::CaseInsensitive);
}

}  // namespace

void CPostCaptureDlg::OnSave() {
    // A burst needs at least one selected picture; with none the user is told and no save dialog
    // opens.
    if (m_mode == CAPTURE_BURST && m_selected.isEmpty()) {
        Ask(Text(QStringLiteral("WC_Discard_NoFile")), ui::MB_OK);
        return;
    }
    QString extension = QStringLiteral("jpg");
    QString filter = QStringLiteral("Image Files (*.jpg)|*.jpg|");
    if (m_mode == CAPTURE_VIDEO) {
        // The recording's extension comes from the last three characters of the first file:
        // "clip.WMV" is saved as wmv, any other ending as avi.
        if (m_files.value(0).right(3).compare(QStringLiteral("wmv"), Qt::CaseInsensitive) == 0) {
            extension = QStringLiteral("wmv");
            filter = QStringLiteral("Video Files (*.wmv)|*.wmv|");
        } else {
            extension = QStringLiteral("avi");
            filter = QStringLiteral("Video Files (*.avi)|*.avi|");
        }
    }
    // The engine writes its pictures into the current folder; a dialog that
    // wanders off must not take them elsewhere.
    const QString currentFolder = QDir::currentPath();
    // The first captured file is the suggested name; an empty result means the user cancelled, and
    // nothing is copied.
    const QString chosen =
        ui::GetSaveFileName(this, QString(), m_files.value(0), filter, extension);
    if (!chosen.isEmpty()) {
        if (m_mode == CAPTURE_BURST) {
            SaveBurst(chosen);
        } else {
            SaveSingle(chosen);
        }
    }
    QDir::setCurrent(currentFolder);
}

void CPostCaptureDlg::SaveBurst(const QString& chosen) {
    QStringList failures;
    for (const QString& file : std::as_const(m_files)) {
        // Numbered in the order the pictures were selected.
        const int position = IndexOfPath(m_selected, file);
        if (position < 0) {
            continue;
        }
        // With m_selected = [b, a] and m_files = [a, b, c], a is copied with position 1, b with 0,
        // and c, not selected, is skipped.
        const QString target = review::BurstTargetName(chosen, position);
        const int error = review::CopyFileNoOverwrite(file, target);
        if (error != 0) {
            // Not counted as saved: Return must still ask before deleting it.
            m_saveError = error;
            // m_saveError keeps only the last failure's code, while every failure's line is
            // collected and shown once after the loop, so one bad copy does not stop the rest.
            failures << QStringLiteral("%1 \u2192 %2: %3")
                            .arg(QFileInfo(file).fileName(), target, review::SaveErrorText(error));
            continue;
        }
        if (!ContainsPath(m_saved, file)) {
            m_saved.append(file);
        }
    }
    if (!failures.isEmpty()) {
        Ask(QStringLiteral("These photos were not saved:\n%1")
                .arg(failures.join(QLatin1Char('\n'))),
            ui::MB_OK | ui::MB_ICONWARNING);
    }
}

void CPostCaptureDlg::SaveSingle(const QString& chosen) {
    const QString file = m_files.value(0);
    if (review::SamePath(chosen, file)) {
        // Saved onto itself: Return keeps it.
        m_saveError = kFileExists;
        return;
    }
    // The first copy never replaces an existing file; only a kFileExists result, after the user
    // agrees, leads to the replacing copy.
    int error = review::CopyFileNoOverwrite(file, chosen);
    if (error == 0) {
        m_bSaved = true;
        return;
    }
    m_saveError = error;
    if (error == kFileExists) {
        const QString question = chosen + QLatin1Char(' ') + Text(QStringLiteral("WC_Replace"));
        // Declining leaves m_saveError at kFileExists, which makes OnReturn close without asking
        // or deleting.
        if (Ask(question, ui::MB_YESNO) != ui::IDYES) {
            return;
        }
        // The old file is replaced in one step, so a failed copy leaves it whole.
        error = review::CopyFileReplacing(file, chosen);
        m_saveError = error;
        if (error == 0) {
            m_bSaved = true;
            return;
        }
    }
    // Reached for any other failure and for a failed replacing copy, whose own code is the one
    // shown.
    Ask(QStringLiteral("%1 was not saved as %2: %3")
            .arg(QFileInfo(file).fileName(), chosen, review::SaveErrorText(error)),
        ui::MB_OK | ui::MB_ICONWARNING);
}

void CPostCaptureDlg::OnDiscard() {
    QString question;
    if (m_mode == CAPTURE_VIDEO) {
        question = Text(QStringLiteral("WC_DiscardMsg_Video"));
    } else if (m_mode == CAPTURE_BURST) {
        if (m_selected.isEmpty()) {
            Ask(Text(QStringLiteral("WC_Discard_NoFile")), ui::MB_OK);
            return;
        }
        // One selected picture gets the single-image wording, two or more the burst wording.
        question = Text(m_selected.size() > 1 ? QStringLiteral("WC_DiscardMsg_Burst")
                                              : QStringLiteral("WC_DiscardMsg_Image"));
    } else {
        question = Text(QStringLiteral("WC_DiscardMsg_Image"));
    }
    if (Ask(question, ui::MB_YESNO) != ui::IDYES) {
        return;
    }

    if (m_mode == CAPTURE_BURST) {
        // When every file is selected, the whole burst is deleted and the window ends instead of
        // shrinking the grid.
        const bool all = std::all_of(m_files.begin(), m_files.end(), [this](const QString& file) {
            return ContainsPath(m_selected, file);
        });
        if (all) {
            for (const QString& file : std::as_const(m_files)) {
                review::DeleteCaptureFile(file);
            }
            Finish();
            return;
        }
        // Otherwise each selected picture is dropped from m_saved, deleted and removed from the
        // shared m_files list, so the capture window sees the smaller burst; the grid is then laid
        // out again for the pictures left.
        while (!m_selected.isEmpty()) {
            const QString first = m_selected.first();
            m_saved.removeIf([&](const QString& entry) { return review::SamePath(entry, first); });
            const int index = IndexOfPath(m_files, first);
            if (index >= 0) {
                review::DeleteCaptureFile(m_files[index]);
                m_files.removeAt(index);
            }
            m_selected.removeFirst();
        }
        m_nFiles = static_cast<int>(m_files.size());
        LayoutResult();
        update();
        return;
    }

    if (m_mode == CAPTURE_VIDEO) {
        ClosePlaybackForDelete();
        // The recording's result picture goes with the recording, after playback has released the
        // file.
        review::DeleteCaptureFile(lumetta::CurrentUserFiles().resultPicture);
    }
    // Marks the capture as handled; OnReturn skips its question when m_bSaved is set.
    m_bSaved = true;
    review::DeleteCaptureFile(m_files.value(0));
    Finish();
}

void CPostCaptureDlg::OnReturn() {
    // A single capture whose last save ended with kFileExists (saved onto itself, or a replace
    // declined) leaves without asking and without deleting its file.
    if (m_saveError == kFileExists && m_mode != CAPTURE_BURST) {
        if (m_mode == CAPTURE_VIDEO) {
            ClosePlaybackForDelete();
        }
        Finish();
        return;
    }
    QString question = Text(QStringLiteral("WC_Return_msg"));
    if (m_mode == CAPTURE_VIDEO) {
        question = Text(QStringLiteral("WC_Return_msg_video"));
    } else if (m_mode == CAPTURE_BURST) {
        question = Text(QStringLiteral("wc_Return_msg2"));
        const bool everyFileSaved =
            std::all_of(m_files.begin(), m_files.end(),
                        [this](const QString& file) { return ContainsPath(m_saved, file); });
        // Every file must be in m_saved: with three pictures and two saved, the user is still
        // asked before all three are deleted.
        if (m_saved.size() >= m_files.size() && everyFileSaved) {
            m_bSaved = true;
        }
    }
    // A no keeps the window and the files; a completed save skips the question, since a copy
    // exists.
    if (!m_bSaved && Ask(question, ui::MB_YESNO) != ui::IDYES) {
        return;
    }
    if (m_mode == CAPTURE_BURST) {
        for (const QString& file : std::as_const(m_files)) {
            review::DeleteCaptureFile(file);
        }
    } else {
        if (m_mode == CAPTURE_VIDEO) {
            ClosePlaybackForDelete();
        }
        review::DeleteCaptureFile(m_files.value(0));
    }
    review::DeleteCaptureFile(lumetta::CurrentUserFiles().resultPicture);
    m_bClosing = true;
    Finish();
}

void CPostCaptureDlg::ClosePlaybackForDelete() {
    if (m_pEngine == nullptr) {
        return;
    }
    // Rewinds and stops the tick timer first so OnPlaybackTick no longer runs against a closed
    // recording; without an engine there is nothing to release.
    if (m_bPlaying) {
        m_pEngine->RewindPlayback();
        m_bPlaying = false;
        KillTimer(TIMER_PLAYBACK);
    }
    m_pEngine->ClosePlayback();
}
