// `freight pick` for tests: the same command, with the pick-list answered as a person would
// (environment FREIGHT_PICK_ANSWER): "ok" clicks OK on whatever the list holds, "cancel"
// closes it with Esc. The production binary carries no such hook.
// Usage as the command's: freight_pick_autorun pick [options of freight pick]

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>

#include "commands.h"

namespace {

class Answer : public QObject {
protected:
    bool eventFilter(QObject *watched, QEvent *e) override {
        auto *dialog = qobject_cast<QDialog *>(watched);
        if (e->type() == QEvent::Show && dialog && dialog->isWindow()) {
            QPointer<QDialog> d(dialog);
            // Let the dialog open its statement and fill its grid first.
            QTimer::singleShot(300, this, [d] {
                if (!d || !d->isVisible()) return;
                if (qEnvironmentVariable("FREIGHT_PICK_ANSWER") == QLatin1String("ok")) {
                    if (auto *ok = d->findChild<QToolButton *>(QStringLiteral("B_OK"))) ok->click();
                } else {
                    QTest::keyClick(d, Qt::Key_Escape);
                }
                if (d && d->isVisible()) d->reject();  // never leave a run hanging
            });
        }
        return QObject::eventFilter(watched, e);
    }
};

// Owned by the application, so nothing outlives it.
void install() {
    auto *answer = new Answer;
    answer->setParent(qApp);
    qApp->installEventFilter(answer);
}
Q_COREAPP_STARTUP_FUNCTION(install)

}  // namespace

int main(int argc, char **argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    if (args.isEmpty() || args.takeFirst() != QLatin1String("pick")) {
        QTextStream(stderr) << "usage: freight_pick_autorun pick [options of freight pick]\n";
        return 2;
    }
    return runPickCommand(args);
}
