// Every text a user reads in the module's windows, in each language: the statement window, its
// pick-lists, the export dialog, the preview and the error dialog are walked widget by widget
// in Portuguese, Spanish and English. A text that stays Portuguese in another language is a
// fault unless a translator of the window gives that very text for that language (words that
// are the same) or it is a name, a code or a number.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QRadioButton>
#include <QCheckBox>
#include <QTableView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <stdexcept>

#include "app/ModuleApplication.h"
#include "app/ModuleSettings.h"
#include "controls/DateEdit.h"
#include "controls/NumEdit.h"
#include "controls/SpeedButton.h"
#include "datamodule/U_Datamodule_Library.h"
#include "db/Database.h"
#include "db/Query.h"
#include "erpdb/ErpDb.h"
#include "errors/U_Erro.h"
#include "errors/U_ProcessarContabilizacaoInconsistencia.h"
#include "framework/PageViewer.h"
#include "framework/U_Preview.h"
#include "framework/U_RelatorioExportar.h"
#include "i18n/LangDispatcher.h"
#include "i18n/Translator.h"
#include "report/U_RDemonstrativoFreteCompraMateriaPrima.h"
#include "search/C_PesquisaGlobal.h"
#include "search/C_PesquisaGlobal2.h"
#include "search/C_PesquisaGlobal5.h"

