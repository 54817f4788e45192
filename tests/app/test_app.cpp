/*
 * Tests the module application layer inside a host QApplication: the guard that routes exceptions
 * to the exception event or a warning box, the modal warning box itself, the form factory, and the
 * formats fixed at load. GuardTest hooks both outlets into Seen and clears them after each case,
 * so tests outside the fixture see the unhooked behaviour. main fixes the environment before the
 * application exists and destroys the module instance while the host still lives.
 */
#include <gtest/gtest.h>

#include "TestRun.h"

#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <cstdlib>
#include <vector>

#include "app/Guard.h"
#include "app/ModuleApplication.h"
#include "app/ModuleSettings.h"

using app::ModuleApplication;

namespace {

// Texts that reach the exception event (events) and the warning box hook (boxes), in arrival
// order.
struct Seen {
    std::vector<QString> events, boxes;
};

class GuardTest : public ::testing::Test {
protected:
    Seen seen;
    void SetUp() override {
        app::setWarningBoxHook([this](const QString &text, const QString &) { seen.boxes.push_back(text); });
        ModuleApplication::instance()->OnException = [this](const std::exception &e) {
            seen.events.push_back(QString::fromUtf8(e.what()));
        };
    }
    void TearDown() override {
        ModuleApplication::instance()->OnException = nullptr;
        app::setWarningBoxHook(nullptr);
    }
};

struct NotAStdException {};

}  // namespace

TEST(ModuleApplication, UsesTheHostApplication) {
    QCoreApplication *host = QCoreApplication::instance();
    ModuleApplication *m = ModuleApplication::instance();
    EXPECT_EQ(QCoreApplication::instance(), host);
    EXPECT_EQ(ModuleApplication::instance(), m);
    QWidget *w = m->mainWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isWindow());
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(m->mainWindow(), w);
}

// Abort records nothing, a std::exception passes its what() text, and anything else gets
// UnknownErrorText. An empty or null callable records nothing. The boxes stay empty because the
// event handles every case.
TEST_F(GuardTest, RoutesEachKindOfException) {
    ModuleApplication::instance()->UnknownErrorText = QString::fromUtf8("Erro inesperado no módulo.");
    app::guarded([] { app::Abort(); });
    EXPECT_TRUE(seen.events.empty());
    app::guarded([] { throw std::runtime_error("ORA-00001: chave duplicada"); });
    app::guarded([] { throw NotAStdException(); });
    app::guarded([] { throw 42; });
    app::guarded([] {});
    app::guarded(nullptr);
    ASSERT_EQ(seen.events.size(), 3u);
    EXPECT_EQ(seen.events[0], "ORA-00001: chave duplicada");
    EXPECT_EQ(seen.events[1], QString::fromUtf8("Erro inesperado no módulo."));
    EXPECT_EQ(seen.events[2], seen.events[1]);
    EXPECT_TRUE(seen.boxes.empty());
}

TEST_F(GuardTest, WithoutExceptionEventAPlainWarningShowsTheText) {
    ModuleApplication::instance()->OnException = nullptr;
    app::guarded([] { throw std::runtime_error("falhou"); });
    app::guarded([] { app::Abort(); });
    ASSERT_EQ(seen.boxes.size(), 1u);
    EXPECT_EQ(seen.boxes[0], "falhou");
}

TEST_F(GuardTest, AFailingExceptionEventDoesNotEscape) {
    // The event itself throws here, and both the guard and a direct handleException must swallow
    // that second exception.
    ModuleApplication::instance()->OnException = [](const std::exception &) { throw std::logic_error("again"); };
    EXPECT_NO_THROW(app::guarded([] { throw std::runtime_error("first"); }));
    EXPECT_NO_THROW(ModuleApplication::instance()->handleException(std::runtime_error("x")));
}

TEST(WarningBox, ShowsAModalWarning) {
    app::setWarningBoxHook(nullptr);
    QString shownText;
    int icon = -1;
    // Runs once warningBox's modal loop is up, and accepting the box lets warningBox return. A
    // failed ASSERT here leaves only the lambda.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shownText = box->text();
        icon = box->icon();
        box->accept();
    });
    app::warningBox(QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
    EXPECT_EQ(shownText, QString::fromUtf8("Data/hora do servidor é muito diferente do computador local."));
    EXPECT_EQ(icon, int(QMessageBox::Warning));
}

namespace {
struct Form : QDialog {
    static Form **ref;
    bool refSetWhenCreated = false;
    using QDialog::QDialog;
    // True only if CreateForm stored the new form in the caller's variable before calling
    // FormCreate.
    void FormCreate(QObject *) { refSetWhenCreated = (*ref == this); }
};
Form **Form::ref = nullptr;
}  // namespace

TEST(ModuleApplication, FormFactoryNamesTheFormBeforeItsCreationCode) {
    Form *F_Teste = nullptr;
    Form::ref = &F_Teste;
    Form *f = ModuleApplication::instance()->CreateForm(F_Teste);
    EXPECT_EQ(F_Teste, f);
    EXPECT_TRUE(f->refSetWhenCreated);
    EXPECT_EQ(f->parentWidget(), ModuleApplication::instance()->mainWindow());
    delete f;
}

TEST(ModuleSettings, FormatsFixedAtLoad) {
    EXPECT_EQ(app::shortDateFormat(), "dd/MM/yyyy");
    EXPECT_EQ(QDate(2026, 3, 7).toString(app::shortDateFormat()), "07/03/2026");
    // The environment names no locale here: Brazilian Portuguese.
    EXPECT_EQ(app::numberLocale().decimalPoint(), ",");
    struct { const char *text; bool ok; double value; } cases[] = {
        {"1", true, 1}, {" 2,5 ", true, 2.5}, {"-3", true, -3}, {"1.234", false, 0},
        {"", false, 0}, {"abc", false, 0}, {"1,2,3", false, 0},
    };
    for (const auto &c : cases) {
        // Starts as the opposite of the expected flag, so the check fails unless textToFloat
        // writes ok.
        bool ok = !c.ok;
        EXPECT_DOUBLE_EQ(app::textToFloat(QString::fromUtf8(c.text), &ok), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
}

int main(int argc, char **argv) {
    // Set before QApplication reads the locale, so the environment names no locale and the
    // load-time formats fall back to Brazilian Portuguese.
    setenv("LC_ALL", "C", 1);
    QApplication qapp(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    int rc = freight_test::runAllTests();
    // Destroyed while qapp still exists; qapp itself is destroyed only at return.
    ModuleApplication::destroyInstance();
    return rc;
}
