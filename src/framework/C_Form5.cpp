/*
 * Turns the fixed-size root form into a sizeable window with black text and an exit button,
 * B_Sair. It also adds an Esc action, Sair1, available from every control and from a context menu.
 * Sair1 reaches close() through Sair1Click, B_Sair->Click and B_SairClick, so overriding
 * B_SairClick also covers Esc. An application-wide event filter gives FormKeyPress a look at keys
 * while KeyPreview is set. FormShow runs on non-spontaneous shows, and FormDestroy runs once when
 * queued destruction arrives.
 */
#include "framework/C_Form5.h"

#include <QFrame>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QShowEvent>

#include "app/Guard.h"
#include "controls/KeyChar.h"
#include "controls/SpeedButton.h"

TF_Single_Form5::TF_Single_Form5(QWidget *owner) : TF_Global_Form5(owner) {
    setObjectName(QStringLiteral("F_Single_Form5"));
    // Sizeable, system menu and minimize; black text.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(398, 210);
    // These flags leave out the maximize hint; descendants add it back when they want it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);

    B_Sair = controls::makeToolButton(ToolBar1, QStringLiteral("B_Sair"), 1, QStringLiteral("&Sair"),
                                      QStringLiteral("Fechar a tela"));
    B_Sair->OnClick = [this](QObject *s) { B_SairClick(s); };

    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    Sair1 = PopupMenu3->addAction(QStringLiteral("&Sair"));
    Sair1->setObjectName(QStringLiteral("Sair1"));
    // A window-wide Escape shortcut; keyPressEvent covers a control that keeps Esc for itself.
    Sair1->setShortcut(QKeySequence(Qt::Key_Escape));
    Sair1->setShortcutContext(Qt::WindowShortcut);
    addAction(Sair1);  // the shortcut works from every control of the window
    connect(Sair1, &QAction::triggered, this, [this] { app::guarded([this] { Sair1Click(Sair1); }); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu3->popup(mapToGlobal(pos)); });

    // Every event of the application passes through this window's eventFilter while the window
    // exists.
    qApp->installEventFilter(this);
}

TF_Single_Form5::~TF_Single_Form5() = default;

void TF_Single_Form5::FormCreate(QObject *Sender) {
    TF_Global_Form5::FormCreate(Sender);
    // Pending events are processed after the base creation step.
    QCoreApplication::processEvents();
}

void TF_Single_Form5::FormShow(QObject *) {}

void TF_Single_Form5::FormDestroy(QObject *) {}

void TF_Single_Form5::FormKeyPress(QObject *, QChar &Key) {
    // EnterKeyStep decides whether the key moves focus; when it does, focus goes to the next
    // child.
    if (framework::EnterKeyStep(this, Key)) focusNextChild();
}

void TF_Single_Form5::B_SairClick(QObject *) { close(); }

void TF_Single_Form5::Sair1Click(QObject *) { B_Sair->Click(); }

void TF_Single_Form5::SetActiveControl(QWidget *control) {
    if (control) {
        // A non-null control takes the focus; with null, the focused widget loses it, and with no
        // focused widget nothing happens.
        control->setFocus(Qt::OtherFocusReason);
    } else if (QWidget *active = focusWidget()) {
        active->clearFocus();
    }
}

bool TF_Single_Form5::event(QEvent *e) {
    // The flag makes FormDestroy run only once, before the base handles the event and the window
    // is deleted.
    if (e->type() == QEvent::DeferredDelete && !m_destroyStepRun) {
        m_destroyStepRun = true;
        app::guarded([this] { FormDestroy(this); });
    }
    return TF_Global_Form5::event(e);
}

bool TF_Single_Form5::eventFilter(QObject *watched, QEvent *e) {
    // Returning true swallows the event once previewKeyPress has handled it for FormKeyPress.
    if (KeyPreview && framework::previewKeyPress(this, watched, e, [this](QChar &key) { FormKeyPress(this, key); }))
        return true;
    return TF_Global_Form5::eventFilter(watched, e);
}

void TF_Single_Form5::showEvent(QShowEvent *e) {
    TF_Global_Form5::showEvent(e);
    // Spontaneous shows, such as a restore from the window system, skip FormShow.
    if (!e->spontaneous()) app::guarded([this] { FormShow(this); });
}

void TF_Single_Form5::keyPressEvent(QKeyEvent *e) {
    switch (e->key()) {
    case Qt::Key_Escape:  // only when a control kept Esc from the shortcut: same path
        e->accept();
        app::guarded([this] { Sair1Click(Sair1); });
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:  // no default button in these windows
        e->ignore();
        return;
    default:
        // All other keys take the base's usual handling.
        TF_Global_Form5::keyPressEvent(e);
    }
}
