// The texts our controls show of their own come from the controls' translation file, in the
// file's selected language (its second), then its custom section, then the control's own text
// in the interface language. The fixture file is written as the other platform writes it
// (Windows Latin code page, CRLF).

#include <QApplication>
#include <QCalendarWidget>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

#include "app/ModuleSettings.h"
#include "controls/BuiltInTexts.h"
#include "controls/DateEdit.h"
#include "controls/NumEdit.h"
#include "framework/QueryTableModel.h"
#include "i18n/ControlsText.h"

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

const QString kFile = QStringLiteral(FREIGHT_SOURCE_DIR "/tests/controls/fixtures/traducaodevexpress.ini");

// The standard items of an edit's context menu as it pops up, by Qt's item names.
QMap<QString, QString> menuTexts(QWidget *edit) {
    QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(2, 2), edit->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(edit, &e);
    QMap<QString, QString> texts;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *menu = qobject_cast<QMenu *>(w);
        if (!menu || !menu->isVisible()) continue;
        for (QAction *a : menu->actions())
            if (!a->objectName().isEmpty()) texts[a->objectName()] = a->text().section(QLatin1Char('\t'), 0, 0);
        menu->close();
    }
    return texts;
}

struct Texts {
    QString tooltip, today, clear, previous, next, copy, cut, paste, blob;
};

Texts shown(controls::TDateEdit &date, controls::TNumEdit &number) {
    Texts t;
    date.setFocus();
    date.setText(QStringLiteral("31/02/2026"));
    number.setFocus();  // leaving it: the edit shows the text as invalid
    t.tooltip = date.toolTip();
    date.setFocus();
    QTest::keyClick(&date, Qt::Key_F4);
    QCalendarWidget *cal = date.calendar();
    if (!cal || !cal->isVisible()) return t;
    t.today = cal->parentWidget()->findChild<QPushButton *>(QStringLiteral("Data_Today"))->text();
    t.clear = cal->parentWidget()->findChild<QPushButton *>(QStringLiteral("Data_Clear"))->text();
    t.previous = cal->findChild<QWidget *>(QStringLiteral("qt_calendar_prevmonth"))->toolTip();
    t.next = cal->findChild<QWidget *>(QStringLiteral("qt_calendar_nextmonth"))->toolTip();
    QTest::keyClick(cal, Qt::Key_Escape);
    const auto dateMenu = menuTexts(&date);
    const auto numberMenu = menuTexts(&number);
    EXPECT_EQ(dateMenu.value(QStringLiteral("edit-copy")), numberMenu.value(QStringLiteral("edit-copy")));
    t.copy = dateMenu.value(QStringLiteral("edit-copy"));
    t.cut = numberMenu.value(QStringLiteral("edit-cut"));
    t.paste = numberMenu.value(QStringLiteral("edit-paste"));
    t.blob = framework::QueryTableModel::displayText(QVariant(QByteArray("\x01\x02")), db::FieldType::Blob);
    return t;
}

}  // namespace

TEST(ControlsTexts, FromTheTranslationFileElseTheControlsOwn) {
    QWidget w;
    controls::TDateEdit date(&w);
    date.setObjectName(QStringLiteral("Data"));
    date.setGeometry(10, 10, 100, 24);
    controls::TNumEdit number(&w);
    number.setObjectName(QStringLiteral("Numero"));
    number.setGeometry(10, 40, 100, 24);
    w.show();
    w.activateWindow();
    if (!QTest::qWaitForWindowActive(&w)) QApplication::setActiveWindow(&w);

    // The file's second language (1034), then its custom section; a text it leaves empty or
    // does not give is the control's own, in the interface language.
    ASSERT_TRUE(i18n::loadControlsTranslation(kFile));
    EXPECT_EQ(i18n::controlsLanguages(), (QStringList{QStringLiteral("1046"), QStringLiteral("1034")}));
    EXPECT_EQ(i18n::controlsLanguageIndex(), 1);
    app::setInterfaceLanguage(3);
    Texts t = shown(date, number);
    EXPECT_EQ(t.tooltip, QStringLiteral("Fecha no válida"));
    EXPECT_EQ(t.today, QStringLiteral("&Hoy mismo"));
    EXPECT_EQ(t.clear, QStringLiteral("&Vaciar"));
    EXPECT_EQ(t.previous, QStringLiteral("Mes previo"));
    EXPECT_EQ(t.next, QStringLiteral("Mes que viene"));
    EXPECT_EQ(t.copy, QStringLiteral("Co&piar texto"));
    EXPECT_EQ(t.paste, QStringLiteral("Pe&gar texto"));
    EXPECT_EQ(t.cut, QStringLiteral("Cu&t"));  // empty in the file: the English own text
    EXPECT_EQ(t.blob, QStringLiteral("(binario)"));

    // Without the file: the controls' own texts in the interface language.
    i18n::clearControlsTranslation();
    const struct {
        int language;
        Texts texts;
    } own[] = {
        {1, {"Data inválida", "&Hoje", "&Limpar", "Mês anterior", "Próximo mês", "&Copiar", "Recor&tar", "Co&lar", "(BLOB)"}},
        {2, {"Fecha inválida", "&Hoy", "&Borrar", "Mes anterior", "Mes siguiente", "&Copiar", "Cor&tar", "&Pegar", "(BLOB)"}},
        {3, {"Invalid date", "&Today", "&Clear", "Previous month", "Next month", "&Copy", "Cu&t", "&Paste", "(BLOB)"}},
    };
    for (const auto &c : own) {
        SCOPED_TRACE(c.language);
        app::setInterfaceLanguage(c.language);
        date.setDate(QDate(2026, 1, 5));  // valid again, so the next invalid text sets the hint anew
        number.setFocus();
        t = shown(date, number);
        EXPECT_EQ(t.tooltip, c.texts.tooltip);
        EXPECT_EQ(t.today, c.texts.today);
        EXPECT_EQ(t.clear, c.texts.clear);
        EXPECT_EQ(t.previous, c.texts.previous);
        EXPECT_EQ(t.next, c.texts.next);
        EXPECT_EQ(t.copy, c.texts.copy);
        EXPECT_EQ(t.cut, c.texts.cut);
        EXPECT_EQ(t.paste, c.texts.paste);
        EXPECT_EQ(t.blob, c.texts.blob);
    }
    app::setInterfaceLanguage(1);
}

// The calendar's buttons: today's date, or a blank edit; both close the calendar.
TEST(ControlsTexts, CalendarButtonsSetTodayOrBlank) {
    QWidget w;
    controls::TDateEdit date(&w);
    date.setObjectName(QStringLiteral("Data"));
    w.show();
    date.setDate(QDate(2020, 2, 3));
    for (const char *button : {"Data_Today", "Data_Clear"}) {
        SCOPED_TRACE(button);
        date.setFocus();
        QTest::keyClick(&date, Qt::Key_F4);
        ASSERT_TRUE(date.calendar() && date.calendar()->isVisible());
        QTest::mouseClick(date.calendar()->parentWidget()->findChild<QPushButton *>(QString::fromLatin1(button)),
                          Qt::LeftButton);
        EXPECT_FALSE(date.calendar()->isVisible());
        if (QLatin1String(button) == QLatin1String("Data_Today")) {
            EXPECT_EQ(date.date(), QDate::currentDate());
        } else {
            EXPECT_FALSE(date.hasValidDate());
            EXPECT_FALSE(date.text().contains(QRegularExpression(QStringLiteral("\\d")))) << date.text().toStdString();
        }
    }
}
