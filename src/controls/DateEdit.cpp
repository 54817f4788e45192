/*
 * Implements a masked date edit whose text is its whole state. The constructor derives fixed-width
 * day, month and year sections from the module's short date format and fills them with '_' blanks.
 * Keys, pastes, the context menu and the calendar each rewrite the text slot by slot, then go
 * through setTextKeepingCaret or setDate. Both end in textEdited, which refreshes the invalid look
 * and emits dateChanged only when the parsed date differs from the last one. m_typingSection and
 * m_advanced carry typing state from key to key, and any other action resets them. Leaving the
 * edit runs commit, which pads short parts.
 */
#include "controls/DateEdit.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>

#include "app/ModuleSettings.h"
#include "controls/Beep.h"
#include "controls/BuiltInTexts.h"
#include "controls/EditMenu.h"

namespace controls {

namespace {

// Marks an empty digit slot; date() reads a text holding one as no date, and updateLook uses its
// presence to tell a half-typed text from a complete one.
constexpr QChar kBlank = QLatin1Char('_');

// Only ASCII 0-9: QChar::isDigit would also accept other scripts' digits, which the arithmetic in
// date() cannot read.
bool isDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

// Any of these keys counts as a separator, whatever character the format itself puts between
// parts.
bool isSeparatorKey(QChar c) {
    return c == QLatin1Char('/') || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char(' ') ||
           c == QLatin1Char(',');
}

// The format with every part at a fixed width (d -> dd, M -> MM, y.. -> yyyy): the mask's slots
// never move, so the caret stays on the part the user sees.
QString fixedWidthFormat(const QString &format) {
    // Each run of a letter is replaced as a whole, e.g. "d/M/yy" becomes "dd/MM/yyyy" and "ddd"
    // becomes "dd"; other characters, separators included, are copied at their run length.
    QString out;
    for (int i = 0; i < format.size();) {
        const QChar c = format.at(i);
        int run = 1;
        while (i + run < format.size() && format.at(i + run) == c) ++run;
        if (c == QLatin1Char('d')) out += QStringLiteral("dd");
        else if (c == QLatin1Char('M')) out += QStringLiteral("MM");
        else if (c == QLatin1Char('y')) out += QStringLiteral("yyyy");
        else out += QString(run, c);
        i += run;
    }
    return out;
}

}  // namespace

// Each run of d, M or y becomes one Section; for dd/MM/yyyy that gives {0,2,'d'}, {3,2,'M'} and
// {6,4,'y'}, and the separators at 2 and 5 belong to none.
TDateEdit::TDateEdit(QWidget *parent) : QLineEdit(parent), m_format(fixedWidthFormat(app::shortDateFormat())) {
    for (int i = 0; i < m_format.size();) {
        const QChar c = m_format.at(i);
        int run = 1;
        while (i + run < m_format.size() && m_format.at(i + run) == c) ++run;
        if (c == QLatin1Char('d') || c == QLatin1Char('M') || c == QLatin1Char('y'))
            m_sections.push_back({i, run, char(c.unicode())});
        i += run;
    }
    // Drops and input-method composition would write text past the mask, so both are switched off.
    setAcceptDrops(false);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    QAction *drop = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    drop->setObjectName(QStringLiteral("calendarButton"));
    connect(drop, &QAction::triggered, this, [this] {
        setFocus(Qt::MouseFocusReason);
        showCalendar();
    });
    // Starts blank, e.g. "__/__/____"; the base setText bypasses textEdited, so construction emits
    // no dateChanged.
    QLineEdit::setText(blankText());
}

// The popup is a parentless top-level frame, so nothing else deletes it; its calendar and buttons
// are its children and go with it. A popup that was never built leaves the QPointer null.
TDateEdit::~TDateEdit() { delete m_popup.data(); }

// ---- text model ----

QString TDateEdit::blankText() const {
    QString t = m_format;
    for (const Section &s : m_sections)
        for (int i = 0; i < s.length; ++i) t[s.start + i] = kBlank;
    return t;
}

bool TDateEdit::isSlot(int pos) const { return sectionAt(pos) >= 0; }

int TDateEdit::sectionAt(int pos) const {
    for (int i = 0; i < int(m_sections.size()); ++i)
        if (pos >= m_sections[size_t(i)].start && pos < m_sections[size_t(i)].start + m_sections[size_t(i)].length)
            return i;
    return -1;
}

// Sections are in ascending order, so the first one ending after pos is the one at pos or, on a
// separator, the one behind it: at 2 in dd/MM/yyyy that is the month.
int TDateEdit::sectionFrom(int pos) const {
    for (int i = 0; i < int(m_sections.size()); ++i)
        if (pos < m_sections[size_t(i)].start + m_sections[size_t(i)].length) return i;
    return -1;
}

// A text whose length differs from the format's, or any non-digit in a slot, gives an invalid
// date. Otherwise each section is read as a decimal number and QDate judges the combination:
// "31/02/2026" gives d=31, m=2 and an invalid QDate.
QDate TDateEdit::date() const {
    const QString t = text();
    if (t.size() != m_format.size()) return {};
    int d = 0, m = 0, y = 0;
    for (const Section &s : m_sections) {
        int v = 0;
        for (int i = 0; i < s.length; ++i) {
            const QChar c = t.at(s.start + i);
            if (!isDigit(c)) return {};
            v = v * 10 + (c.unicode() - '0');
        }
        (s.kind == 'd' ? d : s.kind == 'M' ? m : y) = v;
    }
    return QDate(y, m, d);  // invalid for 31/02, month 13, day 0...
}

void TDateEdit::setDate(const QDate &date) {
    m_typingSection = -1;
    m_advanced = false;
    // An invalid date blanks every slot; the typing state is cleared first because the new text
    // holds nothing typed.
    QLineEdit::setText(date.isValid() ? date.toString(m_format) : blankText());
    textEdited();
}

void TDateEdit::setTextKeepingCaret(const QString &text, int caret) {
    QLineEdit::setText(text);
    setCursorPosition(caret);
    textEdited();
}

// dateChanged fires only when the parsed date changes, so edits inside an incomplete text, invalid
// before and after, emit nothing.
void TDateEdit::textEdited() {
    updateLook();
    const QDate d = date();
    if (d != m_lastDate) {
        m_lastDate = d;
        emit dateChanged(d);
    }
}

void TDateEdit::updateLook() {
    // Invalid shows once the text is complete or the edit has been left; a date half typed is not
    // an error yet.
    const bool invalid = !hasValidDate() && (!hasFocus() || !text().contains(kBlank));
    // Only a change of state touches the palette and the tooltip.
    if (invalid == m_invalidLook) return;
    m_invalidLook = invalid;
    QPalette pal = palette();
    if (invalid) {
        pal.setColor(QPalette::Text, QColor(192, 0, 0));
        pal.setColor(QPalette::Base, QColor(255, 228, 228));
        setToolTip(builtInText("DateEdit.InvalidDate"));
    } else {
        pal = QPalette();
        setToolTip(QString());
    }
    setPalette(pal);
}

// For "1_/3_/26__" the day becomes 01, the month 03 and the year 2026. A part with no digits or
// all its digits stays as it is, and so does a year of one or three digits.
void TDateEdit::commit() {
    QString t = text();
    // A text of the wrong length is replaced by a blank one, so the section offsets below always
    // fit it.
    if (t.size() != m_format.size()) t = blankText();
    for (const Section &s : m_sections) {
        QString digits;
        for (int i = 0; i < s.length; ++i)
            if (isDigit(t.at(s.start + i))) digits += t.at(s.start + i);
        if (digits.isEmpty() || digits.size() == s.length) continue;
        QString full;
        if (s.kind == 'y') {
            if (digits.size() != 2) continue;  // 1 or 3 digits: no year to guess
            full = QStringLiteral("20") + digits;
        } else {
            full = digits.rightJustified(s.length, QLatin1Char('0'));
        }
        t.replace(s.start, s.length, full);
    }
    m_typingSection = -1;
    m_advanced = false;
    // Only a changed text goes through setTextKeepingCaret and may emit dateChanged; otherwise
    // just the look is refreshed, since the focus may have moved.
    if (t != text()) setTextKeepingCaret(t, cursorPosition());
    else updateLook();
}

// ---- typing ----

void TDateEdit::blankSelection() {
    if (!hasSelectedText()) return;
    const int from = selectionStart();
    const int to = from + int(selectedText().size());
    QString t = text();
    for (int i = from; i < to; ++i)
        if (isSlot(i)) t[i] = kBlank;
    setTextKeepingCaret(t, from);
}

// With "__/__/____" and the caret at 0, typing 3 then 0 fills the day. The second digit ends the
// part, so the caret jumps to 3 and m_advanced is set, for a separator typed next to be swallowed.
void TDateEdit::typeDigit(QChar digit) {
    QString t = text();
    int pos = cursorPosition();
    if (hasSelectedText()) {
        pos = selectionStart();
        // A selection over the whole text restarts from a blank date at slot 0.
        if (selectedText().size() == t.size()) {
            t = blankText();  // typing over the whole date starts a new one
            pos = 0;
        } else {
            for (int i = pos; i < pos + int(selectedText().size()); ++i)
                if (isSlot(i)) t[i] = kBlank;
        }
        m_typingSection = -1;
    }
    const int si = sectionFrom(pos);
    if (si < 0) {  // caret behind the year
        MessageBeep();
        return;
    }
    const Section &s = m_sections[size_t(si)];
    // A caret on a separator types into the part behind it.
    if (pos < s.start) pos = s.start;
    if (pos == s.start && m_typingSection != si && !t.mid(s.start, s.length).contains(kBlank)) {
        // A whole part typed over from its start is typed anew: the old digits do not mix in.
        for (int i = 0; i < s.length; ++i) t[s.start + i] = kBlank;
    }
    t[pos] = digit;
    m_typingSection = si;
    m_advanced = false;
    int caret = pos + 1;
    // The year is the last part, so its last digit leaves the caret at the end, with m_advanced
    // false and no part being typed.
    if (caret == s.start + s.length) {
        if (si + 1 < int(m_sections.size())) {
            caret = m_sections[size_t(si + 1)].start;
            m_advanced = true;
        }
        m_typingSection = -1;
    }
    setTextKeepingCaret(t, caret);
}

void TDateEdit::typeSeparator() {
    if (m_advanced) {  // the part before moved on by itself: this separator is that move
        m_advanced = false;
        return;
    }
    QString t = text();
    const int pos = hasSelectedText() ? selectionStart() : cursorPosition();
    const int si = sectionFrom(pos);
    if (si < 0) return;
    const Section &s = m_sections[size_t(si)];
    // Only in the part being typed, past its first slot, and never in the year; e.g. a day "1_"
    // becomes "01", while a year stays as typed.
    if (si == m_typingSection && pos > s.start && s.kind != 'y' && t.mid(s.start, s.length).contains(kBlank)) {
        // "1/" means 01: the digits typed so far, right-aligned.
        QString digits;
        for (int i = s.start; i < s.start + s.length; ++i)
            if (isDigit(t.at(i))) digits += t.at(i);
        t.replace(s.start, s.length, digits.rightJustified(s.length, QLatin1Char('0')));
    }
    m_typingSection = -1;
    // Inside a part: on to the next one; on a separator: to the part behind it.
    const int next = pos >= s.start ? si + 1 : si;
    setTextKeepingCaret(t, next < int(m_sections.size()) ? m_sections[size_t(next)].start : int(t.size()));
}

// Backspace at 3 in "12/05/2026" steps over the separator at 2 and blanks slot 1, giving
// "1_/05/2026" with the caret at 1. Delete moves forward to the next slot and blanks it in place.
void TDateEdit::erase(bool backwards) {
    m_typingSection = -1;
    m_advanced = false;
    if (hasSelectedText()) {
        blankSelection();
        return;
    }
    QString t = text();
    int pos = cursorPosition();
    if (backwards) {
        // Over separators to the digit before them.
        while (pos > 0 && !isSlot(pos - 1)) --pos;
        // Only separators lie before the caret, so there is nothing to blank.
        if (pos == 0) {
            setCursorPosition(0);
            return;
        }
        t[pos - 1] = kBlank;
        setTextKeepingCaret(t, pos - 1);
    } else {
        while (pos < t.size() && !isSlot(pos)) ++pos;
        if (pos >= t.size()) return;
        t[pos] = kBlank;
        setTextKeepingCaret(t, pos);
    }
}

// The part is the one at the caret, else the one just before it, else the next one, else the
// first.
void TDateEdit::step(int delta) {
    int pos = cursorPosition();
    int si = sectionAt(pos);
    if (si < 0) si = sectionAt(pos - 1);  // caret just behind a part
    if (si < 0) si = std::max(0, sectionFrom(pos));
    // With no sections at all, si is 0 and nothing is stepped.
    if (si >= int(m_sections.size())) return;
    const Section s = m_sections[size_t(si)];
    m_typingSection = -1;
    m_advanced = false;
    const QDate d = date();
    // A valid date steps by calendar arithmetic, so days roll over months; a result out of QDate's
    // range leaves the text unchanged.
    if (d.isValid()) {
        const QDate n = s.kind == 'd' ? d.addDays(delta) : s.kind == 'M' ? d.addMonths(delta) : d.addYears(delta);
        if (n.isValid()) QLineEdit::setText(n.toString(m_format));
    } else {
        // No date yet: the part alone, within its own range.
        QString t = text();
        bool ok = false;
        int v = t.mid(s.start, s.length).toInt(&ok);
        // Within its range a part wraps: month 12 up gives 01, day 01 down gives 31. A part that
        // does not read as a number, a half-typed "1_" included, starts at the current year, or at
        // 1 going up and at the upper bound going down.
        const int lo = 1, hi = s.kind == 'd' ? 31 : s.kind == 'M' ? 12 : 9999;
        if (!ok) v = s.kind == 'y' ? QDate::currentDate().year() : (delta > 0 ? lo : hi);
        else v = v + delta > hi ? lo : v + delta < lo ? hi : v + delta;
        t.replace(s.start, s.length, QString::number(v).rightJustified(s.length, QLatin1Char('0')));
        QLineEdit::setText(t);
    }
    setCursorPosition(s.start);
    cursorForward(true, s.length);  // the part stays marked, ready for the next step
    textEdited();
}

// "2026-10-01T08:00" matches iso, "1.10.26" matches dmy with the year read as 2026, and "01102026"
// matches the digits-only form as day, month and year.
bool TDateEdit::pasteText(const QString &raw) {
    const QString s = raw.trimmed();
    QDate d;
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[T ].*)?$"));
    static const QRegularExpression dmy(QStringLiteral("^(\\d{1,2})[/.\\- ](\\d{1,2})[/.\\- ](\\d{4}|\\d{2})$"));
    static const QRegularExpression digits(QStringLiteral("^(\\d{2})(\\d{2})(\\d{4})$"));
    QRegularExpressionMatch m;
    if ((m = iso.match(s)).hasMatch()) {
        d = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    } else if ((m = dmy.match(s)).hasMatch() || (m = digits.match(s)).hasMatch()) {
        int y = m.captured(3).toInt();
        if (m.captured(3).size() == 2) y += 2000;
        d = QDate(y, m.captured(2).toInt(), m.captured(1).toInt());
    }
    // An impossible date such as 31/02/2026 fails here too, and the edit keeps its text.
    if (!d.isValid()) {
        MessageBeep();
        return false;
    }
    setDate(d);
    setCursorPosition(int(text().size()));
    return true;
}

