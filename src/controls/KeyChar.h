#pragma once
// The character a key press types, as a key-press handler sees it: Enter 13, Backspace 8,
// Esc 27, copy 3, paste 22, cut 24, printable text as typed. Null for keys that type nothing
// (arrows, Delete, function keys, Alt combinations, Ctrl letters other than the clipboard's:
// those edit as the control does, Ctrl+A selecting all).

#include <QChar>

class QKeyEvent;

namespace controls {

QChar keyChar(const QKeyEvent *event);

}  // namespace controls
