#pragma once
// Every open and save dialog of the program goes through here, so they all open in the same
// place: the folder of the last file of the same kind the user chose (remembered between runs
// when the window has given a store), else the documents folder, else home.
#include <QFileDialog>
#include <QString>
#include <functional>

namespace FileDialogs {

// The kinds of file whose folders are remembered apart.
enum class Kind {
  DataFile,       // the chain's data file (.txt)
  Workbook,       // the chain's workbook (.xlsx)
  PdfSheet,       // calculation sheets as PDF
  Csv,            // intensity table and design storm as CSV
  Chart,          // curves and hyetograph as PNG or SVG
  FormulaPicture, // the formula as a picture
  Swmm,           // the design storm for SWMM
  Attachment,     // pictures attached to a shared formula
};

// The settings key of a kind ("data", "workbook", …).
QString kindKey(Kind kind);

// Where the remembered folders live. Without a store they last as long as the program runs.
struct FolderStore {
  std::function<QString(const QString &key)> read;
  std::function<void(const QString &key, const QString &folder)> write;
};
void setFolderStore(FolderStore store);

// The folder a dialog for `kind` opens in now.
QString startFolder(Kind kind);
// `proposedName` (a bare file name, or empty) in that folder.
QString startPath(Kind kind, const QString &proposedName);
// Remembers the folder of a chosen file (or of the first of several); empty changes nothing.
void remember(Kind kind, const QString &chosenFile);

// QFileDialog's static functions opened in startPath(kind, proposedName); the chosen file's folder
// is remembered.
QString getSaveFileName(QWidget *parent, Kind kind, const QString &caption,
                        const QString &proposedName, const QString &filter,
                        QString *selectedFilter = nullptr, QFileDialog::Options options = {});
QString getOpenFileName(QWidget *parent, Kind kind, const QString &caption, const QString &filter,
                        QString *selectedFilter = nullptr, QFileDialog::Options options = {});
QStringList getOpenFileNames(QWidget *parent, Kind kind, const QString &caption,
                             const QString &filter, QString *selectedFilter = nullptr,
                             QFileDialog::Options options = {});
// For a dialog built by hand: opens `dialog` in startPath(kind, proposedName), runs it, and
// remembers the folder of what was chosen. Returns the selected files (empty on cancel).
QStringList exec(QFileDialog &dialog, Kind kind, const QString &proposedName);

} // namespace FileDialogs
