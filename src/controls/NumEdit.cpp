/*
 * Implements a numeric line edit whose only state is its text: Value parses it on every read, and
 * the setters rewrite it through FixedText. Focus-in normalises the text, selects it and fires
 * OnEnter. Focus-out checks the range with ValidaFaixa, which can pull the focus back, then
 * normalises again and fires OnExit; window switches and popups count as neither entry nor exit.
 * Unfocused, paintEvent draws the formatted DisplayText itself over the style's frame. Each typed
 * character passes through OnKeyPress, FiltraTecla, TrocaSinal, TrataSeparadorDecimal and
 * LimitaDecimais in that order, any of which can null it before it is inserted.
 */
#include "controls/NumEdit.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>

#include "app/Guard.h"
#include "controls/Beep.h"
#include "controls/EditMenu.h"
#include "controls/KeyChar.h"
#include "controls/NumberText.h"

namespace controls {

namespace {

// QLineEdit keeps this much room between its contents rectangle and the text.
constexpr int kLineEditHMargin = 2;

// Only ASCII 0-9 count; other Unicode digits are refused as keys.
bool isDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

}  // namespace

// The Qt alignment is set directly because FAlignment already defaults to taRightJustify, and
// setAlignment(TAlignment) returns early on an equal value.
TNumEdit::TNumEdit(QWidget *parent) : QLineEdit(parent) {
    QLineEdit::setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

TNumEdit::~TNumEdit() = default;

// ---- properties ----

double TNumEdit::Value() const {
    // A text equal to the control's name is the designer's placeholder for 0.
    if (!objectName().isEmpty() && text() == objectName()) return 0;
    // Parsed fresh on each call, so Value also reflects text that has not been normalised yet.
    return ValorDoTexto(text());
}

void TNumEdit::setValue(double value) {
    setText(FixedText(value, FDecimals));
    selectAllIfFocused();
    update();
}

void TNumEdit::setDecimals(int value) {
    // Value is read from the old text before reformatting, so 2,375 narrowed to 2 decimals becomes
    // 2,38 by rounding.
    FDecimals = std::clamp(value, 0, 255);
    setText(FixedText(Value(), FDecimals));
    selectAllIfFocused();
    update();
}

void TNumEdit::setAlignment(TAlignment value) {
    if (value == FAlignment) return;
    FAlignment = value;
    Qt::Alignment a = Qt::AlignVCenter;
    a |= value == taLeftJustify ? Qt::AlignLeft : value == taCenter ? Qt::AlignHCenter : Qt::AlignRight;
    QLineEdit::setAlignment(a);
    selectAllIfFocused();
    update();
}

void TNumEdit::setShowSeparator(bool value) {
    if (value == FShowSeparator) return;
    // Only the unfocused painting uses the separator, so a repaint is enough and the text is left
    // alone.
    FShowSeparator = value;
    update();
}

// setText clears the selection, so after each programmatic write a focused edit selects everything
// again, as it does on entry.
void TNumEdit::selectAllIfFocused() {
    if (hasFocus()) selectAll();
    // Written while a dialog had the focus (a pick-list opened from here): selected on return.
    else if (m_entered) m_selectOnReturn = true;
}

// Selection start, or the cursor when nothing is selected, so the key handlers treat both cases as
// a position plus a length.
int TNumEdit::selStart() const { return hasSelectedText() ? selectionStart() : cursorPosition(); }

int TNumEdit::selLength() const { return hasSelectedText() ? int(selectedText().size()) : 0; }

// ---- focus ----

void TNumEdit::focusInEvent(QFocusEvent *e) {
    if (m_entered) {  // back from another window or a popup: not a new entry
        QLineEdit::focusInEvent(e);
        // A value written while the edit was away is selected on return; the flag is cleared
        // either way.
        if (m_selectOnReturn) selectAll();
        m_selectOnReturn = false;
        update();
        return;
    }
    m_selectOnReturn = false;
    m_entered = true;
    // A click that gives the focus would place the cursor, so mousePressEvent redoes the
    // select-all after that click.
    m_selectOnMouse = e->reason() == Qt::MouseFocusReason;
    // Normalises the text before Qt's handling and OnEnter; a designer placeholder becomes 0 with
    // FDecimals places.
    setText(FixedText(Value(), FDecimals));
    QLineEdit::focusInEvent(e);
    // OnEnter runs before the select-all, so a text it writes is selected too.
    if (OnEnter) app::guarded([this] { OnEnter(this); });
    selectAll();
    update();
}

void TNumEdit::focusOutEvent(QFocusEvent *e) {
    m_selectOnMouse = false;
    // Window switches and popups keep m_entered set, so the next focus-in takes the early branch
    // and no OnExit fires.
    const bool leavesControl = e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason;
    if (!m_entered || !leavesControl) {
        QLineEdit::focusOutEvent(e);
        update();
        return;
    }
    if (!ValidaFaixa()) return;  // the focus is back here; no exit
    m_entered = false;
    // Text, Value and the painted display agree from here on, also after a paste of foreign
    // characters or of more decimals than the control has.
    const QString normal = FixedText(Value(), FDecimals);
    if (text() != normal) setText(normal);
    QLineEdit::focusOutEvent(e);
    update();
    if (OnExit) app::guarded([this] { OnExit(this); });
}

bool TNumEdit::ValidaFaixa() {
    // Both bounds at 0 mean no range; otherwise the range is closed, so with min 1 and max 10 both
    // 1 and 10 pass.
    if (FMaxValue == 0 && FMinValue == 0) return true;
    const double v = Value();
    if (FMinValue <= v && v <= FMaxValue) return true;
    // The handler replaces the beep; either way the text is selected and the focus is requested
    // back.
    if (OnOutOfRange) app::guarded([this] { OnOutOfRange(this); });
    else MessageBeep();
    selectAll();
    setFocus(Qt::OtherFocusReason);
    return false;
}

void TNumEdit::mousePressEvent(QMouseEvent *e) {
    QLineEdit::mousePressEvent(e);
    // Only the first press after a mouse focus-in selects all; later clicks place the cursor
    // normally.
    if (m_selectOnMouse) {
        m_selectOnMouse = false;
        selectAll();
    }
}

// ---- painting ----

QString TNumEdit::DisplayText() const {
    // Formats Value rather than the raw text, so stray characters never reach the painting.
    return FShowSeparator ? GroupedText(Value(), FDecimals) : FixedText(Value(), FDecimals);
}

QPoint TNumEdit::MargensDoTexto() const {
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    const QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this).marginsRemoved(textMargins());
    // Centres one font line vertically, rounding up: a 20-px box and a 13-px line give (20-13+1)/2
    // = 4 px below the top.
    const int my = r.y() + (r.height() - fontMetrics().height() + 1) / 2;
    return QPoint(r.x() + kLineEditHMargin, my);
}

QRect TNumEdit::TextRect() const {
    const QPoint m = MargensDoTexto();
    const int w = fontMetrics().horizontalAdvance(DisplayText());
    const int right = width();  // exclusive right edge of the client rectangle
    int x = m.x();
    // Right-justified text ends the margin plus one pixel before the right edge: width 100, text
    // 40 and margin 5 give x = 54; centred text ignores the margins.
    if (FAlignment == taRightJustify) x = right - w - m.x() - 1;
    else if (FAlignment == taCenter) x = (right - w) / 2;
    return QRect(x, m.y(), w, fontMetrics().height());
}

void TNumEdit::paintEvent(QPaintEvent *e) {
    // Focused, QLineEdit paints the editable text; unfocused, the style draws the frame and the
    // formatted text is drawn by hand.
    if (hasFocus()) {
        QLineEdit::paintEvent(e);
        return;
    }
    QPainter p(this);
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &opt, &p, this);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this);
    p.setClipRect(contents);
    p.setFont(font());
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    // TextRect already places the text by FAlignment, so it is drawn left-aligned inside that
    // rectangle.
    p.drawText(TextRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, DisplayText());
}

