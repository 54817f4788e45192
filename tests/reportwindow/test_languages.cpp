// Every text a user reads in the module's windows, in each language: the statement window, its
// pick-lists, the export dialog, the preview and the error dialog are walked widget by widget
// in Portuguese, Spanish and English. A text that stays Portuguese in another language is a
// fault unless a translator of the window gives that very text for that language (words that
// are the same) or it is a name, a code or a number.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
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
#include "framework/PageViewer.h"
#include "framework/U_Preview.h"
#include "framework/U_RelatorioExportar.h"
#include "i18n/LangDispatcher.h"
#include "report/U_RDemonstrativoFreteCompraMateriaPrima.h"
#include "search/C_PesquisaGlobal.h"
#include "search/C_PesquisaGlobal2.h"
#include "search/C_PesquisaGlobal5.h"

namespace {

const QDate kDemoUntil(2026, 11, 30);
const QString kPickStatement =
    QStringLiteral("SELECT id_cidade AS \"Código\", descricao AS \"Nome\" FROM orvel_fin.cidade");

// One text on screen: where it is (window/component), which property, what it reads.
struct Text {
    QString window, component, property, text;
    bool declared = false;  // a translator of the window gives this text for the language shown
};
using Texts = std::map<QString, Text>;  // by window/component/property

// Data and names, never translated: production lines, the statement's column names, the
// database's message, product names.
const QStringList kDataComponents{QStringLiteral("DBLookupComboBox1"), QStringLiteral("ComboBox1"),
                                  QStringLiteral("Memo1"), QStringLiteral("cxComboFormaExportar")};

bool hasLetters(const QString &s) {
    static const QRegularExpression letter(QStringLiteral("\\p{L}"));
    return letter.match(s).hasMatch();
}

// The translators of the window say this text is right for `language` as it is.
bool declared(QWidget *window, const Text &t, int language) {
    for (const i18n::Translator *tr : window->findChildren<i18n::Translator *>()) {
        if (tr->tableText(t.component, t.property, language) == t.text) return true;
        if (tr->tableText(t.text, QString(), language) == t.text) return true;
        // A composed string ("Página 1 de 3"): its numbers stand for the string's %1, %2...
        static const QRegularExpression number(QStringLiteral("\\d+"));
        QString pattern;
        qsizetype from = 0;
        int n = 0;
        for (auto it = number.globalMatch(t.text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            pattern += t.text.mid(from, m.capturedStart() - from) + QStringLiteral("%") + QString::number(++n);
            from = m.capturedEnd();
        }
        pattern += t.text.mid(from);
        if (pattern != t.text && tr->tableText(pattern, QString(), language) == pattern) return true;
    }
    return false;
}

void put(Texts &out, QWidget *window, const QString &component, const QString &property, const QString &text) {
    if (text.trimmed().isEmpty()) return;
    Text t{window->objectName(), component, property, text};
    t.declared = declared(window, t, i18n::mainDispatcher()->ActiveLanguage());
    out[window->objectName() + QLatin1Char('/') + component + QLatin1Char('/') + property] = t;
}

// What the user can read in `window` now: captions, hints, list items, menu items.
Texts walk(QWidget *window) {
    Texts out;
    put(out, window, QString(), QStringLiteral("caption"), window->windowTitle());
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(window) || w->objectName().isEmpty()) continue;
        const QString name = w->objectName();
        if (auto *l = qobject_cast<QLabel *>(w)) put(out, window, name, QStringLiteral("caption"), l->text());
        if (auto *b = qobject_cast<QAbstractButton *>(w)) put(out, window, name, QStringLiteral("caption"), b->text());
        if (auto *g = qobject_cast<QGroupBox *>(w)) put(out, window, name, QStringLiteral("caption"), g->title());
        if (auto *c = qobject_cast<QComboBox *>(w)) {
            QStringList items;
            for (int i = 0; i < c->count(); ++i) items << c->itemText(i);
            put(out, window, name, QStringLiteral("items"), items.join(QLatin1Char('\n')));
        }
        if (auto *e = qobject_cast<QLineEdit *>(w)) put(out, window, name, QStringLiteral("placeholderText"), e->placeholderText());
        put(out, window, name, QStringLiteral("hint"), w->toolTip());
    }
    for (QMenu *menu : window->findChildren<QMenu *>())
        for (QAction *a : menu->actions())
            if (!a->isSeparator()) put(out, window, a->objectName(), QStringLiteral("caption"), a->text());
    return out;
}

class LanguagesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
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
        DataModule_Library->Database1->Params().setValues(QStringLiteral("SERVER NAME"), target);
        DataModule_Library->Database1->Open();
        app::setWarningBoxHook([](const QString &text, const QString &) { warnings() << text; });
    }
    static void TearDownTestSuite() {
        FreeF_PesquisaGlobal();
        FreeF_PesquisaGlobal2();
        FreeF_PesquisaGlobal5();
        FreeF_Erro();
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
        bool done = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget *w = find();
            if (done || !w || !w->isVisible() || (ready && !ready(w))) return;
            done = true;
            walkIt(w);
            w->close();
        });
        poll.start(20);
        open();
        EXPECT_TRUE(done) << "the window never showed";
    }

    // Every window of the module's first hour, walked in the dispatcher's current language.
    static Texts everyWindow() {
        Texts all;
        const auto add = [&all](QWidget *w) { all.merge(walk(w)); };
        app::ModuleApplication::instance()->CreateForm(F_RDemonstrativoFreteCompraMateriaPrima);
        QPointer<TF_RDemonstrativoFreteCompraMateriaPrima> f = F_RDemonstrativoFreteCompraMateriaPrima;
        f->show();
        if (!QTest::qWaitForWindowActive(f)) QApplication::setActiveWindow(f);
        add(f);

        whileOpen([] { return F_PesquisaGlobal5; }, add, [&] { f->b_Pessoa->click(); });
        whileOpen([] { return F_PesquisaGlobal2; }, add,
                  [] { F_PesquisaGlobal2->Open(kPickStatement, 1, 2, 1, pgWordSearch); });
        whileOpen([] { return F_PesquisaGlobal; }, add, [] {
            F_PesquisaGlobal->Query->SQL().setText(kPickStatement);
            F_PesquisaGlobal->Open();
        });

        f->cxDateEdit1->setDate(erpdb::demoPeriodFirst(kDemoUntil));
        f->cxDateEdit2->setDate(erpdb::demoPeriodLast(kDemoUntil));
        whileOpen([] { return F_RelatorioExportar; }, add, [&] { f->B_Exportar->click(); });
        whileOpen([] { return F_Preview; }, add, [&] { f->B_Visualiza->click(); },
                  [](QWidget *w) { return static_cast<TF_Preview *>(w)->ppViewer1->PageCount() > 0; });
        whileOpen([] { return F_Erro; }, add,
                  [] { F_Erro->Translate(nullptr, std::runtime_error("ORA-00001: unique constraint violated")); });
        delete f.data();
        return all;
    }

    static QTemporaryDir *dir;
};
QTemporaryDir *LanguagesTest::dir = nullptr;

TEST_F(LanguagesTest, EveryVisibleTextIsInTheWindowsLanguage) {
    i18n::LangDispatcher *d = DataModule_Library->siLangDispatcher_Main;
    d->setActiveLanguage(1);
    const Texts portuguese = everyWindow();
    // The walk reaches every window and their parts.
    for (const char *key : {"F_RDemonstrativoFreteCompraMateriaPrima/Label1/caption", "F_PesquisaGlobal5/ComboBox2/items",
                            "F_PesquisaGlobal2/RadioMaiuscula/caption", "F_PesquisaGlobal/B_OK/caption",
                            "F_RelatorioExportar/Label11/caption", "F_Preview/Label2/caption", "F_Preview/L_Status/caption",
                            "F_Preview/Imprime1/caption", "F_Erro/Copiarinformaestcnicas1/caption"})
        EXPECT_EQ(portuguese.count(QString::fromLatin1(key)), 1u) << key;

    for (int language : {2, 3}) {
        SCOPED_TRACE(language);
        d->setActiveLanguage(language);
        const Texts shown = everyWindow();
        QStringList untranslated;
        for (const auto &[key, t] : shown) {
            const auto pt = portuguese.find(key);
            if (pt == portuguese.end() || pt->second.text != t.text) continue;  // changed with the language
            if (!hasLetters(t.text) || kDataComponents.contains(t.component)) continue;
            if (!t.declared) untranslated << key + QStringLiteral(": ") + t.text;
        }
        EXPECT_TRUE(untranslated.isEmpty()) << untranslated.join(QLatin1Char('\n')).toStdString();
    }
    d->setActiveLanguage(1);
}

// Messages follow the language too.
TEST_F(LanguagesTest, MessagesAreInTheWindowsLanguage) {
    i18n::LangDispatcher *d = DataModule_Library->siLangDispatcher_Main;
    const char *expected[] = {"A Data inicial não pode ser maior que a final!",
                              "¡La fecha inicial no puede ser posterior a la final!",
                              "The start date cannot be later than the end date!"};
    for (int language : {1, 2, 3}) {
        d->setActiveLanguage(language);
        app::ModuleApplication::instance()->CreateForm(F_RDemonstrativoFreteCompraMateriaPrima);
        QPointer<TF_RDemonstrativoFreteCompraMateriaPrima> f = F_RDemonstrativoFreteCompraMateriaPrima;
        f->show();
        warnings().clear();
        f->cxDateEdit1->setDate(QDate(2026, 11, 2));
        f->cxDateEdit2->setDate(QDate(2026, 11, 1));
        f->B_Visualiza->click();
        EXPECT_EQ(warnings(), QStringList{QString::fromUtf8(expected[language - 1])});
        delete f.data();
    }
    d->setActiveLanguage(1);
}

}  // namespace
