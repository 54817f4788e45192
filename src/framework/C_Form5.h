#pragma once
// Single-window form: the exit button "&Sair", Esc (context-menu item Sair1) closing through
// that button, Enter moving to the next field, and the family's create, show and destroy steps.
// Descendants override the handlers and call the base's first.

#include "framework/C_Global_Form5.h"

class QAction;
class QMenu;

namespace controls {
class TSpeedButton;
}

class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget *owner = nullptr);
    ~TF_Single_Form5() override;

    controls::TSpeedButton *B_Sair = nullptr;
    QMenu *PopupMenu3 = nullptr;
    QAction *Sair1 = nullptr;

    // The form sees every key before the focused control.
    bool KeyPreview = true;

    void FormCreate(QObject *Sender) override;  // processes pending events
    virtual void FormShow(QObject *Sender);
    virtual void FormDestroy(QObject *Sender);    // runs on queued destruction (Release)
    virtual void FormKeyPress(QObject *Sender, QChar &Key);
    virtual void B_SairClick(QObject *Sender);
    virtual void Sair1Click(QObject *Sender);

    // Makes `control` the window's active control; nullptr takes the focus away from the current
    // one, which then runs its exit handling.
    void SetActiveControl(QWidget *control);

    // Queued destruction: FormDestroy runs, then the window is deleted.
    void Release() { deleteLater(); }

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    bool m_destroyStepRun = false;
};
