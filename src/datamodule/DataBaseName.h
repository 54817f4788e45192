#pragma once
// Name of the module's one connection (the data module's Database1); every query of the module
// finds it by this name.

#include <QString>

inline QString DataBaseName() { return QStringLiteral("Data_Base"); }