namespace {

const QDate kDemoUntil(2026, 11, 30);
// The demo database is generated up to this day, and the statement window's period is later taken
// from it through demoPeriodFirst and demoPeriodLast, so the data and the chosen range always
// agree.
const QString kPickStatement =
    QStringLiteral("SELECT id_cidade AS \"Código\", descricao AS \"Nome\" FROM orvel_fin.cidade");

// One text on screen: where it is (window/component), which property, what it reads.
struct Text {
    // window is the window's objectName; component is a child's objectName, empty for the window's
    // own title, or an action's objectName for menu items; property is one of caption, items,
    // placeholderText, header or hint.
    QString window, component, property, text;
    bool declared = false;  // a translator of the window gives this text for the language shown
};
using Texts = std::map<QString, Text>;  // by window/component/property

// Data and names, never translated: production lines, the statement's column names, the
// database's message, product names.
const QStringList kDataComponents{QStringLiteral("DBLookupComboBox1"), QStringLiteral("ComboBox1"),
                                  QStringLiteral("Memo1"), QStringLiteral("cxComboFormaExportar")};

// Texts made only of digits, punctuation or symbols, such as "0" or "1/3", have no letter and are
// never reported as untranslated.
bool hasLetters(const QString &s) {
    static const QRegularExpression letter(QStringLiteral("\\p{L}"));
    return letter.match(s).hasMatch();
}

// The translators of the window say this text is right for `language` as it is.
bool declared(QWidget *window, const Text &t, int language) {
    // Each Translator child of the window is tried in turn, and the first one that confirms the
    // text ends the search; a window without translators never declares anything.
    for (const i18n::Translator *tr : window->findChildren<i18n::Translator *>()) {
        // First lookup: the translation stored for this exact component and property in the
        // language shown.
        if (tr->tableText(t.component, t.property, language) == t.text) return true;
        // Second lookup: the text itself used as a key with no property, for strings set from code
        // rather than from a component.
        if (tr->tableText(t.text, QString(), language) == t.text) return true;
        // A composed string ("Página 1 de 3"): its numbers stand for the string's %1, %2...
        static const QRegularExpression number(QStringLiteral("\\d+"));
        QString pattern;
        qsizetype from = 0;
        int n = 0;
        for (auto it = number.globalMatch(t.text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            // Every run of digits becomes the next placeholder, so "12" counts as one number.
            // Trace for "Página 1 de 3": the match "1" at 7 gives "Página %1", from becomes 8; the
            // match "3" at 12 adds " de %2", from becomes 13.
            pattern += t.text.mid(from, m.capturedStart() - from) + QStringLiteral("%") + QString::number(++n);
            from = m.capturedEnd();
        }
        // The tail after the last number is kept; in the trace above it is empty, leaving "Página
        // %1 de %2".
        pattern += t.text.mid(from);
        // A text with no digits yields a pattern equal to itself, whose lookup was already done
        // above, so it is skipped here.
        if (pattern != t.text && tr->tableText(pattern, QString(), language) == pattern) return true;
    }
    return false;
}

void put(Texts &out, QWidget *window, const QString &component, const QString &property, const QString &text) {
    // Blank or whitespace-only texts are dropped, so empty captions and tool tips never reach the
    // comparison.
    if (text.trimmed().isEmpty()) return;
    Text t{window->objectName(), component, property, text};
    // Judged in the language active while the walk runs, which the tests set on the dispatcher
    // before each walk.
    t.declared = declared(window, t, i18n::mainDispatcher()->ActiveLanguage());
    // A later put under the same key replaces the earlier one, so each window/component/property
    // holds one text.
    out[window->objectName() + QLatin1Char('/') + component + QLatin1Char('/') + property] = t;
}

// Captions of `window` that are cut (narrower than their text) or that overlap a neighbour.
QStringList cutOrOverlapping(QWidget *window) {
    QStringList faults;
    const auto caption = [](QWidget *w) -> QString {
        // Word-wrapped labels and labels showing a picture return an empty caption and are
        // therefore never measured.
        if (auto *l = qobject_cast<QLabel *>(w)) return l->wordWrap() || !l->pixmap().isNull() ? QString() : l->text();
        if (qobject_cast<QRadioButton *>(w) || qobject_cast<QCheckBox *>(w)) return static_cast<QAbstractButton *>(w)->text();
        return {};
    };
    const QList<QWidget *> all = window->findChildren<QWidget *>();
    for (QWidget *w : all) {
        // Hidden, unnamed or caption-less widgets are left out, since they have nothing to cut and
        // no stable name to report.
        if (!w->isVisibleTo(window) || w->objectName().isEmpty() || caption(w).trimmed().isEmpty()) continue;
        const QString name = window->objectName() + QLatin1Char('/') + w->objectName();
        // For a label 80 px wide whose text needs 95 px, the fault ends with "(80 of 95)".
        if (w->width() < w->sizeHint().width())
            faults << name + QStringLiteral(" cut: ") + caption(w) + QStringLiteral(" (%1 of %2)").arg(w->width()).arg(w->sizeHint().width());
        // geometry().right() is x + width - 1 in the parent's coordinates, so a caption whose last
        // pixel column reaches the parent's width or beyond sticks out.
        if (w->parentWidget() && w->geometry().right() >= w->parentWidget()->width())
            faults << name + QStringLiteral(" beyond its panel: ") + caption(w);
        for (QWidget *o : all) {
            // Only siblings are compared, and the name test makes each pair with different names
            // reported once, from the one whose name sorts first.
            if (o == w || o->parentWidget() != w->parentWidget() || !o->isVisibleTo(window) || o->objectName() < w->objectName()) continue;
            // The neighbour must itself be a label, radio button or check box; other controls
            // lying over a caption are not reported.
            if (!qobject_cast<QLabel *>(o) && !qobject_cast<QRadioButton *>(o) && !qobject_cast<QCheckBox *>(o)) continue;
            if (w->geometry().intersects(o->geometry()))
                faults << name + QStringLiteral(" overlaps ") + o->objectName();
        }
    }
    return faults;
}

QStringList &layoutFaults() {
    // Gathered by every walk since the last clear; each language's pass clears it first and checks
    // it after, so a fault is reported under the language that caused it.
    static QStringList f;
    return f;
}

// What the user can read in `window` now: captions, hints, list items, menu items, grid titles.
Texts walk(QWidget *window) {
    Texts out;
    // Sizes are checked on the window as it stands now, with the texts of the active language in
    // place.
    layoutFaults() << cutOrOverlapping(window);
    // The window's own title gets an empty component, giving keys like "Window//caption".
    put(out, window, QString(), QStringLiteral("caption"), window->windowTitle());
    for (QWidget *w : window->findChildren<QWidget *>()) {
        // Invisible or unnamed children are skipped, since an unnamed widget has no stable key to
        // compare across languages.
        if (!w->isVisibleTo(window) || w->objectName().isEmpty()) continue;
        const QString name = w->objectName();
        if (auto *l = qobject_cast<QLabel *>(w)) put(out, window, name, QStringLiteral("caption"), l->text());
        if (auto *b = qobject_cast<QAbstractButton *>(w)) put(out, window, name, QStringLiteral("caption"), b->text());
        if (auto *g = qobject_cast<QGroupBox *>(w)) put(out, window, name, QStringLiteral("caption"), g->title());
        if (auto *c = qobject_cast<QComboBox *>(w)) {
            QStringList items;
            for (int i = 0; i < c->count(); ++i) items << c->itemText(i);
            // The items are joined into one text, so a list counts as unchanged only when every
            // item stayed the same.
            put(out, window, name, QStringLiteral("items"), items.join(QLatin1Char('\n')));
        }
        if (auto *e = qobject_cast<QLineEdit *>(w)) put(out, window, name, QStringLiteral("placeholderText"), e->placeholderText());
        // Only a grid that has a model is read; without one it has no titles to compare.
        if (auto *grid = qobject_cast<QTableView *>(w); grid && grid->model()) {
            QStringList titles;
            for (int i = 0; i < grid->model()->columnCount(); ++i)
                if (!grid->isColumnHidden(i)) titles << grid->model()->headerData(i, Qt::Horizontal).toString();
            put(out, window, name, QStringLiteral("header"), titles.join(QLatin1Char('\n')));
        }
        // Every named visible widget also adds its tool tip; put drops the empty ones.
        put(out, window, name, QStringLiteral("hint"), w->toolTip());
    }
    // Menus are read without a visibility check, so the items of popup menus count even while
    // closed; each item is keyed by its action's objectName.
    for (QMenu *menu : window->findChildren<QMenu *>())
        for (QAction *a : menu->actions())
            if (!a->isSeparator()) put(out, window, a->objectName(), QStringLiteral("caption"), a->text());
    return out;
}

class LanguagesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // A fresh temporary directory holds the generated database for the whole suite and is
        // deleted in TearDownTestSuite.
        dir = new QTemporaryDir();
        ASSERT_TRUE(dir->isValid());
        const QString target = dir->filePath(QStringLiteral("erp"));
        erpdb::installSqliteRoutines();
        erpdb::generateDemo(target, 12, erpdb::kDefaultDemoSeed, kDemoUntil);
        // Made before the data module, as at load: they must follow its dispatcher all the same.
        CreateF_PesquisaGlobal();
        CreateF_PesquisaGlobal2();
        CreateF_PesquisaGlobal5();
        CreateF_Erro();
        DataModule_Library = new TDataModule_Library(app::ModuleApplication::instance());
        // The data module is pointed at the generated database through its SERVER NAME parameter
        // before it opens.
        DataModule_Library->Database1->Params().setValues(QStringLiteral("SERVER NAME"), target);
        DataModule_Library->Database1->Open();
        // Warning texts are recorded through this hook, which MessagesAreInTheWindowsLanguage
        // reads after clicking.
        app::setWarningBoxHook([](const QString &text, const QString &) { warnings() << text; });
    }
    static void TearDownTestSuite() {
        FreeF_PesquisaGlobal();
        FreeF_PesquisaGlobal2();
        FreeF_PesquisaGlobal5();
        FreeF_Erro();
        // The hook is reset here so later code does not write into warnings() after the suite
        // ends.
        app::setWarningBoxHook({});
        delete DataModule_Library;
        DataModule_Library = nullptr;
        delete dir;
    }
    static QStringList &warnings() {
        static QStringList w;
        return w;
    }

