/*
 * Implements the module's error dialog. Translate receives an application exception and takes one
 * of two paths. If the message contains CTB_ONLINE, it records the pending accounting
 * inconsistencies, lists them in their own form and clears them. Otherwise it asks the database's
 * wording statement for the user-facing text and shows it in a frameless modal memo.
 * mostraMensagem keeps the raw text as the technical message and, while the dialog is already
 * open, appends to it instead of opening again. Failures met inside Translate are shown through
 * mostraMensagem as well, so Translate itself does not throw.
 */
#include "errors/U_Erro.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <memory>

#include "app/ModalKeys.h"
#include "app/Guard.h"
#include "app/ModuleApplication.h"
#include "base/Error.h"
#include "datamodule/DataBaseName.h"
#include "db/Dialect.h"
#include "db/Query.h"
#include "errors/ErrorStatements.h"
#include "errors/U_ProcessarContabilizacaoInconsistencia.h"
#include "i18n/Translator.h"

// The destructor clears this only when it points at the dialog being destroyed. FreeF_Erro clears
// it before deleting.
TF_Erro *F_Erro = nullptr;

namespace {

const QColor kNavy(0x00, 0x00, 0x80);

// Takes what() as UTF-8. This is the raw, technical text that the dialog keeps and copies.
QString messageOf(const std::exception &e) { return QString::fromUtf8(e.what()); }

// What the wording function reads: a database error's code goes in front of its text, so the
// wording does not depend on the server's language.
QString wordingInput(const std::exception &e) {
    if (const auto *d = dynamic_cast<const db::Error *>(&e)) return d->codedMessage();
    return messageOf(e);
}

// Line breaks of a database text become memo lines whatever their style.
QString toMemoText(QString text) {
    // Windows pairs are replaced first; otherwise each "\r\n" would become two newlines and the
    // memo would show an empty line. Example: "a\r\nb\rc" becomes "a\nb\nc".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// Each call makes a fresh query on DataBaseName() with the statement's text for the current
// dialect. Nothing is cached between calls.
std::unique_ptr<db::Query> newQuery(errors::Statement s, QObject *owner = nullptr) {
    auto q = std::make_unique<db::Query>(owner);
    q->setDatabaseName(DataBaseName());
    db::setStatement(*q, errors::statement(s));
    return q;
}

// Used for statements that return no rows to the dialog. The query is freed when the function
// returns.
void execute(errors::Statement s) {
    auto q = newQuery(s);
    q->ExecSQL();
}

QPixmap backgroundArt(const QSize &size) {
    QPixmap pm(size);
    pm.fill(Qt::white);
    QPainter p(&pm);
    // A thin frame and a soft band on the left: the window has no border of its own.
    p.fillRect(QRect(0, 0, 6, size.height()), QColor(0xDD, 0xE4, 0xF0));
    p.setPen(QColor(0x9A, 0xA8, 0xC0));
    // Using width and height minus one keeps the right and bottom edges of the frame inside the
    // pixmap.
    p.drawRect(QRect(0, 0, size.width() - 1, size.height() - 1));
    return pm;
}

}  // namespace

// The order matters. createMenu uses Memo1 from createMemo. Image1 is lowered so the full-size
// background sits beneath the controls made after it. The translator, which refers to the controls
// by object name, is made last.
TF_Erro::TF_Erro(QWidget *owner) : QDialog(owner) {
    setObjectName(QStringLiteral("F_Erro"));
    setWindowTitle(QStringLiteral("Mensagem"));
    // Frameless, so the border comes from the background art.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    // The fixed size matches the background pixmap and the control geometries below.
    setFixedSize(479, 208);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    createPictures();
    createMemo();
    createButton();
    createMenu();
    Image1->lower();
    Memo1->setFocus();
    createTranslator();
}

void TF_Erro::createPictures() {
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 479, 208);
    Image1->setPixmap(backgroundArt(QSize(479, 208)));
    // Clicks pass through the background to whatever lies under it.
    Image1->setAttribute(Qt::WA_TransparentForMouseEvents);

    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(87, 8, 53, 57);
    Image2->setAlignment(Qt::AlignCenter);
    Image2->setAttribute(Qt::WA_TranslucentBackground);
    Image2->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));
}

