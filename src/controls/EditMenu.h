#pragma once
// The edits' context menus in the controls' own texts (controls/BuiltInTexts.h).

class QMenu;

namespace controls {

// A line edit's standard context menu (Qt's own items) in those texts; its items carry Qt's
// names ("edit-copy", "edit-paste"...) afterwards, also where the Qt in use names none.
void translateEditMenu(QMenu *menu);

}  // namespace controls