    // Runs `walkIt` on the window `find` returns once it is visible, from inside whatever modal
    // loop `open` starts; the window is closed afterwards so that `open` returns.
    static void whileOpen(const std::function<QWidget *()> &find, const std::function<void(QWidget *)> &walkIt,
                          const std::function<void()> &open, const std::function<bool(QWidget *)> &ready = {}) {
        // done makes the walk run once, even though the timer keeps firing until whileOpen
        // returns.
        bool done = false;
        QTimer poll;
        // The timer fires inside the modal loop that open() starts, which is how the check runs
        // while open() is still blocked.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget *w = find();
            // ready lets a caller wait for more than visibility, such as a preview whose pages are
            // rendered.
            if (done || !w || !w->isVisible() || (ready && !ready(w))) return;
            done = true;
            walkIt(w);
            // Closing the window ends its modal loop, so open() returns and whileOpen can check
            // done.
            w->close();
        });
        poll.start(20);
        open();
        // Reached when open() returned without the window becoming visible, or without ready ever
        // accepting it.
        EXPECT_TRUE(done) << "the window never showed";
    }

    // Every window of the module's first hour, walked in the dispatcher's current language.
    static Texts everyWindow() {
        Texts all;
        // merge keeps the entry already present when a key repeats; keys start with the window's
        // name, so different windows never collide.
        const auto add = [&all](QWidget *w) { all.merge(walk(w)); };
        app::ModuleApplication::instance()->CreateForm(F_RDemonstrativoFreteCompraMateriaPrima);
        QPointer<TF_RDemonstrativoFreteCompraMateriaPrima> f = F_RDemonstrativoFreteCompraMateriaPrima;
        f->show();
        // When the window cannot be made active by waiting, it is made active directly so that
        // later clicks reach it.
        if (!QTest::qWaitForWindowActive(f)) QApplication::setActiveWindow(f);
        add(f);

        // The pick-list is opened by the same button click a user makes.
        whileOpen([] { return F_PesquisaGlobal5; }, add, [&] { f->b_Pessoa->click(); });
        whileOpen([] { return F_PesquisaGlobal2; }, add,
                  [] { F_PesquisaGlobal2->Open(kPickStatement, 1, 2, 1, pgWordSearch); });
        whileOpen([] { return F_PesquisaGlobal; }, add, [] {
            F_PesquisaGlobal->Query->SQL().setText(kPickStatement);
            F_PesquisaGlobal->Open();
        });

        // A period inside the demo data, so the export and the preview have rows to show.
        f->cxDateEdit1->setDate(erpdb::demoPeriodFirst(kDemoUntil));
        f->cxDateEdit2->setDate(erpdb::demoPeriodLast(kDemoUntil));
        whileOpen([] { return F_RelatorioExportar; }, add, [&] { f->B_Exportar->click(); });
        whileOpen([] { return F_Preview; }, add, [&] { f->B_Visualiza->click(); },
                  [](QWidget *w) { return static_cast<TF_Preview *>(w)->ppViewer1->PageCount() > 0; });
        whileOpen([] { return F_Erro; }, add,
                  [] { F_Erro->Translate(nullptr, std::runtime_error("ORA-00001: unique constraint violated")); });
        // The window is deleted so that the next pass creates it again in the new language.
        delete f.data();

        app::ModuleApplication::instance()->CreateForm(F_ProcessarContabilizacaoInconsistencia);
        QPointer<TF_ProcessarContabilizacaoInconsistencia> listing = F_ProcessarContabilizacaoInconsistencia;
        listing->Q_Inconsistencia->Close();
        // Close then Open makes the query run afresh before the grid is walked.
        listing->Q_Inconsistencia->Open();
        listing->show();
        add(listing);
        delete listing.data();
        return all;
    }

    static QTemporaryDir *dir;
};
QTemporaryDir *LanguagesTest::dir = nullptr;