void TF_Erro::createMemo() {
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(87, 70, 305, 90);
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    // The memo takes focus even though it is read-only, so selection and the Fechar1 shortcut,
    // which is bound to this widget, work there.
    Memo1->setFocusPolicy(Qt::StrongFocus);
    QPalette mp = Memo1->palette();
    mp.setColor(QPalette::Text, kNavy);
    mp.setColor(QPalette::Base, Qt::white);
    Memo1->setPalette(mp);
}

void TF_Erro::createButton() {
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("&OK"));
    SpeedButton1->setGeometry(292, 170, 100, 25);
    SpeedButton1->setAutoRaise(true);
    // The button never takes focus, so focus stays on the memo and its Enter shortcut.
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    QFont bf = SpeedButton1->font();
    bf.setBold(true);
    SpeedButton1->setFont(bf);
    QPalette bp = SpeedButton1->palette();
    bp.setColor(QPalette::ButtonText, kNavy);
    SpeedButton1->setPalette(bp);
    connect(SpeedButton1, &QToolButton::clicked, this, [this] {
        app::guarded([this] { SpeedButton1Click(SpeedButton1); });
    });
}

// "Copiar informações técnicas" and "Fechar", on the memo's context menu.
void TF_Erro::createMenu() {
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Copiarinformaestcnicas1 = new QAction(QStringLiteral("Copiar informações técnicas"), this);
    Copiarinformaestcnicas1->setObjectName(QStringLiteral("Copiarinformaestcnicas1"));
    Fechar1 = new QAction(QStringLiteral("Fechar"), this);
    Fechar1->setObjectName(QStringLiteral("Fechar1"));
    // Both the main Return key and the keypad Enter close the dialog. WidgetShortcut limits them
    // to the widget the action is added to.
    Fechar1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Fechar1->setShortcutContext(Qt::WidgetShortcut);
    PopupMenu1->addAction(Copiarinformaestcnicas1);
    PopupMenu1->addAction(Fechar1);
    // The shortcut works while the memo has the focus, menu shown or not.
    Memo1->addAction(Fechar1);
    connect(Copiarinformaestcnicas1, &QAction::triggered, this, [this] {
        app::guarded([this] { Copiarinformaestcnicas1Click(Copiarinformaestcnicas1); });
    });
    connect(Fechar1, &QAction::triggered, this, [this] {
        // Fechar goes through the OK handler, so both close the dialog with Accepted.
        app::guarded([this] { SpeedButton1Click(Fechar1); });
    });
    // Replaces the memo's default menu with PopupMenu1, placed at the click point mapped from
    // viewport coordinates to screen coordinates.
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Memo1, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        PopupMenu1->popup(Memo1->viewport()->mapToGlobal(pos));
    });
}

void TF_Erro::createTranslator() {
    // Made at load, before the data module's dispatcher exists: follows whichever is the main one.
    siLang_F_Erro = new i18n::Translator(this, nullptr);
    siLang_F_Erro->setObjectName(QStringLiteral("siLang_F_Erro"));
    // Each entry gives an object name (empty for the dialog itself), a property, and its
    // Portuguese, Spanish and English texts.
    siLang_F_Erro->add(QString(), QStringLiteral("caption"), QStringLiteral("Mensagem"), QStringLiteral("Mensaje"),
                       QStringLiteral("Message"));
    siLang_F_Erro->add(QStringLiteral("SpeedButton1"), QStringLiteral("caption"), QStringLiteral("&OK"),
                       QStringLiteral("&OK"), QStringLiteral("&OK"));
    siLang_F_Erro->add(QStringLiteral("Copiarinformaestcnicas1"), QStringLiteral("caption"),
                       QStringLiteral("Copiar informações técnicas"), QStringLiteral("Copiar información técnica"),
                       QStringLiteral("Copy technical details"));
    siLang_F_Erro->add(QStringLiteral("Fechar1"), QStringLiteral("caption"), QStringLiteral("Fechar"),
                       QStringLiteral("Cerrar"), QStringLiteral("Close"));
    // Free texts, looked up by their Portuguese form through text(), as TextoTecnico and Translate
    // do.
    siLang_F_Erro->addString(QStringLiteral("Erro desconhecido"), QStringLiteral("Error desconocido"),
                             QStringLiteral("Unknown error"));
    siLang_F_Erro->addString(QStringLiteral("****** Mensagem Exibida ******"),
                             QStringLiteral("****** Mensaje Mostrado ******"),
                             QStringLiteral("****** Message Shown ******"));
    siLang_F_Erro->addString(QStringLiteral("****** Mensagem Técnica ******"),
                             QStringLiteral("****** Mensaje Técnico ******"),
                             QStringLiteral("****** Technical Message ******"));
}

