#include "module/ReportEntry.h"

#include <QDateTime>

#include "app/ModuleApplication.h"
#include "base/Error.h"
#include "datamodule/U_ORVEL.h"
#include "report/U_RDemonstrativoFreteCompraMateriaPrima.h"

void openFreightStatement(bool modal) {
    // A modeless window lives on the event loop of the host's QApplication. A host without one
    // runs no loop for it: the window would be mapped and never painted.
    if (!modal && app::ModuleApplication::ownsApplication())
        throw base::Error(QStringLiteral(
            "no event loop: a modeless window needs the host's Qt event loop (a QApplication that the host runs); "
            "open the report modally instead"));
    app::ModuleApplication::instance()->CreateForm(F_RDemonstrativoFreteCompraMateriaPrima);
    TF_RDemonstrativoFreteCompraMateriaPrima *form = F_RDemonstrativoFreteCompraMateriaPrima;
    if (!modal) {
        // Both clocks are read in either mode; only the modal window compares them. A modeless
        // form belongs to the module application: closing it hides it.
        (void)DataHoraDoServidor();
        (void)QDateTime::currentDateTime();
        form->show();
        return;
    }
    struct Free {
        TF_RDemonstrativoFreteCompraMateriaPrima *form;
        ~Free() { delete form; }  // the destructor clears the global reference if it names this form
    } free{form};
    const QDateTime server = DataHoraDoServidor();
    const QDateTime local = QDateTime::currentDateTime();
    if (RelogiosMuitoDiferentes(server, local)) {
        app::warningBox(QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
        return;
    }
    form->exec();
}
