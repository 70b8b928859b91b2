/*
 * Tests region building from rounded rectangles and from images, and tests the dialog helpers.
 * Some dialog tests install a responder with SetDialogResponder; it answers in place of a real
 * dialog and records the DialogRequest. Others clear the responder and let DialogAnswerer press
 * the real Qt dialog from inside its event loop. AskFromWorker runs a call on a worker thread
 * while this thread keeps handling events, which is how questions from workers are shown to reach
 * the user interface thread. Each test that sets a responder clears it at the end.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include "platform/ui/Dialogs.h"
#include "platform/ui/Regions.h"
#include "support/qt/Wait.h"

namespace {

using testing_support::WaitFor;

// Answers the first dialog of type D that is shown, once the dialog's own
// event loop runs, as a person at the screen would.
template <typename D>
class DialogAnswerer : public QObject {
public:
    // The filter is installed on the application, so it sees Show events for every object in the
    // process until it is destroyed.
    explicit DialogAnswerer(std::function<void(D&)> answer) : m_answer(std::move(answer)) {
        qApp->installEventFilter(this);
    }
    ~DialogAnswerer() override { qApp->removeEventFilter(this); }

    // Set only when the queued answer ran on a dialog that still existed. Tests assert on it to
    // know a real dialog was shown.
    bool answered = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* dialog = qobject_cast<D*>(watched);
        // Only the first Show of a D starts an answer. m_bSeen stays set, so later dialogs or
        // repeated shows are ignored.
        if (event->type() == QEvent::Show && dialog != nullptr && !m_bSeen) {
            m_bSeen = true;
            // The answer is queued instead of given inside the filter, so it runs only when the
            // dialog's own loop handles events. QPointer skips the answer if the dialog is gone by
            // then.
            QMetaObject::invokeMethod(
                this,
                [this, shown = QPointer<D>(dialog)] {
                    if (shown) {
                        answered = true;
                        m_answer(*shown);
                    }
                },
                Qt::QueuedConnection);
        }
        // Returning false lets the Show event through, so the dialog still appears.
        return false;
    }

private:
    std::function<void(D&)> m_answer;
    bool m_bSeen = false;
};

// Runs `ask` on a worker thread while this thread goes on handling events,
// and returns the worker's answer (invalid when it never came).
QVariant AskFromWorker(std::function<QVariant()> ask) {
    // The promise is shared with the worker, so it stays alive even if the worker is detached and
    // this function has returned.
    auto answer = std::make_shared<std::promise<QVariant>>();
    std::future<QVariant> answered = answer->get_future();
    std::thread worker([answer, ask] { answer->set_value(ask()); });
    // The wait uses a zero timeout, so checking the future never blocks the event handling that
    // the worker's question needs.
    const bool back = WaitFor(
        [&] { return answered.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    if (!back) {
        // Joining a worker that never answered would block forever, so it is detached instead. The
        // test fails and gets an invalid QVariant back.
        worker.detach();
        ADD_FAILURE() << "the worker never got its answer";
        return {};
    }
    worker.join();
    return answered.get();
}

TEST(Regions, RoundRectLeavesTheCornersOut) {
    // With a radius of 15, the corners at (1,1) and (99,79) fall outside, while the middle and the
    // middle of each edge stay inside. A null rectangle gives an empty region.
    const QRegion region = ui::RoundRectRegion(QRect(1, 1, 99, 79), 15, 15);
    EXPECT_FALSE(region.contains(QPoint(1, 1)));
    EXPECT_FALSE(region.contains(QPoint(99, 79)));
    EXPECT_TRUE(region.contains(QPoint(50, 40)));
    EXPECT_TRUE(region.contains(QPoint(50, 1)));
    EXPECT_TRUE(region.contains(QPoint(1, 40)));
    EXPECT_TRUE(ui::RoundRectRegion(QRect(), 15, 15).isEmpty());
}

TEST(Regions, EverythingButOneColour) {
    // Rows: all white; white-red-white-red; all red; a nearly white pixel.
    QImage image(4, 4, QImage::Format_ARGB32);
    // White is the excluded colour. The pixel (255,255,254) differs by one in blue and must still
    // be included, so only an exact match is left out.
    image.fill(Qt::white);
    image.setPixel(1, 1, qRgb(255, 0, 0));
    image.setPixel(3, 1, qRgb(255, 0, 0));
    for (int x = 0; x < 4; ++x) {
        image.setPixel(x, 2, qRgb(255, 0, 0));
    }
    image.setPixel(2, 3, qRgb(255, 255, 254));
    const QRegion region = ui::RegionWhereNot(image, qRgba(255, 255, 255, 255));
    QRegion expected;
    expected += QRect(1, 1, 1, 1);
    expected += QRect(3, 1, 1, 1);
    expected += QRect(0, 2, 4, 1);
    expected += QRect(2, 3, 1, 1);
    EXPECT_EQ(region, expected);
    // A null image yields an empty region.
    EXPECT_TRUE(ui::RegionWhereNot(QImage(), 0).isEmpty());
}

TEST(Dialogs, FileAndFolderDialogsAskTheResponder) {
    struct Case {
        const char* kind;
        QVariant answer;
        QString expected;
    };
    // An invalid QVariant and a null QString from the responder both mean cancel and give an empty
    // result.
    const Case cases[] = {
        {"save", QStringLiteral("/tmp/a.jpg"), QStringLiteral("/tmp/a.jpg")},
        {"save", QVariant(), QString()},
        {"folder", QStringLiteral("/tmp/photos"), QStringLiteral("/tmp/photos")},
        {"folder", QString(), QString()},
    };
    for (const Case& c : cases) {
        ui::DialogRequest asked;
        // The responder captures asked and c by reference. That is safe to rely on here only
        // because it is replaced on the next pass and cleared at the end.
        ui::SetDialogResponder([&](const ui::DialogRequest& request) {
            asked = request;
            return c.answer;
        });
        // The request's text carries the proposed file for a save, or the start folder for a
        // folder choice.
        const bool save = QString::fromLatin1(c.kind) == QStringLiteral("save");
        const QString got =
            save ? ui::GetSaveFileName(nullptr, QStringLiteral("Save as"),
                                       QStringLiteral("/tmp/x.jpg"), QStringLiteral("JPEG (*.jpg)"))
                 : ui::BrowseForFolder(nullptr, QStringLiteral("Pick"), QStringLiteral("/tmp"));
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(asked.kind, QString::fromLatin1(c.kind));
        EXPECT_EQ(asked.caption, save ? QStringLiteral("Save as") : QStringLiteral("Pick"));
        EXPECT_EQ(asked.text, save ? QStringLiteral("/tmp/x.jpg") : QStringLiteral("/tmp"));
    }
    // An empty function clears the responder so later tests get real dialogs.
    ui::SetDialogResponder({});
}

TEST(Dialogs, SaveDialogGivesAChosenNameWithoutExtensionTheDefaultOne) {
    struct Case {
        QVariant answer;
        const char* extension;
        QString expected;
    };
    // The default extension is added only when the chosen file name has none. A leading dot is not
    // doubled: "/tmp/party" with ".avi" gives "/tmp/party.avi". An empty extension leaves the name
    // as chosen.
    const Case cases[] = {
        {QStringLiteral("/tmp/party"), "jpg", QStringLiteral("/tmp/party.jpg")},
        {QStringLiteral("/tmp/party.png"), "jpg", QStringLiteral("/tmp/party.png")},      // its own
        {QStringLiteral("/tmp/a.d/party"), "wmv", QStringLiteral("/tmp/a.d/party.wmv")},  // a
        // dot in a folder's name is no extension of the file
        {QStringLiteral("/tmp/party"), ".avi", QStringLiteral("/tmp/party.avi")},
        {QStringLiteral("/tmp/party"), "", QStringLiteral("/tmp/party")},
        {QString(), "jpg", QString()},  // cancelled stays cancelled
        {QVariant(), "jpg", QString()},
    };
    const QString filter = QStringLiteral("Image Files (*.jpg)|*.jpg|");
    for (const Case& c : cases) {
        ui::DialogRequest asked;
        ui::SetDialogResponder([&](const ui::DialogRequest& request) {
            asked = request;
            return c.answer;
        });
        const QString extension = QString::fromLatin1(c.extension);
        EXPECT_EQ(ui::GetSaveFileName(nullptr, QStringLiteral("Save as"),
                                      QStringLiteral("/tmp/OrlaWebcamPicture_0001.jpg"), filter,
                                      extension),
                  c.expected)
            << c.answer.toString().toStdString() << " + " << c.extension;
        EXPECT_EQ(asked.kind, QStringLiteral("save"));
        EXPECT_EQ(asked.text, QStringLiteral("/tmp/OrlaWebcamPicture_0001.jpg"));
        EXPECT_EQ(asked.filter, filter);
        EXPECT_EQ(asked.defaultExtension, extension);
    }
    ui::SetDialogResponder({});
}

TEST(Dialogs, SaveDialogShowsTheFiltersAndTheProposedFileAndNeverAsksToReplace) {
    struct Case {
        const char* filter;
        QStringList shown;
        const char* typed;
        const char* chosen;
    };
    // A pipe filter "description|patterns|" becomes "description (patterns)", with ';' between
    // patterns turned into spaces. A bracketed part of the description gives way to the patterns.
    // A filter already in ";;" form is kept as it is.
    const Case cases[] = {
        {"Image Files (*.jpg)|*.jpg|",
         {QStringLiteral("Image Files (*.jpg)")},
         "party",
         "party.jpg"},
        // The existing file is taken without a question: the caller asks its own.
        {"Video Files (*.wmv)|*.wmv|",
         {QStringLiteral("Video Files (*.wmv)")},
         "taken.wmv",
         "taken.wmv"},
        {"Pictures|*.jpg;*.jpeg|All files (*.*)|*.*|",
         {QStringLiteral("Pictures (*.jpg *.jpeg)"), QStringLiteral("All files (*.*)")},
         "a",
         "a.jpg"},
        // The patterns filter, whatever the description says in brackets.
        {"Videos (AVI)|*.avi|", {QStringLiteral("Videos (*.avi)")}, "b.avi", "b.avi"},
        // Already in the file dialog's own form.
        {"JPEG (*.jpg);;PNG (*.png)",
         {QStringLiteral("JPEG (*.jpg)"), QStringLiteral("PNG (*.png)")},
         "c",
         "c.jpg"},
    };
    // With no responder, GetSaveFileName shows a real QFileDialog for DialogAnswerer to answer.
    ui::SetDialogResponder({});
    for (const Case& c : cases) {
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString proposed = folder.filePath(QStringLiteral("OrlaWebcamPicture_0000.jpg"));
        // Both files exist, so the proposed name is already taken, and choosing "taken.wmv" checks
        // that an existing file is accepted without a question.
        for (const QString& name : {proposed, folder.filePath(QStringLiteral("taken.wmv"))}) {
            QFile file(name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        QStringList shown;
        QString directory;
        QString selected;
        QString title;
        bool asksToReplace = true;
        DialogAnswerer<QFileDialog> answerer([&](QFileDialog& dialog) {
            shown = dialog.nameFilters();
            directory = dialog.directory().absolutePath();
            selected = dialog.selectedFiles().value(0);
            title = dialog.windowTitle();
            // If DontConfirmOverwrite is not set, the dialog is rejected rather than accepted,
            // because an overwrite question would wait for an answer nobody gives.
            asksToReplace = !dialog.testOption(QFileDialog::DontConfirmOverwrite);
            if (asksToReplace) {
                dialog.reject();  // accepting would put a question to nobody
                return;
            }
            // The typed name has no folder, so the result lands in the dialog's directory. A name
            // without an extension comes back with jpg, the default passed below, while
            // "taken.wmv" and "b.avi" keep their own.
            dialog.selectFile(QString::fromLatin1(c.typed));
            QMetaObject::invokeMethod(&dialog, "accept");
        });
        const QString got =
            ui::GetSaveFileName(nullptr, QStringLiteral("Save as"), proposed,
                                QString::fromLatin1(c.filter), QStringLiteral("jpg"));
        ASSERT_TRUE(answerer.answered) << c.filter;
        EXPECT_EQ(shown, c.shown) << c.filter;
        // The dialog must open in the proposed file's folder, with that file selected and the
        // caption as its title.
        EXPECT_EQ(directory, QDir(folder.path()).absolutePath());
        EXPECT_EQ(selected, proposed);
        EXPECT_EQ(title, QStringLiteral("Save as"));
        EXPECT_FALSE(asksToReplace);
        EXPECT_EQ(got, folder.filePath(QString::fromLatin1(c.chosen))) << c.filter;
    }
}

TEST(Dialogs, AWorkersQuestionsAreAskedOnTheUserInterfaceThread) {
    struct Case {
        const char* kind;
        std::function<QVariant()> ask;
        QVariant answer;
        QVariant expected;
    };
    // Each case asks from a worker. The responder must be called exactly once, on the
    // application's thread, and its answer must reach the worker. For "save" the default extension
    // is added on the way back: "/tmp/y" becomes "/tmp/y.avi".
    const Case cases[] = {
        {"message",
         [] {
             return QVariant(ui::MessageBox(nullptr, QStringLiteral("Replace?"),
                                            QStringLiteral("Lumetta"), ui::MB_YESNO));
         },
         QVariant(ui::IDYES), QVariant(ui::IDYES)},
        {"save",
         [] {
             return QVariant(ui::GetSaveFileName(
                 nullptr, QStringLiteral("Save as"), QStringLiteral("/tmp/x.avi"),
                 QStringLiteral("Video Files (*.avi)|*.avi|"), QStringLiteral("avi")));
         },
         QStringLiteral("/tmp/y"), QStringLiteral("/tmp/y.avi")},
        {"folder",
         [] {
             return QVariant(
                 ui::BrowseForFolder(nullptr, QStringLiteral("Pick"), QStringLiteral("/tmp")));
         },
         QStringLiteral("/tmp/photos"), QStringLiteral("/tmp/photos")},
        {"propertypages",
         [] {
             // AskResponder takes a raw DialogRequest. The kind and the int 5 must pass through
             // unchanged.
             return ui::AskResponder({QStringLiteral("propertypages"), {}, {}, 0});
         },
         QVariant(5), QVariant(5)},
    };
    for (const Case& c : cases) {
        QStringList kinds;
        bool onUiThread = false;
        ui::SetDialogResponder([&](const ui::DialogRequest& request) {
            kinds << request.kind;
            onUiThread = QThread::currentThread() == qApp->thread();
            return c.answer;
        });
        // kinds records every call, so a question asked twice would show up as two entries.
        EXPECT_EQ(AskFromWorker(c.ask), c.expected) << c.kind;
        EXPECT_EQ(kinds, QStringList{QString::fromLatin1(c.kind)});
        EXPECT_TRUE(onUiThread) << c.kind;
    }
    ui::SetDialogResponder({});
}

TEST(Dialogs, AWorkersMessageBoxShowsOnTheUserInterfaceThread) {
    // The responder is cleared so a real QMessageBox is built, which lets the test check which
    // thread owns it.
    ui::SetDialogResponder({});
    QThread* boxThread = nullptr;
    QString text;
    DialogAnswerer<QMessageBox> answerer([&](QMessageBox& box) {
        boxThread = box.thread();
        text = box.text();
        // Clicking Yes ends the box's loop, and the helper must turn that into IDYES for the
        // worker.
        box.button(QMessageBox::Yes)->click();
    });
    const QVariant answer = AskFromWorker([] {
        return QVariant(ui::MessageBox(nullptr, QStringLiteral("Replace the file?"),
                                       QStringLiteral("Lumetta"),
                                       ui::MB_YESNO | ui::MB_ICONQUESTION));
    });
    EXPECT_EQ(answer, QVariant(ui::IDYES));
    EXPECT_EQ(boxThread, qApp->thread());
    EXPECT_EQ(text, QStringLiteral("Replace the file?"));
}

TEST(Dialogs, MessageBoxAnswersFromTheResponder) {
    ui::DialogRequest asked;
    ui::SetDialogResponder([&](const ui::DialogRequest& request) {
        asked = request;
        return QVariant(ui::IDYES);
    });
    // With a responder set, no box is shown. The type flags must reach the request exactly as
    // given.
    EXPECT_EQ(ui::MessageBox(nullptr, QStringLiteral("Discard?"), QStringLiteral("Lumetta"),
                             ui::MB_YESNO | ui::MB_ICONQUESTION),
              ui::IDYES);
    EXPECT_EQ(asked.kind, QStringLiteral("message"));
    EXPECT_EQ(asked.type, ui::MB_YESNO | ui::MB_ICONQUESTION);
    ui::SetDialogResponder({});
}

}  // namespace
