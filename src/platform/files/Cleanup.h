#pragma once
// Work in progress that must not outlive the process: private staging folders (an output file
// being written, a database being built). A terminating signal removes them before the process
// dies; every other way out removes them through their owners' destructors.

#include <QString>

namespace files {

// Registers a flat folder (files only) to be emptied and removed on SIGTERM, SIGINT or SIGHUP.
// Returns a slot to pass to unregisterCleanup, or -1 when every slot is taken.
int registerCleanup(const QString &dir);
// Registers a folder to be removed on those signals only while it is empty (one made for an
// output); folders nested in one another are removed deepest first.
int registerEmptyFolder(const QString &dir);
void unregisterCleanup(int slot);

// For commands, not for the plug-in (signals belong to the host): SIGTERM, SIGINT and SIGHUP
// remove the registered folders, then end the process by the same signal (its usual status);
// SIGXFSZ is ignored so that writing past a file-size limit fails with EFBIG and a message,
// SIGPIPE so that writing to a reader that went away fails with EPIPE and a message.
void installSignalCleanup();

}  // namespace files