void TDateEdit::copyOrCut(bool cut) {
    if (!hasSelectedText()) return;
    // Copies the text as shown, blanks and separators included.
    QApplication::clipboard()->setText(selectedText());
    if (cut && !isReadOnly()) blankSelection();
}

// Keys are tested in order: calendar keys, clipboard shortcuts, undo and redo, form keys, steps
// and erasure, then printable characters. Only what is left reaches QLineEdit, after the typing
// state is reset.
void TDateEdit::keyPressEvent(QKeyEvent *e) {
    // The keypad flag is dropped, so keypad arrows pass the mods == NoModifier test as plain Up
    // and Down.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    if (e->key() == Qt::Key_F4 || ((e->key() == Qt::Key_Down || e->key() == Qt::Key_Up) && (mods & Qt::AltModifier))) {
        showCalendar();
        return;
    }
    if (e->matches(QKeySequence::Paste)) {
        if (!isReadOnly()) pasteText(QApplication::clipboard()->text());
        return;
    }
    if (e->matches(QKeySequence::Copy)) {
        copyOrCut(false);
        return;
    }
    if (e->matches(QKeySequence::Cut)) {
        copyOrCut(true);
        return;
    }
    // QLineEdit's own undo history is not offered; these shortcuts do nothing.
    if (e->matches(QKeySequence::Undo) || e->matches(QKeySequence::Redo)) return;
    switch (e->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        e->ignore();  // for the form: leave, next field, nothing
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (!isReadOnly() && mods == Qt::NoModifier) step(e->key() == Qt::Key_Up ? 1 : -1);
        return;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        if (!isReadOnly() && !(mods & (Qt::ControlModifier | Qt::AltModifier))) erase(e->key() == Qt::Key_Backspace);
        return;
    default:
        break;
    }
    const QString typed = e->text();
    // Ctrl and Alt combinations are left for QLineEdit below, Ctrl+A among them.
    if (!typed.isEmpty() && typed.at(0).isPrint() && !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
        if (isReadOnly()) return;
        const QChar c = typed.at(0);
        if (isDigit(c)) typeDigit(c);
        else if (isSeparatorKey(c)) typeSeparator();
        else MessageBeep();  // no letters in a date
        return;
    }
    // Caret movement and selection (arrows, Home, End, Ctrl+A) as in any edit.
    m_typingSection = -1;
    m_advanced = false;
    QLineEdit::keyPressEvent(e);
}

