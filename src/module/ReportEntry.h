#pragma once
// Opens the freight statement's filter window for Ex_F_RDemonstrativoFreteCompraMateriaPrima.
// Runs inside the entry's frame: it may throw, and may leave a message with setLastError.

void openFreightStatement(bool modal);
