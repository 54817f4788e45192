#pragma once
// What the pick-list dialogs share. TF_PesquisaLista is the frame: tool bar with OK and Cancel,
// the read-only grid over Query, context menus that route F3, Enter and Esc, the guard around
// every handler. TF_PesquisaColuna adds the one-column search panel of the general pick-lists
// (variants 5 and 2): column and operator lists, case options, Predicado, and the statement
// wrapped between marker lines that the search and the title-click sort rewrite.

#include <QDialog>
#include <QHash>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <vector>

#include "search/SearchStatements.h"

class QAction;
class QComboBox;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;
class QTableView;
class QToolBar;
class QToolButton;
class QVBoxLayout;

namespace db {
class Query;
}
namespace framework {
class QueryTableModel;
}
namespace i18n {
class Translator;
}

enum pgStyle { pgSingle, pgWordSearch };

class TF_PesquisaLista : public QDialog {
    Q_OBJECT
public:
    ~TF_PesquisaLista() override;

    void FormCreate(QObject *Sender);

    QFrame *Panel_ToolBar = nullptr;
    QFrame *Panel_TopToolBar = nullptr;
    QToolBar *ToolBar2 = nullptr;
    QFrame *Bevel_Panel = nullptr;
    QToolButton *B_OK = nullptr;
    QToolButton *B_Cancela = nullptr;
    QFrame *Panel1 = nullptr;  // the search panel, built by each variant
    QTableView *DBGrid1 = nullptr;
    db::Query *Query = nullptr;
    framework::QueryTableModel *DataSource1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Pesquisar1 = nullptr;
    QAction *OK1 = nullptr;
    QAction *Cancela1 = nullptr;
    QMenu *PopupMenu2 = nullptr;
    i18n::Translator *siLang = nullptr;  // captions and hints in the three languages

    // Most rows a list holds; a statement with more (or without end) shows the first ones and
    // a note under the grid.
    static constexpr int kRowLimit = 100000;
    // The list of the last call held only the first rows at some point.
    bool Truncated() const;

    void B_OKClick(QObject *Sender);
    void B_CancelaClick(QObject *Sender);
    void OK1Click(QObject *Sender);
    void Cancela1Click(QObject *Sender);
    void DBGrid1DblClick(QObject *Sender);
    virtual void Pesquisar1Click(QObject *Sender) = 0;
    virtual void DBGrid1TitleClick(int column) = 0;
    virtual void FormShow(QObject *Sender) = 0;

protected:
    // Builds the tool bar, the grid, the query and PopupMenu1 with its first item captioned
    // `searchCaption`. The variant then builds Panel1 and calls finishForm().
    TF_PesquisaLista(QWidget *owner, const QString &name, QSize clientSize, const QString &searchCaption);
    void finishForm();

    QVBoxLayout *rootLayout() const { return m_root; }
    QToolButton *makeButton(QWidget *parent, const char *name, const QString &caption);
    // The context menu of a control: shown on right click, asked first for its shortcuts.
    void setPopupMenu(QWidget *w, QMenu *menu);
    // A row of the translator's table (component, property, Portuguese, Spanish, English).
    void addText(const QString &component, const QString &property, const QString &pt, const QString &es,
                 const QString &en);
    void addString(const QString &pt, const QString &es, const QString &en);  // a message
    // The shared dialogs are made before the data module registers its language dispatcher:
    // each showing binds the translator to the dispatcher in charge now.
    void followLanguage();

    // Runs the statement and shows it; a refused statement leaves the query closed and the
    // grid empty before the error goes on.
    virtual void openQuery();
    virtual void QueryOpened() {}
    void closeQuery();
    // Column `resultField` (1-based) of the row under the grid's cursor; Null with no row.
    QVariant currentValue(int resultField);
    // Enter (key code 13) that no menu took, with the modifiers held; true when handled.
    virtual bool KeyDown(QWidget *, int &, Qt::KeyboardModifiers) { return false; }

    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // The constructor's parts.
    void createToolBar();
    void createGrid();
    void createTruncatedNote();
    void createMenus(const QString &searchCaption);
    void createTranslator(const QString &name);

    bool routeShortcut(QWidget *target, QKeyEvent *key);
    static const QString kTruncatedText;
    QVBoxLayout *m_root = nullptr;
    QLabel *m_truncatedNote = nullptr;

protected:
    bool m_truncatedInCall = false;

private:
    QHash<QWidget *, QMenu *> m_popupMenus;
    std::vector<std::array<QString, 5>> m_texts;
};

// Hourglass for the duration of a scope; the default cursor comes back on every way out.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

class TF_PesquisaColuna : public TF_PesquisaLista {
    Q_OBJECT
public:
    QComboBox *ComboBox1 = nullptr;
    QComboBox *ComboBox2 = nullptr;
    QLineEdit *Word_Search = nullptr;
    QRadioButton *RadioMaiuscula = nullptr;
    QRadioButton *RadioMinuscula = nullptr;
    QRadioButton *RadioIdentico = nullptr;
    QAction *Localizar1 = nullptr;

    // Comparison part of the search condition: operator and parameter placeholder, plus the
    // value to bind to that parameter.
    using TPredicado = search::Comparison;
    TPredicado Predicado(const QString &operador, const QString &valor) const;

    // Name of the bound parameter that carries the search value.
    static QString searchParamName() { return QStringLiteral("Pesquisa"); }

    void Pesquisar1Click(QObject *Sender) override;
    void Localizar1Click(QObject *Sender);
    void DBGrid1TitleClick(int column) override;
    void Word_SearchKeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);

protected:
    // How variants 5 and 2 differ in their looks.
    struct Desenho {
        QString name;
        QSize clientSize;
        int panelHeight;
        QStringList operators;   // ComboBox2, in order
        bool searchInToolBar;    // else in Panel1's second row, with a picture
        const char *searchButton;
        QString searchCaption;   // the button's and PopupMenu1's first item
        QString localizarCaption;  // PopupMenu2's item
        bool panelMenu;          // PopupMenu2 belongs to Panel1, else to Word_Search
    };
    TF_PesquisaColuna(QWidget *owner, const Desenho &d);

    // Open of variants 5 and 2: wraps the caller's statement between the marker lines, fills
    // the lists, shows the dialog and returns column ResultField of the accepted row.
    QVariant openList(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                      pgStyle Style, const QString &OrderField, bool offerRowid);
    // Writes the condition of the search panel and reopens; returns the rows found, counted
    // up to two.
    int search();
    // Where the dialog opens before each showing.
    virtual void placeOnScreen() {}
    // The search command of the variant (its button's click handler).
    virtual void searchClick(QObject *Sender) = 0;

    void openQuery() override;
    bool KeyDown(QWidget *w, int &Key, Qt::KeyboardModifiers Shift) override;

    QToolButton *m_searchButton = nullptr;
    QAction *m_searchButtonAction = nullptr;  // its place in the tool bar
    pgStyle m_mode = pgWordSearch;

private:
    void createSearchPanel(const Desenho &d);
    void addSearchPanelTexts(const QStringList &operators);

    QString m_searchValue;  // bound to the condition line of the last search
};
