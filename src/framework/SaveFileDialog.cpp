/*
 * Helpers for the export's save dialog. They provide an icon provider that judges entries only by
 * their QFileInfo kind and suffix, read and clear the folder that Qt's widget file dialogs keep in
 * QSettings, choose a folder to start in, and build the dialog. Used together, browseStartFolder
 * picks the folder, createSaveFileDialog clears a kernel-view remembered folder before the dialog
 * is constructed, and leaveOrdinaryFolder moves a dialog out of such a folder when the browse
 * ends.
 */
#include "framework/SaveFileDialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QStyle>
#include <QUrl>

#include "files/SpecialFolders.h"

namespace framework {

namespace {

// Where Qt's widget file dialogs keep their last folder.
const char kSettingsOrganization[] = "QtProject";
// Holds the last folder as a URL, not a plain path.
const char kLastVisited[] = "FileDialog/lastVisited";

// Ordinary means non-empty, an existing directory, and not one that files::isSpecialFolder
// reports.
bool ordinaryFolder(const QString &folder) {
    return !folder.isEmpty() && QFileInfo(folder).isDir() && !files::isSpecialFolder(folder);
}

}  // namespace

QIcon NameOnlyIconProvider::icon(IconType type) const {
    QStyle *style = QApplication::style();
    switch (type) {
    case Computer: return style->standardIcon(QStyle::SP_ComputerIcon);
    case Desktop: return style->standardIcon(QStyle::SP_DesktopIcon);
    case Trashcan: return style->standardIcon(QStyle::SP_TrashIcon);
    case Network: return style->standardIcon(QStyle::SP_DriveNetIcon);
    case Drive: return style->standardIcon(QStyle::SP_DriveHDIcon);
    case Folder: return style->standardIcon(QStyle::SP_DirIcon);
    case File: break;
    }
    // File, and any type not listed above, get the plain file icon.
    return style->standardIcon(QStyle::SP_FileIcon);
}

QIcon NameOnlyIconProvider::icon(const QFileInfo &info) const {
    // The root test comes first because a root is also a directory and should show as a drive.
    if (info.isRoot()) return icon(Drive);
    if (info.isDir()) return icon(Folder);
    return icon(File);
}

QString NameOnlyIconProvider::type(const QFileInfo &info) const {
    if (info.isRoot()) return QStringLiteral("Drive");
    if (info.isDir()) return QStringLiteral("Folder");
    const QString suffix = info.suffix();
    // For example, report.csv gives "CSV File", and a name without a suffix gives "File".
    return suffix.isEmpty() ? QStringLiteral("File") : suffix.toUpper() + QStringLiteral(" File");
}

QString rememberedFolder() {
    const QSettings settings(QSettings::UserScope, QLatin1String(kSettingsOrganization));
    const QUrl url = settings.value(QLatin1String(kLastVisited)).toUrl();
    // A remembered URL that is not a local file counts as no folder.
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

void forgetSpecialRememberedFolder() {
    const QString folder = rememberedFolder();
    // An ordinary remembered folder is kept; only a special one is removed.
    if (folder.isEmpty() || !files::isSpecialFolder(folder)) return;
    QSettings settings(QSettings::UserScope, QLatin1String(kSettingsOrganization));
    settings.remove(QLatin1String(kLastVisited));
}

QString browseStartFolder(const QString &typedPath) {
    if (!typedPath.isEmpty()) {
        // The folder that contains the typed path, so /home/u/out/a.csv gives /home/u/out; a
        // relative path is resolved against the current directory.
        const QString folder = QFileInfo(typedPath).absolutePath();
        if (ordinaryFolder(folder)) return folder;
    }
    const QString remembered = rememberedFolder();
    if (ordinaryFolder(remembered)) return remembered;
    // Home is the last resort when neither candidate is ordinary.
    return QDir::homePath();
}

QFileDialog *createSaveFileDialog(QWidget *parent, const QString &folder, NameOnlyIconProvider &icons) {
    forgetSpecialRememberedFolder();  // the dialog reads it while it is built
    auto *dialog = new QFileDialog(parent, QString(), folder);
    dialog->setObjectName(QStringLiteral("SaveDialog1"));
    // The dialog keeps only a pointer to the provider, hence the lifetime rule on icons.
    dialog->setIconProvider(&icons);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // The export routines ask about an existing file themselves; the same widget dialog everywhere.
    dialog->setOptions(QFileDialog::DontConfirmOverwrite | QFileDialog::DontUseNativeDialog);
    return dialog;
}

void leaveOrdinaryFolder(QFileDialog *dialog) {
    // A dialog in any other folder is left where it is.
    if (files::isSpecialFolder(dialog->directory().absolutePath())) dialog->setDirectory(QDir::homePath());
}

}  // namespace framework
