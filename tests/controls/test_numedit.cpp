// TNumEdit: parsing, formats, the key steps, focus entry and exit, range check, painting.
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

#include "controls/BeepCount.h"
#include "controls/NumEdit.h"
#include "controls/NumberText.h"

using controls::TNumEdit;

namespace {

// A window with the edit under test and a plain edit to move the focus to.
struct Window {
    // Owns the window; the edit and the plain edit are its children, so Qt deletes both with it
    // and the raw pointers below only point into it.
    std::unique_ptr<QWidget> w{new QWidget};
    TNumEdit *edit = nullptr;
    QLineEdit *other = nullptr;

    // Builds, shows and activates the window before any test step, since focus changes reach
    // widgets only in an active window; when the wait for activation fails, the application is
    // told directly which window is active.
    Window() {
        w->resize(300, 100);
        edit = new TNumEdit(w.get());
        edit->setObjectName(QStringLiteral("NumEdit1"));
        edit->setGeometry(10, 10, 200, 24);
        other = new QLineEdit(w.get());
        other->setObjectName(QStringLiteral("Other"));
        other->setGeometry(10, 50, 100, 24);
        w->show();
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w.get())) QApplication::setActiveWindow(w.get());
        other->setFocus(Qt::OtherFocusReason);  // each test enters the edit itself
    }
    // Enters the edit as Tab would, which is the entry the tests expect to select the whole text.
    // On failure the ASSERT ends only this helper, not the calling test.
    void focusEdit() {
        edit->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(edit->hasFocus());
    }
    // Moves the focus to the plain edit, which runs the edit's exit handling: rewriting the text,
    // the range check and OnExit; a refused exit leaves the focus in the edit.
    void leave() { other->setFocus(Qt::TabFocusReason); }
};

// Sends one typed character: '\b' Backspace, '\r' Enter, '\x03' Ctrl+C, others as typed.
void type(QWidget *w, char c) {
    // Maps the table's one-character key codes to QTest key clicks; any other character goes
    // through the char overload, which sends it as both key and text.
    switch (c) {
    case '\b': QTest::keyClick(w, Qt::Key_Backspace); break;
    case '\r': QTest::keyClick(w, Qt::Key_Return); break;
    // Ctrl+C as a key plus modifier only; ctrlKey below also sends the control character as the
    // event's text.
    case '\x03': QTest::keyClick(w, Qt::Key_C, Qt::ControlModifier); break;
    default: QTest::keyClick(w, c); break;
    }
}

}  // namespace

