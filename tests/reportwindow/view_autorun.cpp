// `freight view` for tests and screenshots: the same command, with hooks the production
// binary does not carry (environment):
//   FREIGHT_SCREENSHOT_DIR   each top-level window is saved as <objectName>-<language>.png
//                            once it has painted
//   FREIGHT_VIEW_AUTORUN=1   prints the production line the filter window shows, sets the
//                            demo period, previews the statement, closes the preview, then
//                            closes the window
// Usage as the command's: freight_view_autorun view [options of freight view]

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPointer>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>

#include "commands.h"
#include "erpdb/ErpDb.h"

namespace {

class ViewHooks : public QObject {
public:
    ViewHooks(int language, QObject *parent) : QObject(parent), m_language(language) {
        m_dir = qEnvironmentVariable("FREIGHT_SCREENSHOT_DIR");
        m_autorun = qEnvironmentVariable("FREIGHT_VIEW_AUTORUN") == QLatin1String("1");
        if (!m_dir.isEmpty()) QDir().mkpath(m_dir);
        if (active()) qApp->installEventFilter(this);
    }
    bool active() const { return !m_dir.isEmpty() || m_autorun; }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override {
        if (e->type() == QEvent::Show) {
            auto *w = qobject_cast<QWidget *>(watched);
            if (w && w->isWindow() && !m_seen.contains(w->objectName())) {
                m_seen << w->objectName();
                QPointer<QWidget> window(w);
                // Let the window lay out and paint (the preview its first page) first.
                const int delay = w->objectName() == QLatin1String("F_Preview") ? 1500 : 400;
                QTimer::singleShot(delay, this, [this, window] {
                    if (window) shown(window);
                });
            }
        }
        return QObject::eventFilter(watched, e);
    }

private:
    void shown(QWidget *w) {
        if (!m_dir.isEmpty()) {
            const QString name = QStringLiteral("%1-%2.png").arg(w->objectName()).arg(m_language);
            w->grab().save(QDir(m_dir).absoluteFilePath(name));
        }
        if (!m_autorun) return;
        const QString name = w->objectName();
        if (name == QLatin1String("F_RDemonstrativoFreteCompraMateriaPrima")) {
            m_form = w;
            if (auto *line = w->findChild<QComboBox *>(QStringLiteral("DBLookupComboBox1")))
                QTextStream(stdout) << "line: " << line->currentText() << Qt::endl;
            // By name and property: the plug-in's control classes are its own copies.
            auto *from = w->findChild<QWidget *>(QStringLiteral("cxDateEdit1"));
            auto *to = w->findChild<QWidget *>(QStringLiteral("cxDateEdit2"));
            auto *view = w->findChild<QToolButton *>(QStringLiteral("B_Visualiza"));
            if (from && to) {
                from->setProperty("date", erpdb::demoPeriodFirst());
                to->setProperty("date", erpdb::demoPeriodLast());
            }
            if (view) {
                view->click();  // returns when the preview has closed
            }
            if (m_form) m_form->close();
        } else if (name == QLatin1String("F_Preview")) {
            w->close();
        } else {
            w->close();  // a message box: OK
        }
    }

    int m_language;
    QString m_dir;
    bool m_autorun = false;
    QStringList m_seen;
    QPointer<QWidget> m_form;
};

}  // namespace

int main(int argc, char **argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    if (args.isEmpty() || args.takeFirst() != QLatin1String("view")) {
        QTextStream(stderr) << "usage: freight_view_autorun view [options of freight view]\n";
        return 2;
    }
    return runViewCommand(args, [](QApplication &app, int language) { new ViewHooks(language, &app); });
}