TEST_F(LanguagesTest, EveryVisibleTextIsInTheWindowsLanguage) {
    i18n::LangDispatcher *d = DataModule_Library->siLangDispatcher_Main;
    // Language 1 is the Portuguese baseline every other language is compared against.
    d->setActiveLanguage(1);
    layoutFaults().clear();
    const Texts portuguese = everyWindow();
    EXPECT_TRUE(layoutFaults().isEmpty()) << layoutFaults().join(QLatin1Char('\n')).toStdString();
    // The walk reaches every window and their parts.
    for (const char *key : {"F_RDemonstrativoFreteCompraMateriaPrima/Label1/caption", "F_PesquisaGlobal5/ComboBox2/items",
                            "F_PesquisaGlobal2/RadioMaiuscula/caption", "F_PesquisaGlobal/B_OK/caption",
                            "F_RelatorioExportar/Label11/caption", "F_Preview/Label2/caption", "F_Preview/L_Status/caption",
                            "F_Preview/Imprime1/caption", "F_Erro/Copiarinformaestcnicas1/caption",
                            "F_PesquisaGlobal5/DBGrid1/header", "F_ProcessarContabilizacaoInconsistencia/B_Imprime/caption",
                            "F_ProcessarContabilizacaoInconsistencia/cxGrid1DBTableView1/header"})
        EXPECT_EQ(portuguese.count(QString::fromLatin1(key)), 1u) << key;

    // Languages 2 and 3 are each walked in full and compared with the baseline.
    for (int language : {2, 3}) {
        SCOPED_TRACE(language);
        d->setActiveLanguage(language);
        layoutFaults().clear();
        const Texts shown = everyWindow();
        EXPECT_TRUE(layoutFaults().isEmpty()) << layoutFaults().join(QLatin1Char('\n')).toStdString();
        QStringList untranslated;
        for (const auto &[key, t] : shown) {
            const auto pt = portuguese.find(key);
            // A key absent from the Portuguese walk, or with a different text, already changed
            // with the language.
            if (pt == portuguese.end() || pt->second.text != t.text) continue;  // changed with the language
            if (!hasLetters(t.text) || kDataComponents.contains(t.component)) continue;
            // Variants 1 and 2 list a caller's statement: its column names are the caller's.
            if (t.property == QLatin1String("header") && t.window != QLatin1String("F_PesquisaGlobal5") &&
                t.window != QLatin1String("F_ProcessarContabilizacaoInconsistencia"))
                continue;
            // An unchanged text counts as a fault only when no translator of the window declares
            // it for this language.
            if (!t.declared) untranslated << key + QStringLiteral(": ") + t.text;
        }
        EXPECT_TRUE(untranslated.isEmpty()) << untranslated.join(QLatin1Char('\n')).toStdString();
    }
    // Language 1 is restored so the tests that follow start in Portuguese.
    d->setActiveLanguage(1);
}

