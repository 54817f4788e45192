#pragma once
// Date edit with masked typing, date only, in the module's short date format (dd/mm/yyyy
// whatever the language or the desktop's locale).
//
// Typing fills the day, month and year slots in place: digits alone ("01102026"), or with a
// separator after each part ("30/11/2026", "1/10/2026": a part typed short is padded with a
// zero). A part that fills up moves on by itself, and a separator typed right after that is
// swallowed. Backspace and Delete blank digits and step over separators; Up/Down change the
// part at the caret; a paste takes a whole date ("01/10/2026", "2026-10-01") or nothing;
// Alt+Down or F4 opens the calendar. Tab leaves the edit.
//
// The text is the only state: date() reads it, so what is shown is what a caller gets.
// Leaving the edit completes short parts ("1_" -> "01", a two-digit year -> 20yy); a text
// that is no date (31/02/2026, a blank part) stays as it is, drawn as invalid, and date()
// is then invalid.

#include <QCalendarWidget>
#include <QFrame>
#include <QPushButton>
#include <QDate>
#include <QLineEdit>
#include <QPointer>
#include <vector>


namespace controls {

class TDateEdit : public QLineEdit {
    Q_OBJECT
    // Reachable by name from a host that holds its own copy of this class.
    Q_PROPERTY(QDate date READ date WRITE setDate NOTIFY dateChanged USER true)
public:
    explicit TDateEdit(QWidget *parent = nullptr);
    ~TDateEdit() override;

    // The date shown; invalid while the text is not a whole, existing date.
    QDate date() const;
    void setDate(const QDate &date);  // an invalid date blanks every part
    bool hasValidDate() const { return date().isValid(); }

    // Completes short parts, as leaving the edit does.
    void commit();

    // The calendar drop-down (built on first use). Picking a date sets it and closes it; its
    // buttons under the calendar set today's date or blank the edit.
    void showCalendar();
    QCalendarWidget *calendar() const { return m_calendar; }

    // Takes `text` as a whole date in any of the accepted spellings; false (nothing changes,
    // a beep) when it is none.
    bool pasteText(const QString &text);

signals:
    void dateChanged(const QDate &date);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void inputMethodEvent(QInputMethodEvent *e) override;

private:
    struct Section {
        int start;
        int length;
        char kind;  // 'd', 'M', 'y'
    };
    int sectionAt(int pos) const;         // index of the section holding slot pos, -1 on a separator or the end
    int sectionFrom(int pos) const;       // the section at pos, or the next one after it; -1 at the end
    bool isSlot(int pos) const;
    QString blankText() const;
    void setTextKeepingCaret(const QString &text, int caret);
    void typeDigit(QChar digit);
    void typeSeparator();
    void erase(bool backwards);
    void blankSelection();
    void step(int delta);
    void copyOrCut(bool cut);
    void textEdited();
    void updateLook();

    QString m_format;                  // expanded to fixed widths: dd/MM/yyyy
    std::vector<Section> m_sections;
    int m_typingSection = -1;          // the part the user is typing into, -1 when none
    bool m_advanced = false;           // the caret just moved on by itself
    QDate m_lastDate;
    bool m_invalidLook = false;
    QPointer<QFrame> m_popup;  // the drop-down: the calendar and its "today" and "clear" buttons
    QPointer<QCalendarWidget> m_calendar;
    QPointer<QPushButton> m_today, m_clear;
};

}  // namespace controls
