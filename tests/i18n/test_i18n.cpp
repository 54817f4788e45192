/*
 * Checks the language switching of the forms. A LangDispatcher holds the active language, numbered
 * from 1 in the order of LangNames, and emits languageChanged. Each Translator bound to a window
 * rewrites the named widgets' properties from its table whenever that language changes. The tests
 * expect an empty translation to leave the designed text, text the program set itself to stay
 * untouched, and the main dispatcher to fall back to a default. The ControlsText tests write an
 * INI file into a temporary directory, load it and check which section supplies each control
 * string.
 */
#include <gtest/gtest.h>

#include "TestRun.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <memory>

#include "i18n/ControlsText.h"
#include "i18n/LangDispatcher.h"
#include "i18n/Translator.h"

using i18n::LangDispatcher;
using i18n::Translator;

namespace {

// A small window as the forms build them: widgets named after their components.
struct Window {
    // The QWidget owns every child below through Qt parenting, so destroying it frees them all.
    // Members are initialised in declaration order, so w exists before each child is created with
    // w.get() as its parent.
    std::unique_ptr<QWidget> w{new QWidget};
    QPushButton *sair = new QPushButton(QStringLiteral("&Sair"), w.get());
    QLabel *lbl = new QLabel(QStringLiteral("Período"), w.get());
    QLineEdit *edt = new QLineEdit(w.get());
    QAction *act = new QAction(QStringLiteral("Imprime"), w.get());
    // The object names set here are the keys that bind() uses. The designed texts are what a
    // language without its own text falls back to.
    Window() {
        w->setObjectName(QStringLiteral("F_Teste"));
        w->setWindowTitle(QStringLiteral("Relatório"));
        sair->setObjectName(QStringLiteral("B_Sair"));
        sair->setToolTip(QStringLiteral("Sair da janela"));
        lbl->setObjectName(QStringLiteral("lblPeriodo"));
        edt->setObjectName(QStringLiteral("Edt"));
        edt->setPlaceholderText(QStringLiteral("código"));
        act->setObjectName(QStringLiteral("Imprime1"));
    }
    // Rows are component, property, then Portuguese, Spanish and English texts. An empty component
    // name targets the window itself, and an omitted or empty text means that language has none.
    // NaoExiste matches no widget, so an unmatched row must be tolerated.
    void bind(Translator &t) {
        t.add({}, QStringLiteral("caption"), QStringLiteral("Relatório"), QStringLiteral("Reporte"), QStringLiteral("Report"));
        t.add(QStringLiteral("B_Sair"), QStringLiteral("caption"), QStringLiteral("&Sair"), QStringLiteral("&Salir"), QStringLiteral("&Exit"));
        t.add(QStringLiteral("B_Sair"), QStringLiteral("hint"), QStringLiteral("Sair da janela"), QStringLiteral("Salir de la ventana"));
        t.add(QStringLiteral("lblPeriodo"), QStringLiteral("caption"), QStringLiteral("Período"), {}, QStringLiteral("Period"));
        t.add(QStringLiteral("Edt"), QStringLiteral("placeholderText"), QStringLiteral("código"), QStringLiteral("código es"), QStringLiteral("code"));
        t.add(QStringLiteral("Imprime1"), QStringLiteral("caption"), QStringLiteral("Imprime"), QStringLiteral("Imprimir"), QStringLiteral("Print"));
        t.add(QStringLiteral("NaoExiste"), QStringLiteral("caption"), QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z"));
    }
};

// One row of the switching table: the language to select and the UTF-8 text each widget of Window
// must then show.
struct Expected {
    int language;
    const char *title, *sair, *hint, *label, *placeholder, *action;
};

}  // namespace

// The values 0, 4 and -1 are ignored without emitting languageChanged. A valid change emits
// exactly once, carrying the new number.
TEST(LangDispatcher, NamesDefaultAndRange) {
    LangDispatcher d;
    EXPECT_EQ(d.LangNames(), (QStringList{"Portuguese", "Spanish", "English"}));
    EXPECT_EQ(d.ActiveLanguage(), 1);
    QSignalSpy spy(&d, &LangDispatcher::languageChanged);
    for (int bad : {0, 4, -1}) {
        d.setActiveLanguage(bad);
        EXPECT_EQ(d.ActiveLanguage(), 1) << bad;
    }
    EXPECT_EQ(spy.count(), 0);
    d.setActiveLanguage(3);
    EXPECT_EQ(d.ActiveLanguage(), 3);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 3);
}