// ---- keys ----

bool TNumEdit::fitsWidth(QChar key) const {
    // No automatic horizontal scrolling: typing stops when the text fills the visible width.
    QString t = text();
    // Measures the text as it would be after the key replaces the selection.
    t.replace(selStart(), selLength(), QString(key));
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    const QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this).marginsRemoved(textMargins());
    // Usable width is the contents less both side margins and the one pixel TextRect also keeps.
    const int room = r.width() - 2 * kLineEditHMargin - 1;
    return fontMetrics().horizontalAdvance(t) <= room;
}

int TNumEdit::WidthFor(const QString &text) const {
    // The inverse of fitsWidth: the text's advance plus what the frame and margins take.
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    const QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this).marginsRemoved(textMargins());
    // chrome is everything outside the text contents: the frame, the style's padding and
    // textMargins.
    const int chrome = width() - r.width();
    return fontMetrics().horizontalAdvance(text) + 2 * kLineEditHMargin + 1 + chrome;
}

void TNumEdit::FiltraTecla(QChar &Key) {
    const QChar dec = decimalSeparator();
    // Either ',' or '.' types the locale's separator, so both keys work.
    if (Key == QLatin1Char(',') || Key == QLatin1Char('.')) Key = dec;
    const ushort k = Key.unicode();
    const bool allowed = k == 3 || k == 8 || k == 22 || k == 24 || k == ',' || k == '-' || k == '.' ||
                         Key == dec || isDigit(Key);
    // The clipboard keys work in every state, also before the minus sign of a negative value.
    const bool clipboard = k == 3 || k == 22 || k == 24;
    // With a negative value, ordinary keys are refused at position 0 with no selection, where they
    // would land before the minus sign.
    const bool signAllows =
        clipboard || Value() >= 0 || selStart() != 0 || selLength() != 0 || Key == QLatin1Char('-');
    // A decimal separator is refused when the edit has no decimals.
    if (allowed && signAllows && !(Key == dec && FDecimals == 0)) return;
    MessageBeep();
    Key = QChar();
}

