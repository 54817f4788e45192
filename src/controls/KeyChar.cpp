/*
 * Maps a key event to the character a key-press handler expects, checking the clipboard shortcuts
 * through the platform's key bindings before reading the event's text.
 */
#include "controls/KeyChar.h"

#include <QKeyEvent>
#include <QKeySequence>

namespace controls {

QChar keyChar(const QKeyEvent *e) {
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QChar(13);
    case Qt::Key_Backspace:
        return QChar(8);
    case Qt::Key_Escape:
        return QChar(27);
    // These keys type nothing unless the event matches the Cut binding.
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
        if (e->matches(QKeySequence::Cut)) return QChar(24);  // Shift+Delete
        return QChar();
    default:
        break;
    }
    if (e->matches(QKeySequence::Copy)) return QChar(3);
    if (e->matches(QKeySequence::Paste)) return QChar(22);
    if (e->matches(QKeySequence::Cut)) return QChar(24);
    // Alt and Meta chords type nothing even when the event carries text.
    if (e->modifiers() & (Qt::AltModifier | Qt::MetaModifier)) return QChar();
    const QString text = e->text();
    if (text.isEmpty()) return QChar();
    // Other Ctrl letters (select all, undo) are editing keys of the control, not characters.
    if ((e->modifiers() & Qt::ControlModifier) && text.at(0).unicode() < 32) return QChar();
    return text.at(0);
}

}  // namespace controls