// Messages follow the language too.
TEST_F(LanguagesTest, MessagesAreInTheWindowsLanguage) {
    i18n::LangDispatcher *d = DataModule_Library->siLangDispatcher_Main;
    // Indexed by language - 1, so language 2 reads the second entry.
    const char *expected[] = {"A Data inicial não pode ser maior que a final!",
                              "¡La fecha inicial no puede ser posterior a la final!",
                              "The start date cannot be later than the end date!"};
    for (int language : {1, 2, 3}) {
        d->setActiveLanguage(language);
        app::ModuleApplication::instance()->CreateForm(F_RDemonstrativoFreteCompraMateriaPrima);
        QPointer<TF_RDemonstrativoFreteCompraMateriaPrima> f = F_RDemonstrativoFreteCompraMateriaPrima;
        f->show();
        warnings().clear();
        // A start date later than the end date makes the preview button warn instead of showing
        // the report.
        f->cxDateEdit1->setDate(QDate(2026, 11, 2));
        f->cxDateEdit2->setDate(QDate(2026, 11, 1));
        f->B_Visualiza->click();
        // Exactly one warning is expected; a second or missing one fails the comparison.
        EXPECT_EQ(warnings(), QStringList{QString::fromUtf8(expected[language - 1])});
        delete f.data();
    }
    d->setActiveLanguage(1);
}

}  // namespace

