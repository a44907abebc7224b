#pragma once
// Qt's own texts (the buttons of message boxes, the edit menus of text fields, the file
// dialogs) in Simplified Chinese, like the rest of the program. They come from Qt's translation
// files: beside the executable in "translations/" where the program is installed with its own
// copy, otherwise from the Qt installation (on Debian the package qt6-translations-l10n). When
// neither has them the program runs on with Qt's English texts.
#include <QStringList>

class QTranslator;

namespace QtTranslation {

// The folders searched, in order.
QStringList defaultFolders();

// Loads the Simplified Chinese translation of Qt from the first folder that has it (Qt's base
// module first, else the merged catalogue that deployment tools write) and installs it on the
// application, which owns it. Returns it, or nullptr when no folder has a readable one.
QTranslator *installChinese(const QStringList &folders = defaultFolders());

} // namespace QtTranslation