// Two windows with their own translators share one dispatcher, so a single setActiveLanguage must
// reach both. The table goes 2, 3, 2, 1 so that returning from English to Spanish, and then to
// Portuguese, restores texts an earlier language had replaced.
TEST(Translator, SwitchingRetranslatesEveryOpenWindow) {
    LangDispatcher d;
    Window a, b;
    Translator ta(a.w.get(), &d), tb(b.w.get(), &d);
    a.bind(ta);
    b.bind(tb);
    a.w->show();
    b.w->show();

    // Spanish lacks the label and English lacks the hint: those keep what the window was designed with.
    const Expected table[] = {
        {2, "Reporte", "&Salir", "Salir de la ventana", "Período", "código es", "Imprimir"},
        {3, "Report", "&Exit", "Sair da janela", "Period", "code", "Print"},
        {2, "Reporte", "&Salir", "Salir de la ventana", "Período", "código es", "Imprimir"},
        {1, "Relatório", "&Sair", "Sair da janela", "Período", "código", "Imprime"},
    };
    for (const auto &e : table) {
        d.setActiveLanguage(e.language);
        for (Window *w : {&a, &b}) {
            SCOPED_TRACE(e.language);
            EXPECT_EQ(w->w->windowTitle(), QString::fromUtf8(e.title));
            EXPECT_EQ(w->sair->text(), QString::fromUtf8(e.sair));
            EXPECT_EQ(w->sair->toolTip(), QString::fromUtf8(e.hint));
            EXPECT_EQ(w->lbl->text(), QString::fromUtf8(e.label));
            EXPECT_EQ(w->edt->placeholderText(), QString::fromUtf8(e.placeholder));
            EXPECT_EQ(w->act->text(), QString::fromUtf8(e.action));
        }
        // Each translator reports the language it last applied.
        EXPECT_EQ(ta.language(), e.language);
    }
}

// bind() applies the dispatcher's current language at once, without waiting for the next
// languageChanged.
TEST(Translator, BindingAppliesTheActiveLanguageAtOnce) {
    LangDispatcher d;
    d.setActiveLanguage(2);
    Window a;
    Translator t(a.w.get(), &d);
    a.bind(t);
    EXPECT_EQ(a.sair->text(), "&Salir");
    EXPECT_EQ(a.lbl->text(), QString::fromUtf8("Período"));  // no Spanish text: as designed
}

// The test expects the window to own its translator, so resetting a also deletes t, and the later
// language change must reach nothing. Freeing the dispatcher first must still leave tb usable
// through apply().
TEST(Translator, ClosedWindowAndDispatcherGoneAreHarmless) {
    auto d = std::make_unique<LangDispatcher>();
    auto a = std::make_unique<Window>();
    auto *t = new Translator(a->w.get(), d.get());  // owned by the window
    a->bind(*t);
    a.reset();                      // the window and its translator go away
    d->setActiveLanguage(3);        // nothing left to translate
    Window b;
    auto *tb = new Translator(b.w.get(), d.get());
    b.bind(*tb);
    d.reset();                      // dispatcher freed before the window
    tb->apply(2);
    EXPECT_EQ(b.sair->text(), "&Salir");
}

// mainDispatcher() returns the same built-in default until setMainDispatcher registers another. A
// translator given nullptr follows whichever dispatcher is main.
TEST(Translator, MainDispatcherFallsBackToTheDefault) {
    LangDispatcher *fallback = i18n::mainDispatcher();
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(i18n::mainDispatcher(), fallback);
    LangDispatcher mine;
    i18n::setMainDispatcher(&mine);
    EXPECT_EQ(i18n::mainDispatcher(), &mine);
    Window a;
    Translator t(a.w.get(), nullptr);  // no dispatcher given: follows the main one
    a.bind(t);
    mine.setActiveLanguage(3);
    EXPECT_EQ(a.sair->text(), "&Exit");
    // Unregistering before mine goes out of scope keeps the main pointer from outliving it in
    // later tests.
    i18n::setMainDispatcher(nullptr);
    EXPECT_EQ(i18n::mainDispatcher(), fallback);
}