// ValorDoTexto keeps the digits, the first comma as decimal point and a minus only in front, and
// drops everything else. Traced: "12-3" drops the inner minus to give 123, " -5" reads 5 because
// the minus is not the first character, "1,2,3" keeps only the first comma to give 1.23, and an
// empty text, a lone minus or letters give 0.
TEST(NumEditFormat, ParsesTextIgnoringForeignCharacters) {
    const struct { const char *text; double value; } cases[] = {
        {"1.234,56", 1234.56}, {"-12,5", -12.5}, {"12-3", 123},  {"", 0},     {"-", 0},
        {"abc", 0},            {"1,2,3", 1.23},  {"-0", 0},      {" -5", 5},  {"-0,25", -0.25},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(controls::ValorDoTexto(QString::fromUtf8(c.text)), c.value) << c.text;
}

// FixedText never groups, and GroupedText puts a period every three integer digits; both round
// half away from zero and write every integer digit. 0.125 is an exact binary tie, so it shows
// rounding up to 0,13, and -2.5 goes to -3; -0.001 rounds to zero and loses its sign.
TEST(NumEditFormat, FixedAndGroupedTexts) {
    const struct { double value; int decimals; const char *fixed; const char *grouped; } cases[] = {
        {1234.5, 2, "1234,50", "1.234,50"},
        {12345, 0, "12345", "12.345"},
        {-1234567.891, 2, "-1234567,89", "-1.234.567,89"},
        {0.125, 2, "0,13", "0,13"},  // half away from zero
        {2.5, 0, "3", "3"},
        {-2.5, 0, "-3", "-3"},
        {-0.001, 2, "0,00", "0,00"},  // no sign on a zero
        {999, 0, "999", "999"},
        {1e20, 0, "100000000000000000000", "100.000.000.000.000.000.000"},  // never an exponent
    };
    for (const auto &c : cases) {
        EXPECT_EQ(controls::FixedText(c.value, c.decimals), QString::fromUtf8(c.fixed)) << c.value;
        EXPECT_EQ(controls::GroupedText(c.value, c.decimals), QString::fromUtf8(c.grouped)) << c.value;
    }
}

// One table of key sequences: text and caret (or selection) before, the key, then text, caret
// and whether the key was refused with a beep.
TEST(NumEditKeys, KeyStepsTable) {
    // Each row gives the decimals and the starting text, then a caret (selLength 0) or a selection
    // at selStart, one key, and the expected text, caret and number of beeps the key caused.
    // Traced: a comma at position 1 of "1234" keeps only as many digits behind it as the decimals
    // allow, giving "1,23"; a second comma moves the caret behind the existing one instead of
    // inserting.
    const struct {
        const char *name;
        int decimals;
        const char *text;
        int selStart, selLength;
        char key;
        const char *expText;
        int expCaret;
        int beeps;
    } cases[] = {
        {"full decimals, caret inside: overwrite", 2, "12,34", 4, 0, '9', "12,39", 5, 0},
        {"full decimals, caret at end: refused", 2, "12,34", 5, 0, '9', "12,34", 5, 1},
        {"backspace inside decimals", 2, "12,34", 4, 0, '\b', "12,4", 3, 0},
        {"backspace at end", 2, "12,34", 5, 0, '\b', "12,3", 4, 0},
        {"decimals not full yet", 2, "12,3", 4, 0, '4', "12,34", 5, 0},
        {"digit in integer part", 2, "12,34", 1, 0, '5', "152,34", 2, 0},
        {"separator cuts the digits behind it", 2, "1234", 1, 0, ',', "1,23", 2, 0},
        {"period becomes the decimal comma", 2, "1234", 1, 0, '.', "1,23", 2, 0},
        {"separator over a selection", 2, "1234", 1, 2, ',', "1,23", 2, 0},
        {"separator at the end", 2, "1234", 4, 0, ',', "1234,", 5, 0},
        {"second separator jumps behind the first", 2, "12,5", 0, 0, ',', "12,5", 3, 0},
        {"no separator with 0 decimals", 0, "12", 2, 0, ',', "12", 2, 1},
        {"minus makes it negative", 2, "250", 1, 0, '-', "-250", 2, 0},
        {"minus makes it positive", 2, "-250", 2, 0, '-', "250", 1, 0},
        {"minus on zero changes nothing", 2, "0", 1, 0, '-', "0", 1, 0},
        {"minus in an empty text is typed", 2, "", 0, 0, '-', "-", 1, 0},
        {"minus over the whole text is typed", 2, "12", 0, 2, '-', "-", 1, 0},
        {"digit before the minus sign refused", 2, "-5", 0, 0, '7', "-5", 0, 1},
        {"minus before the minus sign", 2, "-5", 0, 0, '-', "5", 0, 0},
        {"selection from the sign takes a digit", 2, "-250", 0, 2, '5', "550", 1, 0},
        {"digit replaces the selected text", 2, "0,00", 0, 4, '5', "5", 1, 0},
        {"letter refused", 2, "12", 2, 0, 'a', "12", 2, 1},
        {"Enter is no number key", 2, "12", 2, 0, '\r', "12", 2, 1},
        {"copy keeps a full decimal part", 2, "12,34", 4, 0, '\x03', "12,34", 4, 0},
    };
    // One window serves all rows: the edit keeps the focus throughout, so no row passes through an
    // exit, and each row sets its own decimals, text and caret.
    Window win;
    win.focusEdit();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Decimals come first: changing them rewrites the current text (see
        // DecimalsRewriteTheText), so the row's text must be set after them.
        win.edit->setDecimals(c.decimals);
        win.edit->setText(QString::fromUtf8(c.text));
        // A positive length selects; otherwise only the caret is placed, so caret rows start with
        // nothing selected.
        if (c.selLength > 0) win.edit->setSelection(c.selStart, c.selLength);
        else win.edit->setCursorPosition(c.selStart);
        // Beeps are counted as a difference, because the counter is global and runs on across
        // tests.
        const int before = controls::beepCount();
        type(win.edit, c.key);
        EXPECT_EQ(win.edit->text(), QString::fromUtf8(c.expText));
        EXPECT_EQ(win.edit->cursorPosition(), c.expCaret);
        EXPECT_EQ(controls::beepCount() - before, c.beeps);
    }
}

// In a 50-pixel edit, forty 7s stop being accepted once the text would be wider than the edit; the
// extra keys are dropped without a beep.
TEST(NumEditKeys, TypingStopsWhenTheTextFillsTheWidth) {
    Window win;
    win.edit->setGeometry(10, 10, 50, 24);
    win.edit->setDecimals(0);
    win.focusEdit();
    win.edit->setText(QString());
    const int before = controls::beepCount();
    for (int i = 0; i < 40; ++i) type(win.edit, '7');
    EXPECT_GT(win.edit->text().size(), 0);
    EXPECT_LT(win.edit->text().size(), 40);
    // The text that stayed fits the edit's width, measured with the edit's own font.
    EXPECT_LE(win.edit->fontMetrics().horizontalAdvance(win.edit->text()), win.edit->width());
    EXPECT_EQ(controls::beepCount(), before);  // silently, as the native edit does
}

// OnKeyDown receives keys the edit does not type, such as F3, with the edit as sender; handing
// them to the handler costs no beep.
TEST(NumEditKeys, KeyDownSeesFunctionKeys) {
    Window win;
    win.focusEdit();
    int seen = 0;
    // The key comes by reference, so a handler could change it; this one only counts F3.
    win.edit->OnKeyDown = [&](QObject *sender, int &key, Qt::KeyboardModifiers) {
        EXPECT_EQ(sender, win.edit);
        if (key == Qt::Key_F3) ++seen;
    };
    const int before = controls::beepCount();
    QTest::keyClick(win.edit, Qt::Key_F3);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(controls::beepCount(), before);
}

// Unfocused, DisplayText is the grouped form unless ShowSeparator is off; entering the edit
// rewrites the text to the plain fixed form with full decimals, all selected.
TEST(NumEditDisplay, FocusedPlainUnfocusedFormatted) {
    Window win;
    win.edit->setDecimals(2);
    win.edit->setValue(1234.5);
    EXPECT_EQ(win.edit->DisplayText(), QStringLiteral("1.234,50"));
    win.edit->setShowSeparator(false);
    EXPECT_EQ(win.edit->DisplayText(), QStringLiteral("1234,50"));
    win.edit->setShowSeparator(true);

    win.edit->setText(QStringLiteral("1.234,5"));  // as pasted, grouped
    win.focusEdit();
    // The grouped "1.234,5" reads as 1234.5 and is written back with two decimals as "1234,50".
    EXPECT_EQ(win.edit->text(), QStringLiteral("1234,50"));
    EXPECT_EQ(win.edit->selectedText(), win.edit->text());

    // Leaves first, so the new value is set on an unfocused edit and shows grouped, and the next
    // entry rewrites it again.
    win.leave();
    win.edit->setDecimals(0);
    win.edit->setValue(12345);
    EXPECT_EQ(win.edit->DisplayText(), QStringLiteral("12.345"));
    win.focusEdit();
    EXPECT_EQ(win.edit->text(), QStringLiteral("12345"));
}

// Decimals rewrite the text from its value: 12.5 with three decimals is "12,500", and with none it
// rounds half away from zero to "13".
TEST(NumEditDisplay, DecimalsRewriteTheText) {
    Window win;
    win.edit->setText(QStringLiteral("12,5"));
    win.edit->setDecimals(3);
    EXPECT_EQ(win.edit->text(), QStringLiteral("12,500"));
    win.edit->setDecimals(0);
    EXPECT_EQ(win.edit->text(), QStringLiteral("13"));
}

TEST(NumEditDisplay, TextPositionFollowsAlignment) {
    Window win;
    win.edit->setValue(5);
    // MargensDoTexto gives the text's inner margins; x is the horizontal one, used on both sides
    // below.
    const QPoint m = win.edit->MargensDoTexto();
    EXPECT_GT(m.x(), 0);
    // Right (the default): the text ends mx + 1 pixels before the right edge.
    EXPECT_EQ(win.edit->TextRect().right() + 1, win.edit->width() - m.x() - 1);
    win.edit->setAlignment(controls::taLeftJustify);
    // Left-justified text starts right at the margin, and the alignment is mirrored in Qt's
    // alignment flags.
    EXPECT_EQ(win.edit->TextRect().left(), m.x());
    EXPECT_TRUE(win.edit->alignment() & Qt::AlignLeft);
    win.edit->setAlignment(controls::taCenter);
    // Centered text starts at half the space left over: in a 200-pixel edit, a 40-pixel text
    // starts at 80.
    const QRect r = win.edit->TextRect();
    EXPECT_EQ(r.left(), (win.edit->width() - r.width()) / 2);
}

// Grabs the painted edit and finds the leftmost and rightmost dark columns, to see on which half
// the digits are drawn.
TEST(NumEditDisplay, PaintsTheValueOnItsSide) {
    Window win;
    win.edit->setValue(8888);
    // Skips 5 rows at the top and bottom and 4 columns on each side so the frame is not taken for
    // ink; first stays at the image width and last at -1 when nothing dark is found.
    auto inkColumns = [&](int &first, int &last) {
        const QImage img = win.edit->grab().toImage();
        first = img.width();
        last = -1;
        for (int y = 5; y < img.height() - 5; ++y)
            for (int x = 4; x < img.width() - 4; ++x)
                if (QColor(img.pixel(x, y)).lightness() < 100) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
    };
    int first = 0, last = 0;
    // The grabbed image is in device pixels, so the middle is the widget width times the pixel
    // ratio, halved: at ratio 2 a 200-pixel edit grabs 400 wide and the middle is 200.
    const int dpr = int(win.edit->devicePixelRatio());
    inkColumns(first, last);
    ASSERT_GE(last, 0) << "nothing painted";
    EXPECT_GT(first, win.edit->width() * dpr / 2);  // right-aligned
    win.edit->setAlignment(controls::taLeftJustify);
    inkColumns(first, last);
    ASSERT_GE(last, 0);
    EXPECT_LT(last, win.edit->width() * dpr / 2);
}

// Leaving with a value outside MinValue..MaxValue beeps, keeps the focus, selects the whole text
// and skips OnExit. A minimum of 5 above a maximum of 0 refuses 3, while with both bounds 0 the
// value -99 passes.
TEST(NumEditRange, LeavingOutOfRangeKeepsTheFocus) {
    const struct { double min, max, value; bool passes; } cases[] = {
        {1, 10, 11, false}, {1, 10, 5, true}, {0, 100, -1, false}, {5, 0, 3, false}, {0, 0, -99, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " value " << c.value);
        // Each row gets a fresh window, so focus and handlers from one row never reach the next.
        Window win;
        int exits = 0;
        win.edit->OnExit = [&](QObject *) { ++exits; };
        win.edit->setMinValue(c.min);
        win.edit->setMaxValue(c.max);
        win.focusEdit();
        win.edit->setValue(c.value);
        // The caret goes to the start with nothing selected, so any selection found after a
        // refused exit was made by the edit.
        win.edit->setCursorPosition(0);
        const int before = controls::beepCount();
        win.leave();
        EXPECT_EQ(exits, c.passes ? 1 : 0);
        EXPECT_EQ(win.edit->hasFocus(), !c.passes);
        EXPECT_EQ(controls::beepCount() - before, c.passes ? 0 : 1);
        if (!c.passes) {
            EXPECT_EQ(win.edit->selectedText(), win.edit->text());
        }
    }
}

// An OnOutOfRange handler is called instead of the beep, with the edit as sender; the focus stays
// in the edit all the same.
TEST(NumEditRange, HandlerReplacesTheBeep) {
    Window win;
    int calls = 0;
    win.edit->OnOutOfRange = [&](QObject *sender) {
        EXPECT_EQ(sender, win.edit);
        ++calls;
    };
    win.edit->setMinValue(1);
    win.edit->setMaxValue(10);
    win.focusEdit();
    win.edit->setValue(11);
    const int before = controls::beepCount();
    win.leave();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(controls::beepCount(), before);
    EXPECT_TRUE(win.edit->hasFocus());
}

// OnEnter and OnExit follow the focus inside the window only: clearFocus counts as an exit, but
// the window losing and regaining activation fires neither.
TEST(NumEditFocus, EnterAndExitHandlers) {
    Window win;
    int enters = 0, exits = 0;
    win.edit->OnEnter = [&](QObject *) { ++enters; };
    win.edit->OnExit = [&](QObject *) { ++exits; };
    win.focusEdit();
    EXPECT_EQ(enters, 1);
    // No control active any more: the edit's exit handling runs.
    win.edit->clearFocus();
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(win.edit->hasFocus());

    // Another window taking the focus is no exit, and coming back no new entry.
    win.focusEdit();
    EXPECT_EQ(enters, 2);
    QWidget other;
    other.resize(50, 50);
    other.show();
    other.activateWindow();
    if (!QTest::qWaitForWindowActive(&other)) QApplication::setActiveWindow(&other);
    // Back in the edit's window, the edit regains the focus as the window's focus widget, which is
    // no new entry.
    win.w->activateWindow();
    if (!QTest::qWaitForWindowActive(win.w.get())) QApplication::setActiveWindow(win.w.get());
    EXPECT_EQ(enters, 2);
    EXPECT_EQ(exits, 1);
}

// Entering by mouse selects the whole text as Tab does; 42 shows as "42,00" with the default two
// decimals. A click in an edit that already has the focus only places the caret.
TEST(NumEditFocus, MouseEntrySelectsAll) {
    Window win;
    win.edit->setValue(42);
    win.other->setFocus();
    QTest::mouseClick(win.edit, Qt::LeftButton, Qt::NoModifier, QPoint(20, 12));
    ASSERT_TRUE(win.edit->hasFocus());
    EXPECT_EQ(win.edit->selectedText(), QStringLiteral("42,00"));
    QTest::mouseClick(win.edit, Qt::LeftButton, Qt::NoModifier, QPoint(190, 12));
    EXPECT_FALSE(win.edit->hasSelectedText());  // already focused: only the caret moves
}

// Pasted text is not filtered; leaving makes text, Value and the display agree, and no text
// turns into an exponent that would read back as a different number.
TEST(NumEditPaste, PastedNegativeDecimalInCodeEdit) {
    // Pasted text goes in unfiltered, even a decimal part in a 0-decimal edit; Value reads it as
    // -12.5 while focused, and the exit rounds half away from zero to -13 and fires OnExit once.
    Window win;
    win.edit->setDecimals(0);
    int exits = 0;
    win.edit->OnExit = [&](QObject *) { ++exits; };
    win.focusEdit();
    QApplication::clipboard()->setText(QStringLiteral("-12,5"));
    QTest::keyClick(win.edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(win.edit->text(), QStringLiteral("-12,5"));
    EXPECT_DOUBLE_EQ(win.edit->Value(), -12.5);
    win.leave();
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(win.edit->text(), QStringLiteral("-13"));
    EXPECT_DOUBLE_EQ(win.edit->Value(), -13);
    EXPECT_EQ(win.edit->DisplayText(), QStringLiteral("-13"));
}

// A 25-digit code is beyond a double's precision, so the value only has to match to about 15
// significant digits; two rounds of exit and entry must then neither write an exponent nor change
// the value.
TEST(NumEditPaste, LongCodeSurvivesEntryAndExit) {
    Window win;
    win.edit->setDecimals(0);
    win.focusEdit();
    QApplication::clipboard()->setText(QStringLiteral("1234567890123456789012345"));
    QTest::keyClick(win.edit, Qt::Key_V, Qt::ControlModifier);
    const double pasted = win.edit->Value();
    EXPECT_NEAR(pasted / 1.234567890123456789012345e24, 1.0, 1e-15);
    for (int round = 0; round < 2; ++round) {
        win.leave();
        win.focusEdit();
    }
    EXPECT_FALSE(win.edit->text().contains(QLatin1Char('e'), Qt::CaseInsensitive));
    EXPECT_DOUBLE_EQ(win.edit->Value(), pasted);
    // Foreign text reads as 0 and leaves as 0.
    win.edit->setText(QStringLiteral("abc"));
    win.leave();
    EXPECT_EQ(win.edit->text(), QStringLiteral("0"));
}

// A code edit (0 decimals, grouped when unfocused) as a clerk uses it: entered by Tab (all
// selected), then typed, deleted, cut or pasted into. {BS} {DEL} {HOME} {END} {CUT} {PASTE}
// stand for their keys.
TEST(NumEditKeys, ClerkSequencesInACodeEdit) {
    // Each row starts from 1045 entered by Tab, all selected, and gives the keys, a clipboard text
    // for {PASTE}, the focused text and value after the keys and the text after leaving. Traced:
    // {HOME}{DEL} removes the 1 to leave "045", worth 45 and written "45" on exit; "1,5" loses its
    // comma because 0 decimals refuse it; pasted "2.001" stays as text but is worth 2001; a fifth
    // Backspace after four have emptied the text does nothing.
    const struct {
        const char *keys;
        const char *clipboard;
        const char *text;  // focused, after the keys
        double value;
        const char *left;  // text after leaving
    } cases[] = {
        {"11", "", "11", 11, "11"},
        {"{BS}", "", "", 0, "0"},
        {"{DEL}", "", "", 0, "0"},
        {"{END}{BS}{BS}", "", "10", 10, "10"},
        {"{HOME}{DEL}", "", "045", 45, "45"},
        {"{END}7", "", "10457", 10457, "10457"},
        {"1,5", "", "15", 15, "15"},  // no decimal separator in a code
        {"{PASTE}", "2.001", "2.001", 2001, "2001"},
        {"{PASTE}", " 12 ", " 12 ", 12, "12"},
        {"{PASTE}", "abc", "abc", 0, "0"},
        {"{CUT}", "", "", 0, "0"},
        {"-5", "", "-5", -5, "-5"},
        {"{END}{BS}{BS}{BS}{BS}{BS}9", "", "9", 9, "9"},  // one Backspace too many does nothing
    };
    Window win;
    win.edit->setDecimals(0);
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.keys) + " / " + c.clipboard);
        // Reset every row: the previous row left the edit, so entering again selects the fresh
        // 1045, and the assert below checks it.
        win.edit->setValue(1045);
        QApplication::clipboard()->setText(QString::fromUtf8(c.clipboard));
        win.focusEdit();
        ASSERT_EQ(win.edit->selectedText(), QStringLiteral("1045"));
        const QString keys = QString::fromUtf8(c.keys);
        // Walks the key string: a braced name is one special key, anything else one typed
        // character.
        for (int i = 0; i < keys.size(); ++i) {
            if (keys.at(i) == QLatin1Char('{')) {
                const int end = int(keys.indexOf(QLatin1Char('}'), i));
                const QString name = keys.mid(i + 1, end - i - 1);
                // Jumps to the closing brace; the loop's increment then steps past it.
                i = end;
                if (name == QLatin1String("BS")) QTest::keyClick(win.edit, Qt::Key_Backspace);
                else if (name == QLatin1String("DEL")) QTest::keyClick(win.edit, Qt::Key_Delete);
                else if (name == QLatin1String("HOME")) QTest::keyClick(win.edit, Qt::Key_Home);
                else if (name == QLatin1String("END")) QTest::keyClick(win.edit, Qt::Key_End);
                else if (name == QLatin1String("CUT")) QTest::keyClick(win.edit, Qt::Key_X, Qt::ControlModifier);
                else if (name == QLatin1String("PASTE")) QTest::keyClick(win.edit, Qt::Key_V, Qt::ControlModifier);
            } else {
                QTest::keyClick(win.edit, keys.at(i).toLatin1());
            }
        }
        EXPECT_EQ(win.edit->text(), QString::fromUtf8(c.text));
        EXPECT_DOUBLE_EQ(win.edit->Value(), c.value);
        // Cut must put the selected 1045 on the clipboard, not just delete it.
        if (keys == QLatin1String("{CUT}")) {
            EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("1045"));
        }
        win.leave();
        // Leaving keeps Value and writes the plain number, which is 0 for an empty or foreign
        // text.
        EXPECT_EQ(win.edit->text(), QString::fromUtf8(c.left));
        EXPECT_DOUBLE_EQ(win.edit->Value(), c.value);
    }
}

