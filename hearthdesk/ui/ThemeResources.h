#pragma once
// What the theme's configuration turns into on the screen: the six fonts of
// the window and the pictures read from the theme's paths. The configuration
// keeps colours and paths only; making fonts and reading pictures needs the
// drawing library, which belongs to the window.

#include <QFont>
#include <QImage>
#include <QString>

namespace hearthdesk {

// The six fonts of the window, made for the screen when the window starts.
struct LauncherFonts {
    QFont tab;              // tab labels, and measuring them
    QFont footer;           // footer text
    QFont taskLabel;        // task labels, and measuring them
    QFont taskLabel2;       // handed to every task button
    QFont taskDescription;  // task descriptions
    QFont title;            // window title
};

// The fonts in their configured faces when installed, else in the generic
// sans-serif family.
LauncherFonts CreateLauncherFonts();

// The picture at path as the drawing library reads it; a null image for an
// empty path or a file that cannot be read.
QImage LoadPicture(const QString& path);

}  // namespace hearthdesk