// A window made before the data module registers its dispatcher (the shared dialogs are) still
// follows the main dispatcher once it is registered.
TEST(Translator, MadeBeforeTheMainDispatcherFollowsIt) {
    Window a;
    Translator t(a.w.get(), nullptr);
    a.bind(t);
    LangDispatcher later;
    i18n::setMainDispatcher(&later);
    // The translator picks up a dispatcher registered after its construction.
    EXPECT_EQ(t.dispatcher(), &later);
    later.setActiveLanguage(2);
    EXPECT_EQ(a.sair->text(), "&Salir");
    i18n::setMainDispatcher(nullptr);
    // Returning to the default dispatcher re-applies that dispatcher's language at once.
    EXPECT_EQ(a.sair->text(), "&Sair") << "back to the default dispatcher's language";
}

// Texts the program shows itself, lists, and what the program set itself.
TEST(Translator, StringsListsAndTextsSetWhileRunning) {
    // The combo's item data hold the keys, and its item texts are what the items row below
    // translates.
    LangDispatcher d;
    Window a;
    auto *ops = new QComboBox(a.w.get());
    ops->setObjectName(QStringLiteral("Ops"));
    ops->addItem(QStringLiteral("Iniciado"), QStringLiteral("Iniciado"));
    ops->addItem(QStringLiteral("="), QStringLiteral("="));
    Translator t(a.w.get(), &d);
    a.bind(t);
    // An items row holds one text per item, separated by newlines. Only the shown texts change,
    // while the item data keep the Portuguese key.
    t.add(QStringLiteral("Ops"), QStringLiteral("items"), QStringLiteral("Iniciado\n="), QStringLiteral("Comienza\n="),
          QStringLiteral("Starts with\n="));
    // addString registers a text the program shows itself: the Portuguese key, then Spanish and
    // English. Passing {} means there is no Spanish text.
    t.addString(QStringLiteral("<Todos>"), {}, QStringLiteral("<All>"));
    t.addString(QStringLiteral("Erro %1"), QStringLiteral("Error %1"), QStringLiteral("Error %1"));

    // text() returns the active language's text for a key, or the key itself when it is unknown,
    // so %1 placeholders survive for arg().
    EXPECT_EQ(t.text(QStringLiteral("Erro %1")).arg(7), QStringLiteral("Erro 7"));
    EXPECT_EQ(t.text(QStringLiteral("Unknown")), QStringLiteral("Unknown"));
    // show() sets a property from a registered string and keeps tracking it, so later language
    // changes re-translate that property.
    t.show(a.lbl, QStringLiteral("caption"), QStringLiteral("<Todos>"));
    EXPECT_EQ(a.lbl->text(), QStringLiteral("<Todos>"));
    // The title is set by the program after binding, and the test expects the translator to leave
    // it alone from now on.
    a.w->setWindowTitle(QStringLiteral("Set when shown"));

    d.setActiveLanguage(3);
    EXPECT_EQ(a.lbl->text(), QStringLiteral("<All>")) << "a shown string follows the language";
    EXPECT_EQ(t.text(QStringLiteral("Erro %1")), QStringLiteral("Error %1"));
    EXPECT_EQ(ops->itemText(0), QStringLiteral("Starts with"));
    EXPECT_EQ(ops->itemData(0).toString(), QStringLiteral("Iniciado")) << "the key stays";
    EXPECT_EQ(a.w->windowTitle(), QStringLiteral("Set when shown")) << "a caption the program set is left alone";
    // tableText looks a row up by component, property and language. It returns an empty string
    // when that language has no text, and matches the property name regardless of case, as
    // "Caption" shows.
    EXPECT_EQ(t.tableText(QStringLiteral("B_Sair"), QStringLiteral("hint"), 3), QString()) << "no English hint";
    EXPECT_EQ(t.tableText(QStringLiteral("B_Sair"), QStringLiteral("Caption"), 2), QStringLiteral("&Salir"));

    d.setActiveLanguage(2);
    EXPECT_EQ(a.lbl->text(), QStringLiteral("<Todos>")) << "no Spanish text: the Portuguese one";
    EXPECT_EQ(t.text(QStringLiteral("<Todos>")), QStringLiteral("<Todos>"));
    // Replacing the shown string with a direct setText stops the translator from rewriting the
    // label on later changes.
    a.lbl->setText(QStringLiteral("JOSÉ DA SILVA"));  // a looked-up name replaces it
    d.setActiveLanguage(3);
    EXPECT_EQ(a.lbl->text(), QStringLiteral("JOSÉ DA SILVA"));
    d.setActiveLanguage(1);
    EXPECT_EQ(ops->itemText(0), QStringLiteral("Iniciado"));
    EXPECT_EQ(a.sair->text(), "&Sair");
}

