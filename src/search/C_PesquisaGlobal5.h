#pragma once
// General pick-list: runs a caller's SELECT, lets the user narrow it with a one-column search
// and re-sort it by a column title, and returns one column of the accepted row (Null on cancel).

#include <QDialog>
#include <QHash>
#include <QString>
#include <QVariant>

class QAction;
class QComboBox;
class QFrame;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QRadioButton;
class QTableView;
class QToolBar;
class QToolButton;

namespace db {
class Query;
}
namespace framework {
class QueryTableModel;
}

enum pgStyle { pgSingle, pgWordSearch };

class TF_PesquisaGlobal5 : public QDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget *owner = nullptr);
    ~TF_PesquisaGlobal5() override;

    void FormCreate(QObject *Sender);

    // Blocks until the user closes the dialog. ResultField/DefaultField/DefaultOperator are
    // 1-based; DefaultField counts every result column, ROWID included.
    QVariant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                  pgStyle Style, const QString &OrderField = QString());

    // Comparison part of the search condition: operator and parameter placeholder, plus the
    // value to bind to that parameter.
    struct TPredicado {
        QString Comparacao;
        QString Valor;
    };
    TPredicado Predicado(const QString &operador, const QString &valor) const;

    // Name of the bound parameter that carries the search value.
    static QString searchParamName() { return QStringLiteral("Pesquisa"); }

    // Statement markers.
    static QString whereMarker() { return QStringLiteral("/* Clausula WHERE */"); }
    static QString orderByMarker() { return QStringLiteral("/* Clausula ORDER BY */"); }

    // Components.
    QFrame *Panel_ToolBar = nullptr;
    QFrame *Panel_TopToolBar = nullptr;
    QToolBar *ToolBar2 = nullptr;
    QFrame *Bevel_Panel = nullptr;
    QToolButton *B_OK = nullptr;
    QToolButton *B_Cancela = nullptr;
    QToolButton *B_Localiza = nullptr;
    QFrame *Panel1 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QComboBox *ComboBox2 = nullptr;
    QLineEdit *Word_Search = nullptr;
    QRadioButton *RadioMaiuscula = nullptr;
    QRadioButton *RadioMinuscula = nullptr;
    QRadioButton *RadioIdentico = nullptr;
    QTableView *DBGrid1 = nullptr;
    db::Query *Query = nullptr;
    framework::QueryTableModel *DataSource1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Pesquisar1 = nullptr;
    QAction *OK1 = nullptr;
    QAction *Cancela1 = nullptr;
    QMenu *PopupMenu2 = nullptr;
    QAction *Localizar1 = nullptr;

    // Event handlers.
    void B_OKClick(QObject *Sender);
    void B_CancelaClick(QObject *Sender);
    void B_LocalizaClick(QObject *Sender);
    void Pesquisar1Click(QObject *Sender);
    void OK1Click(QObject *Sender);
    void Cancela1Click(QObject *Sender);
    void Localizar1Click(QObject *Sender);
    void DBGrid1DblClick(QObject *Sender);
    void DBGrid1TitleClick(int column);
    void Word_SearchChange(QObject *Sender);
    void Word_SearchKeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);
    void FormShow(QObject *Sender);
    void QueryAfterOpen(db::Query *DataSet);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildForm();
    void bindEvents();
    void openQuery();
    void closeQuery();
    bool routeShortcut(QWidget *target, QKeyEvent *key);
    QVariant currentValue(int resultField);

    pgStyle m_mode = pgWordSearch;
    QAction *m_localizaAction = nullptr;  // B_Localiza's place in the tool bar
    QString m_searchValue;                // bound to the condition line of the last search
    QHash<QWidget *, QMenu *> m_popupMenus;
};

// The shared instance: created at module load, freed by LibExit.
extern TF_PesquisaGlobal5 *F_PesquisaGlobal5;
void CreateF_PesquisaGlobal5();  // through the module application's form factory
void FreeF_PesquisaGlobal5();    // clears the reference, then frees the instance