void TDateEdit::inputMethodEvent(QInputMethodEvent *e) { e->ignore(); }

// ---- focus and mouse ----

void TDateEdit::focusInEvent(QFocusEvent *e) {
    m_typingSection = -1;
    m_advanced = false;
    QLineEdit::focusInEvent(e);
    updateLook();
}

void TDateEdit::focusOutEvent(QFocusEvent *e) {
    QLineEdit::focusOutEvent(e);
    // The calendar borrows the focus; anything else leaves the edit and commits what it shows.
    if (e->reason() != Qt::PopupFocusReason) commit();
    updateLook();
}

void TDateEdit::mousePressEvent(QMouseEvent *e) {
    m_typingSection = -1;
    m_advanced = false;
    if (e->button() == Qt::MiddleButton) {  // no selection paste past the mask
        e->accept();
        return;
    }
    QLineEdit::mousePressEvent(e);
}

// The menu deletes itself once closed. Undo and redo are disabled, and paste, cut and delete are
// rewired to the masked versions; copy keeps Qt's handler, which copies the selection as shown.
void TDateEdit::contextMenuEvent(QContextMenuEvent *e) {
    QMenu *menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    translateEditMenu(menu);
    // Qt's own items, routed through the mask.
    for (QAction *a : menu->actions()) {
        const QString name = a->objectName();
        if (name == QLatin1String("edit-undo") || name == QLatin1String("edit-redo")) {
            a->setEnabled(false);
        } else if (name == QLatin1String("edit-paste")) {
            // Dropping the action's existing connections first keeps the plain QLineEdit handler
            // from also running.
            a->disconnect();
            connect(a, &QAction::triggered, this, [this] { pasteText(QApplication::clipboard()->text()); });
        } else if (name == QLatin1String("edit-cut")) {
            a->disconnect();
            connect(a, &QAction::triggered, this, [this] { copyOrCut(true); });
        } else if (name == QLatin1String("edit-delete")) {
            a->disconnect();
            connect(a, &QAction::triggered, this, [this] { blankSelection(); });
        }
    }
    menu->popup(e->globalPos());
}