// ---- built-in texts of the controls ----

class ControlsTextTest : public ::testing::Test {
protected:
    // Each test gets its own directory, which is removed together with the fixture.
    QTemporaryDir dir;
    // Writes content under the file name that controlsTranslationPath uses, truncating any earlier
    // file, and returns the path.
    QString write(const QByteArray &content) {
        const QString path = dir.filePath(QStringLiteral("traducaodevexpress.ini"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        return path;
    }
    // The loaded translation is process-wide state, so clearing it keeps one test's file from
    // answering in the next.
    void TearDown() override { i18n::clearControlsTranslation(); }
};

// With two numbered sections, the second one (1046) is used. A key missing there comes from Custom
// Resource Strings, and a key found nowhere returns the caller's built-in text. The custom section
// is not listed among the languages.
TEST_F(ControlsTextTest, SecondLanguageOfTheFileIsSelected) {
    const QString path = write(
        "[1033]\r\nsDateToday=Today\r\nsDateClear=Clear\r\n"
        "[1046]\r\nsDateToday=Hoje\r\n; no Clear in this language\r\n"
        "[Custom Resource Strings]\r\nsDateClear=Limpar\r\nsGridNoData=<Sem dados>\r\n");
    ASSERT_TRUE(i18n::loadControlsTranslation(path));
    EXPECT_TRUE(i18n::controlsTranslationActive());
    EXPECT_EQ(i18n::controlsLanguages(), (QStringList{"1033", "1046"}));
    EXPECT_EQ(i18n::controlsLanguageIndex(), 1);
    EXPECT_EQ(i18n::controlsText("sDateToday", "Today"), "Hoje");
    EXPECT_EQ(i18n::controlsText("sDateClear", "Clear"), "Limpar");       // from the custom section
    EXPECT_EQ(i18n::controlsText("sGridNoData", "<No data>"), "<Sem dados>");
    EXPECT_EQ(i18n::controlsText("sUnknown", "as built"), "as built");
}

// With a single section the index is 0. Spaces around the '=' are dropped from both the key and
// the value.
TEST_F(ControlsTextTest, SingleLanguageIsSelected) {
    ASSERT_TRUE(i18n::loadControlsTranslation(write("[1046]\nsDateToday = Hoje\n")));
    EXPECT_EQ(i18n::controlsLanguageIndex(), 0);
    EXPECT_EQ(i18n::controlsText("sDateToday", "Today"), "Hoje");
}

// The single byte 0xEA is not valid UTF-8, yet the value must still decode to Mês.
TEST_F(ControlsTextTest, WindowsCodePageTextIsRead) {
    // "Mês" in the Windows Latin code page (ê = 0xEA), as files from the other platform come.
    ASSERT_TRUE(i18n::loadControlsTranslation(write("[1033]\nx=y\n[1046]\nsMonth=M\xEAs\n")));
    EXPECT_EQ(i18n::controlsText("sMonth", "Month"), QString::fromUtf8("Mês"));
}

// A failed load drops the earlier translation instead of keeping it. A file holding only the
// custom section also counts as failed, leaving the index at -1.
TEST_F(ControlsTextTest, MissingOrEmptyFileLeavesTheBuiltInTexts) {
    ASSERT_TRUE(i18n::loadControlsTranslation(write("[1046]\nsDateToday=Hoje\n")));
    EXPECT_FALSE(i18n::loadControlsTranslation(dir.filePath("nao-existe.ini")));
    EXPECT_FALSE(i18n::controlsTranslationActive());
    EXPECT_EQ(i18n::controlsText("sDateToday", "Today"), "Today");
    EXPECT_FALSE(i18n::loadControlsTranslation(write("[Custom Resource Strings]\nsDateToday=Hoje\n")));
    EXPECT_EQ(i18n::controlsText("sDateToday", "Today"), "Today");
    EXPECT_EQ(i18n::controlsLanguageIndex(), -1);
}

TEST_F(ControlsTextTest, FileBesideTheExecutable) {
    EXPECT_EQ(i18n::controlsTranslationPath(),
              QCoreApplication::applicationDirPath() + "/traducaodevexpress.ini");
}

// QApplication must exist before any QWidget is built, so it is created before the tests run.
int main(int argc, char **argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return freight_test::runAllTests();
}