void TNumEdit::TrocaSinal(QChar &Key) {
    if (Key != QLatin1Char('-')) return;
    const QString t = text();
    const int L = int(t.size());
    if (selLength() == L) return;  // whole text selected, or empty: typed as it is
    const int start = selStart();
    const double v = Value();
    QString changed = t;
    // '-' toggles the sign wherever the cursor is: a positive value gets a leading minus, a
    // negative one loses it, and zero stays unchanged.
    if (v > 0) changed.prepend(QLatin1Char('-'));
    else if (v < 0) changed.remove(0, 1);
    setText(changed);
    // The cursor shifts by the change in length, so position 3 in '12,50' becomes 4 in '-12,50'.
    setCursorPosition(std::clamp(start + int(changed.size()) - L, 0, int(changed.size())));
    Key = QChar();
}

void TNumEdit::TrataSeparadorDecimal(QChar &Key) {
    const QChar dec = decimalSeparator();
    if (Key != dec) return;
    const QString t = text();
    const int L = int(t.size());
    // p is one past the existing separator, or 0 when there is none.
    const int p = int(t.indexOf(dec)) + 1;
    if (p > 0 && selLength() != L) {
        // With a separator already present, the key moves the cursor past it instead of typing a
        // second one.
        setCursorPosition(p);
        Key = QChar();
    } else if (selLength() != L && selStart() + FDecimals < L) {
        const int start = selStart();
        setText(t.left(start + FDecimals));
        setCursorPosition(start);
    }
}

void TNumEdit::LimitaDecimais(QChar &Key) {
    // Backspace and the clipboard keys never grow the text: they must not drop a digit.
    const ushort k = Key.unicode();
    if (Key.isNull() || k == 8 || k == 3 || k == 22 || k == 24) return;
    const QString t = text();
    const int L = int(t.size());
    const int p = int(t.indexOf(decimalSeparator())) + 1;
    const int start = selStart();
    // When the decimals are full and the cursor sits in the fraction with no selection, typing
    // overwrites instead of growing the text.
    if (p > 0 && start >= p && L - p >= FDecimals && selLength() == 0) {
        if (start < L) {
            // The last character makes room, so '1,25' with the cursor after the separator and '7'
            // typed becomes '1,72'; at the end of the text the key beeps.
            setText(t.left(L - 1));
            setCursorPosition(start);
        } else {
            MessageBeep();
            Key = QChar();
        }
    }
}

void TNumEdit::keyPressEvent(QKeyEvent *e) {
    int key = e->key();
    // OnKeyDown may zero the Qt key; the copy is consulted only for keys that type nothing.
    if (OnKeyDown) app::guarded([&] { OnKeyDown(this, key, e->modifiers()); });
    const QChar typed = keyChar(e);
    if (typed.isNull()) {
        // A key zeroed by OnKeyDown is swallowed.
        if (key == 0) e->accept();
        else QLineEdit::keyPressEvent(e);
        return;
    }

    QChar K = typed;
    if (OnKeyPress) app::guarded([&] { OnKeyPress(this, K); });
    if (!K.isNull()) FiltraTecla(K);
    if (!K.isNull()) TrocaSinal(K);
    if (!K.isNull()) TrataSeparadorDecimal(K);
    if (!K.isNull()) LimitaDecimais(K);
    // Printable keys that would overflow the visible width are swallowed; Backspace and the
    // clipboard keys pass.
    if (K.isNull() || (K.isPrint() && !fitsWidth(K))) {
        e->accept();
        return;
    }
    // An unchanged key is left to QLineEdit, which types it or runs its own shortcut.
    if (K == typed) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    // A key the filters changed, such as '.' turned into ',', is applied by hand and respects
    // read-only.
    e->accept();
    switch (K.unicode()) {
    case 8: backspace(); break;
    case 3: copy(); break;
    case 22: if (!isReadOnly()) paste(); break;
    case 24: if (!isReadOnly()) cut(); break;
    default:
        if (K.isPrint() && !isReadOnly()) insert(QString(K));
        break;
    }
}

void TNumEdit::contextMenuEvent(QContextMenuEvent *e) {
    QMenu *menu = createStandardContextMenu();
    // popup does not block, so the menu deletes itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    translateEditMenu(menu);
    menu->popup(e->globalPos());
}

}  // namespace controls