// ---- calendar ----

void TDateEdit::showCalendar() {
    // A read-only edit opens no calendar.
    if (isReadOnly()) return;
    if (!m_popup) {
        // Built once as a parentless Qt::Popup, so it floats above other windows and closes on a
        // click outside it.
        m_popup = new QFrame(nullptr, Qt::Popup);
        m_popup->setObjectName(objectName() + QStringLiteral("_Popup"));
        m_popup->setFrameShape(QFrame::StyledPanel);
        auto *layout = new QVBoxLayout(m_popup);
        layout->setContentsMargins(1, 1, 1, 4);
        layout->setSpacing(4);
        m_calendar = new QCalendarWidget(m_popup);
        m_calendar->setObjectName(objectName() + QStringLiteral("_Calendar"));
        m_calendar->setGridVisible(true);
        layout->addWidget(m_calendar);
        auto *buttons = new QHBoxLayout();
        buttons->setContentsMargins(4, 0, 4, 0);
        m_today = new QPushButton(m_popup);
        m_today->setObjectName(objectName() + QStringLiteral("_Today"));
        m_clear = new QPushButton(m_popup);
        m_clear->setObjectName(objectName() + QStringLiteral("_Clear"));
        for (QPushButton *b : {m_today.data(), m_clear.data()}) {
            b->setAutoDefault(false);
            b->setFocusPolicy(Qt::NoFocus);  // the calendar keeps the keys
            buttons->addWidget(b);
        }
        buttons->addStretch(1);
        layout->addLayout(buttons);
        // Hides the popup before setDate and gives the focus back with PopupFocusReason, then
        // selects everything, so the next digit typed starts a new date.
        const auto pick = [this](const QDate &d) {
            m_popup->hide();
            setDate(d);
            setFocus(Qt::PopupFocusReason);
            selectAll();
        };
        // Both activated and clicked pick a date, so a single click is enough.
        connect(m_calendar, &QCalendarWidget::activated, this, pick);
        connect(m_calendar, &QCalendarWidget::clicked, this, pick);
        connect(m_today, &QPushButton::clicked, this, [pick] { pick(QDate::currentDate()); });
        // Clear passes an invalid date, which setDate turns into a blank text.
        connect(m_clear, &QPushButton::clicked, this, [pick] { pick(QDate()); });
    }
    // Month and day names in the interface language; the edit's own text keeps its format.
    m_calendar->setLocale(app::interfaceLocale());
    // Refreshed on every opening rather than once at build time, so a later change of interface
    // language shows.
    m_calendar->setFirstDayOfWeek(app::interfaceLocale().firstDayOfWeek());
    // The calendar's month buttons are looked up by these object names; when one is not found, its
    // tooltip is skipped.
    if (auto *previous = m_calendar->findChild<QWidget *>(QStringLiteral("qt_calendar_prevmonth")))
        previous->setToolTip(builtInText("Calendar.PreviousMonth"));
    if (auto *next = m_calendar->findChild<QWidget *>(QStringLiteral("qt_calendar_nextmonth")))
        next->setToolTip(builtInText("Calendar.NextMonth"));
    m_today->setText(builtInText("DateEdit.Today"));
    m_clear->setText(builtInText("DateEdit.Clear"));
    const QDate d = date();
    // An edit without a valid date opens the calendar on today.
    m_calendar->setSelectedDate(d.isValid() ? d : QDate::currentDate());
    m_popup->adjustSize();
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (QScreen *screen = this->screen()) {
        const QRect avail = screen->availableGeometry();
        const QSize size = m_popup->sizeHint();
        // A popup that would pass the screen's bottom opens above the edit instead. Across, it is
        // clamped into the available area: a left edge at 1800 with width 300 on a screen spanning
        // 0 to 1919 moves to 1619.
        if (at.y() + size.height() > avail.bottom()) at.setY(mapToGlobal(QPoint(0, 0)).y() - size.height());
        at.setX(std::clamp(at.x(), avail.left(), std::max(avail.left(), avail.right() - size.width())));
    }
    m_popup->move(at);
    m_popup->show();
    // The calendar takes the focus with PopupFocusReason, which focusOutEvent recognises and does
    // not commit on.
    m_calendar->setFocus(Qt::PopupFocusReason);
}

}  // namespace controls