// A value written while a dialog holds the keyboard (a pick-list opened from the edit) is
// selected when the keyboard comes back, so the next digits replace it.
TEST(NumEditFocus, ValueWrittenWhileAwayIsSelectedOnReturn) {
    // While another window holds the keyboard, the edit stays its window's focus widget; a value
    // set meanwhile is selected when the window comes back, so typing 1 and 1 replaces 1045 with
    // 11.
    Window win;
    win.edit->setDecimals(0);
    win.focusEdit();
    QWidget dialog;
    dialog.show();
    dialog.activateWindow();
    if (!QTest::qWaitForWindowActive(&dialog)) QApplication::setActiveWindow(&dialog);
    win.edit->setValue(1045);
    dialog.hide();
    win.w->activateWindow();
    if (!QTest::qWaitForWindowActive(win.w.get())) QApplication::setActiveWindow(win.w.get());
    ASSERT_TRUE(win.edit->hasFocus());
    EXPECT_EQ(win.edit->selectedText(), QStringLiteral("1045"));
    QTest::keyClick(win.edit, '1');
    QTest::keyClick(win.edit, '1');
    EXPECT_EQ(win.edit->text(), QStringLiteral("11"));
}

// Ctrl+letters as a keyboard sends them: the key, Ctrl, and the control character as text.
void ctrlKey(QWidget *w, Qt::Key key, char letter) {
    // Ctrl plus a letter gives the control code letter - 'A' + 1, so 'C' becomes 3, the same code
    // the key table writes as '\x03'.
    const QString text(QChar(letter - 'A' + 1));
    QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::ControlModifier, text);
    QApplication::sendEvent(w, &release);
}

