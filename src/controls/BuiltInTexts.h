#pragma once
// Texts our controls show of their own, that no form sets: a date edit's "invalid date" hint and
// its calendar's buttons, the edits' context menus, the grids' placeholder for binary values.
// Each has a resource name; the controls' translation file ("traducaodevexpress.ini", loaded at
// start) gives it in the file's selected language. Without the file, or where the file gives no
// text, the control's own text in the interface language. Headless: a grid model needs them too.

#include <QString>
#include <vector>

namespace controls {

struct BuiltInText {
    const char *resource;  // the key in the translation file
    const char *portuguese, *spanish, *english;
};

// Every built-in text, in one table.
const std::vector<BuiltInText> &builtInTexts();

// The text of `resource` as the controls show it now; the resource name itself when unknown.
QString builtInText(const char *resource);

}  // namespace controls