namespace {

// What the lookups list besides rows, the copied technical text and a failed PDF export, in
// each language.
TEST_F(LanguagesTest, LookupsCopiesAndExportErrorsSpeakTheLanguage) {
    i18n::LangDispatcher *d = DataModule_Library->siLangDispatcher_Main;
    // One row per language, read as cases[language - 1].
    const struct {
        const char *codigo, *nome, *todos, *shown, *technical, *folderMissing;
    } cases[] = {
        {"Código", "Nome", "<Todos>", "****** Mensagem Exibida ******", "****** Mensagem Técnica ******",
         "Não foi possível gravar o arquivo %1: a pasta não existe."},
        {"Código", "Nombre", "<Todos>", "****** Mensaje Mostrado ******", "****** Mensaje Técnico ******",
         "No fue posible grabar el archivo %1: la carpeta no existe."},
        {"Code", "Name", "<All>", "****** Message Shown ******", "****** Technical Message ******",
         "The file %1 could not be written: the folder does not exist."},
    };
    for (int language : {1, 2, 3}) {
        SCOPED_TRACE(language);
        const auto &c = cases[language - 1];
        d->setActiveLanguage(language);
        app::ModuleApplication::instance()->CreateForm(F_RDemonstrativoFreteCompraMateriaPrima);
        QPointer<TF_RDemonstrativoFreteCompraMateriaPrima> f = F_RDemonstrativoFreteCompraMateriaPrima;
        f->show();
        // Each of the three lookup buttons opens the same pick-list, and each is checked for
        // titles and first row.
        for (controls::TSpeedButton *b : {f->b_Pessoa, f->btransportador, f->bCidadeOrigem}) {
            QStringList titles, first;
            whileOpen([] { return F_PesquisaGlobal5; },
                      [&](QWidget *w) {
                          auto *grid = w->findChild<QTableView *>(QStringLiteral("DBGrid1"));
                          ASSERT_NE(grid, nullptr);
                          for (int i = 0; i < grid->model()->columnCount(); ++i)
                              if (!grid->isColumnHidden(i)) titles << grid->model()->headerData(i, Qt::Horizontal).toString();
                          // Only the first row's first two cells are read; it must hold "0" and
                          // the all-entries text.
                          for (int i = 0; i < 2; ++i) first << grid->model()->index(0, i).data().toString();
                      },
                      [&] { b->click(); });
            EXPECT_EQ(titles, (QStringList{QString::fromUtf8(c.codigo), QString::fromUtf8(c.nome)})) << b->objectName().toStdString();
            EXPECT_EQ(first, (QStringList{QStringLiteral("0"), QString::fromUtf8(c.todos)})) << b->objectName().toStdString();
        }

        // value() returns an empty string for a missing line, so a short text fails the comparison
        // instead of going out of range.
        const QStringList lines = F_Erro->TextoTecnico().split(QStringLiteral("\r\n"));
        EXPECT_EQ(lines.value(0), QString::fromUtf8(c.shown));
        EXPECT_EQ(lines.value(3), QString::fromUtf8(c.technical));

        // A PDF to a folder that does not exist: the error that reaches the error dialog.
        QString error;
        // The exception's message is captured here so its translated text can be compared.
        app::ModuleApplication::instance()->OnException = [&](const std::exception &e) { error = QString::fromUtf8(e.what()); };
        // The folder "missing" is never created inside the temporary directory.
        const QString target = dir->filePath(QStringLiteral("missing/rel.pdf"));
        whileOpen([] { return F_RelatorioExportar; },
                  [&](QWidget *w) {
                      auto *x = static_cast<TF_RelatorioExportar *>(w);
                      x->cxComboFormaExportar->setCurrentIndex(1);
                      x->caminho->setText(target);
                      x->B_Localiza->click();
                  },
                  [&] { f->B_Exportar->click(); });
        // The handler is reset so no later exception writes into error, which is a local of this
        // loop.
        app::ModuleApplication::instance()->OnException = {};
        // %1 is filled with the full target path, as the message shown to the user contains it.
        EXPECT_EQ(error, QString::fromUtf8(c.folderMissing).arg(target));
        delete f.data();
    }
    d->setActiveLanguage(1);
}

}  // namespace
