#pragma once
// The file browser of the export dialog, built only when the user browses. It never reads a
// file's contents to list a folder (the platform's icons and types sniff contents, and a read
// from /proc/kmsg or a FIFO never returns), and never starts in, nor remembers, a folder of the
// kernel's views (/proc, /sys, /dev).

#include <QAbstractFileIconProvider>
#include <QString>

class QFileDialog;
class QWidget;

namespace framework {

// Icons and type names from the entry's kind and name alone.
class NameOnlyIconProvider : public QAbstractFileIconProvider {
public:
    QIcon icon(IconType type) const override;
    QIcon icon(const QFileInfo &info) const override;
    QString type(const QFileInfo &info) const override;
};

// Where browsing starts: the folder of `typedPath` when it names an ordinary existing folder,
// else the remembered folder when it is ordinary, else the home folder.
QString browseStartFolder(const QString &typedPath);

// The folder the file dialogs remember between runs; empty when none.
QString rememberedFolder();
// Forgets the remembered folder when it is a kernel view, so no later run starts there.
void forgetSpecialRememberedFolder();

// A save dialog in `folder` with the icon provider above; `icons` must outlive it.
QFileDialog *createSaveFileDialog(QWidget *parent, const QString &folder, NameOnlyIconProvider &icons);

// Ends a browse: a dialog left in a kernel view is moved home first, so it is not what the
// dialogs remember.
void leaveOrdinaryFolder(QFileDialog *dialog);

}  // namespace framework
