#pragma once
// While a message box or another modal dialog of the module is up, the keyboard is its own: a
// key that still reaches the window below (the window system left the focus there, or the key
// is a shortcut of that window, such as Esc closing it) answers the dialog instead, and no
// shortcut of the window below runs. Clicks on the windows below reach nothing either.

#include <QObject>
#include <QPointer>
#include <QWidget>

class QDialog;
class QKeyEvent;

namespace app {

class ModalKeys : public QObject {
public:
    // Holds the keyboard for `dialog` from now until destroyed (put it around the modal run).
    explicit ModalKeys(QWidget *dialog);
    ~ModalKeys() override;
    ModalKeys(const ModalKeys &) = delete;
    ModalKeys &operator=(const ModalKeys &) = delete;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    bool inside(const QObject *receiver) const;
    bool clickMnemonic(const QKeyEvent *key);  // a button of the dialog whose accelerator it is
    QPointer<QWidget> m_dialog;
};

// Runs `dialog` modally with the keyboard held for it: every modal dialog of the module (message
// boxes, file and print dialogs, progress) is run through here.
int execHoldingKeys(QDialog &dialog);

}  // namespace app
