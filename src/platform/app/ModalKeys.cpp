#include "app/ModalKeys.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QWindow>
#include <memory>

namespace app {

ModalKeys::ModalKeys(QWidget *dialog) : m_dialog(dialog) { qApp->installEventFilter(this); }

ModalKeys::~ModalKeys() { qApp->removeEventFilter(this); }

bool ModalKeys::inside(const QObject *receiver) const {
    const QWidget *w = nullptr;
    if (receiver->isWidgetType()) {
        w = static_cast<const QWidget *>(receiver);
    } else if (const auto *action = qobject_cast<const QAction *>(receiver)) {
        for (const QObject *o : action->associatedObjects())
            if (o->isWidgetType() && inside(o)) return true;
        return false;
    } else if (const auto *shortcut = qobject_cast<const QShortcut *>(receiver)) {
        w = qobject_cast<const QWidget *>(shortcut->parent());
    } else {
        return true;  // a window handle: its widget gets the event next and is judged then
    }
    if (!w) return false;
    // A pop-up (a drop-down list, a completion list) is on top of everything while it is open.
    if (w->window()->windowType() == Qt::Popup) return true;
    // The dialog's own windows hang below it.
    for (const QWidget *p = w; p; p = p->parentWidget())
        if (p == m_dialog) return true;
    return false;
}

bool ModalKeys::clickMnemonic(const QKeyEvent *key) {
    if (!(key->modifiers() & Qt::AltModifier)) return false;
    const QKeySequence pressed(key->keyCombination());
    for (QAbstractButton *b : m_dialog->findChildren<QAbstractButton *>()) {
        if (b->isVisible() && b->isEnabled() && QKeySequence::mnemonic(b->text()) == pressed) {
            b->click();
            return true;
        }
    }
    return false;
}

bool ModalKeys::eventFilter(QObject *watched, QEvent *e) {
    const QEvent::Type type = e->type();
    const bool click = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                       type == QEvent::MouseButtonDblClick || type == QEvent::Wheel;
    if (!click && type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride &&
        type != QEvent::Shortcut)
        return false;
    if (!m_dialog || !m_dialog->isVisible()) return false;
    if (click) return watched->isWidgetType() && !inside(watched);  // a click below reaches nothing
    if (inside(watched)) {
        // An accelerator that no shortcut took (the dialog was not yet the active window when
        // the key came) still answers it.
        return type == QEvent::KeyPress && watched->isWidgetType() && clickMnemonic(static_cast<QKeyEvent *>(e));
    }

    if (type == QEvent::ShortcutOverride) {
        e->accept();  // taken here: no shortcut of the window below runs
        return true;
    }
    if (type == QEvent::KeyPress) {
        // An accelerator of the dialog's buttons ("&Yes", "&No") answers it as it would there.
        if (clickMnemonic(static_cast<QKeyEvent *>(e))) return true;
        QWidget *target = m_dialog->focusWidget() ? m_dialog->focusWidget() : m_dialog.data();
        const std::unique_ptr<QEvent> copy(e->clone());
        QCoreApplication::sendEvent(target, copy.get());
    }
    return true;
}

int execHoldingKeys(QDialog &dialog) {
    const ModalKeys keys(&dialog);
    return dialog.exec();
}

}  // namespace app
