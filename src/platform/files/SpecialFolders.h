#pragma once
// Folders whose entries are no ordinary files: the kernel's views (/proc, /sys), device nodes
// (/dev) and the like. Reading one of their entries may block forever (/proc/kmsg), so a file
// browser must not start in one or remember one.

#include <QString>

namespace files {

// True when `folder` (or the folder it lies in) is such a view; false for ordinary and for
// missing folders.
bool isSpecialFolder(const QString &folder);

}  // namespace files