TF_Erro::~TF_Erro() {
    // Another instance being destroyed leaves the shared pointer alone.
    if (F_Erro == this) F_Erro = nullptr;
}

void TF_Erro::FormCreate(QObject *) {}

void TF_Erro::keyPressEvent(QKeyEvent *e) {
    // Esc does nothing here; only OK, Enter or the system close command close the dialog.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TF_Erro::SpeedButton1Click(QObject *) { done(QDialog::Accepted); }

QString TF_Erro::TextoTecnico() const {
    QString shown = Memo1->toPlainText();
    // Memo lines are rejoined with CRLF to match the CRLF that ends every part below. Example: a
    // memo of "a\nb" gives the shown-message header, "a\r\nb", an empty line, the technical header
    // and the raw text, each followed by CRLF.
    shown.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    const QStringList lines = {
        siLang_F_Erro->text(QStringLiteral("****** Mensagem Exibida ******")),
        shown,
        QString(),
        siLang_F_Erro->text(QStringLiteral("****** Mensagem Técnica ******")),
        sMensagemTecnica,
    };
    QString text;
    for (const QString &l : lines) text += l + QLatin1String("\r\n");
    return text;
}

void TF_Erro::Copiarinformaestcnicas1Click(QObject *) {
    QGuiApplication::clipboard()->setText(TextoTecnico());
}

// Any failure to open the query or read the field propagates to mostraMensagem, which then falls
// back to the raw text.
QString TF_Erro::traduz(const QString &coded) {
    std::unique_ptr<db::Query> q = newQuery(errors::Statement::MensagemErro, this);
    q->ParamByName(QStringLiteral("1")).setAsString(coded);
    q->Open();
    const db::Field &f = q->FieldByName(QStringLiteral("mensagem"));
    // A null wording gives an empty memo text. A found wording has its line breaks normalized.
    return f.IsNull() ? QString() : toMemoText(f.AsString());
}

void TF_Erro::mostraMensagem(const QString &raw, const QString &coded) {
    QString shown;
    try {
        // A null coded text means none was given, so the raw text is worded instead. An empty but
        // non-null coded text is sent as it is.
        shown = traduz(coded.isNull() ? raw : coded);
    } catch (...) {
        // Without the wording (lost connection, missing function) the user still learns what failed.
        shown = toMemoText(raw);
    }

    // m_showing is true only while the modal loop below runs, so this branch handles errors raised
    // during that loop. The technical text gains a CRLF and the new raw message.
    if (m_showing) {
        // A second error while the dialog is open joins the message on display.
        Memo1->appendPlainText(shown);
        sMensagemTecnica += QLatin1String("\r\n") + raw;
        return;
    }

    // A new display replaces both the technical text and the memo. The cursor goes to the start so
    // the beginning of a long wording is visible.
    sMensagemTecnica = raw;
    Memo1->setPlainText(shown);
    Memo1->moveCursor(QTextCursor::Start);

    // Centred on the primary screen's available area. Without a screen, the position is left as it
    // is.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect r(QPoint(0, 0), size());
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
    m_showing = true;
    // The guard clears m_showing whenever the function leaves, including when execHoldingKeys
    // throws, so the next error opens the dialog again.
    struct Reset { bool &flag; ~Reset() { flag = false; } } reset{m_showing};
    Memo1->setFocus();
    app::execHoldingKeys(*this);  // Enter closes this dialog only, never the window below
}

void TF_Erro::processaContabilizacao() {
    // Recording failed: nothing to list and nothing is cleared.
    execute(errors::Statement::GravaInconsistencia);

    // Failures are collected rather than thrown at once, so the form is still freed and the
    // clearing block still runs when listing fails.
    QStringList failures;
    // QPointer becomes null if the form is destroyed elsewhere, and the delete below is then a
    // no-op.
    QPointer<TF_ProcessarContabilizacaoInconsistencia> form;
    try {
        // Reset so that any value found in it after CreateForm, even when CreateForm throws,
        // belongs to this call and is deleted below.
        F_ProcessarContabilizacaoInconsistencia = nullptr;
        try {
            app::ModuleApplication::instance()->CreateForm(F_ProcessarContabilizacaoInconsistencia);
        } catch (...) {
            form = F_ProcessarContabilizacaoInconsistencia;
            throw;
        }
        form = F_ProcessarContabilizacaoInconsistencia;
        form->Q_Inconsistencia->Close();
        // Closing and reopening re-runs the listing, so it reads the rows just recorded.
        form->Q_Inconsistencia->Open();
        if (!form->Q_Inconsistencia->IsEmpty()) form->ShowModal();
    } catch (const std::exception &e) {
        failures << messageOf(e);
    } catch (...) {
        failures << QStringLiteral("Erro desconhecido");
    }

    // The shared pointer is cleared only while it still names this form.
    if (F_ProcessarContabilizacaoInconsistencia == form) F_ProcessarContabilizacaoInconsistencia = nullptr;
    delete form.data();

    try {
        // A failure in the first statement skips the second, and both failures cannot be reported
        // from this block.
        for (errors::Statement s : errors::clearingBlock()) execute(s);
    } catch (const std::exception &e) {
        failures << messageOf(e);
    }

    // The collected failures go up to Translate, one per line, and Translate shows them.
    if (!failures.isEmpty()) throw base::Error(failures.join(QLatin1Char('\n')));
}

void TF_Erro::Translate(QObject *, const std::exception &E) {
    const QString raw = messageOf(E);
    try {
        // A case-sensitive match anywhere in the raw text.
        if (raw.contains(QLatin1String("CTB_ONLINE"), Qt::CaseSensitive)) {
            processaContabilizacao();
            return;
        }
        // Non-accounting errors: the raw text is kept as the technical message, and the coded text
        // is sent for wording.
        mostraMensagem(raw, wordingInput(E));
    } catch (const std::exception &failure) {
        // Listing or clearing the inconsistencies failed: show that failure instead of losing it.
        try { mostraMensagem(messageOf(failure), wordingInput(failure)); } catch (...) {}
    } catch (...) {
        // The translated "Erro desconhecido" is passed with no coded text, so it is worded from
        // itself. A failure here is dropped.
        try { mostraMensagem(siLang_F_Erro->text(QStringLiteral("Erro desconhecido"))); } catch (...) {}
    }
}

TF_Erro *CreateF_Erro() {
    return app::ModuleApplication::instance()->CreateForm(F_Erro);
}

void FreeF_Erro() {
    // The pointer is cleared before the delete, so anything run during destruction sees no
    // instance, and TranslateToF_Erro falls back to a message box.
    TF_Erro *f = F_Erro;
    F_Erro = nullptr;
    delete f;
}

void TranslateToF_Erro(const std::exception &E) {
    if (F_Erro) {
        F_Erro->Translate(nullptr, E);
        return;
    }
    // Without the dialog, the raw what() text is shown without wording.
    app::warningBox(QString::fromUtf8(E.what()));
}
