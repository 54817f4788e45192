#pragma once
// Root of the form family: the white tool-bar strip at the top of the window. No code.

#include <QDialog>

#include "framework/FormSupport.h"

class QFrame;

class TF_Global_Form5 : public QDialog {
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget *owner = nullptr);
    ~TF_Global_Form5() override;

    // Creation code, run by the form factory once the constructor has built the widgets.
    virtual void FormCreate(QObject *Sender);

    QFrame *Panel_ToolBar = nullptr;
    QFrame *Panel_TopToolBar = nullptr;
    QFrame *ToolBar1 = nullptr;
    QFrame *Bevel_Panel = nullptr;
    QFrame *Panel_Separator_1 = nullptr;

protected:
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    framework::ToolBarStrip m_strip;
    bool m_placed = false;
};