// Select all, copy, cut and paste work in every state of the edit: right after typing, before
// the minus sign of a negative value, with a full decimal part, after coming back.
TEST(NumEditKeys, ClipboardKeysInEveryState) {
    // Each state gives the decimals, the text typed after entering, where to put the caret (-1
    // keeps it) and whether to leave and come back before the clipboard keys.
    const struct {
        const char *state;
        int decimals;
        const char *typed;  // typed after entering (all selected)
        int caret;          // -1: leave the caret where typing left it
        bool reenter;
    } states[] = {
        {"right after typing a code", 0, "1045", -1, false},
        {"after leaving and coming back", 0, "1045", -1, true},
        {"negative value, caret before the sign", 0, "-1045", 0, false},
        {"full decimal part, caret inside it", 2, "10,45", 4, false},
    };
    Window win;
    for (const auto &s : states) {
        SCOPED_TRACE(s.state);
        win.edit->setDecimals(s.decimals);
        // A zero value followed by Tab entry selects the whole zero text, so the typed characters
        // replace it.
        win.edit->setValue(0);
        win.focusEdit();
        for (const char *c = s.typed; *c; ++c) QTest::keyClick(win.edit, *c);
        const QString typed = QString::fromLatin1(s.typed);
        ASSERT_EQ(win.edit->text(), typed);
        if (s.reenter) {
            win.leave();
            win.focusEdit();
        }
        if (s.caret >= 0) win.edit->setCursorPosition(s.caret);

        // Copy alone, with nothing selected, keeps the text and the caret.
        QApplication::clipboard()->setText(QStringLiteral("x"));
        ctrlKey(win.edit, Qt::Key_C, 'C');
        EXPECT_EQ(win.edit->text(), typed);

        // Select all, then copy: the clipboard, which held "x", must now hold the typed text.
        ctrlKey(win.edit, Qt::Key_A, 'A');
        EXPECT_EQ(win.edit->selectedText(), typed);
        ctrlKey(win.edit, Qt::Key_C, 'C');
        EXPECT_EQ(QApplication::clipboard()->text(), typed);

        // Cut empties the edit and leaves the text on the clipboard.
        ctrlKey(win.edit, Qt::Key_X, 'X');
        EXPECT_EQ(win.edit->text(), QString());
        EXPECT_EQ(QApplication::clipboard()->text(), typed);

        // Pasting into the empty edit restores the text; pasting again appends it at the caret,
        // giving for instance "-1045-1045", which typing would not allow.
        ctrlKey(win.edit, Qt::Key_V, 'V');
        EXPECT_EQ(win.edit->text(), typed);
        ctrlKey(win.edit, Qt::Key_V, 'V');  // pasted at the caret, not filtered
        EXPECT_EQ(win.edit->text(), typed + typed);
        // Each state ends with an exit, so the next one starts from an unfocused edit.
        win.leave();
    }
}
