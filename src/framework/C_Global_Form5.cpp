/*
 * Root dialog of the form family, with a placeholder title, an 8-point design font, white text and
 * a fixed 398 × 210 size. It builds a ToolBarStrip and exposes its panels through public pointers.
 * Every resize lays the strip out again to the new width. The window is centred on the screen
 * once, at its first non-spontaneous show.
 */
#include "framework/C_Global_Form5.h"

#include <QFrame>
#include <QResizeEvent>
#include <QShowEvent>

#include "controls/DesignFont.h"

TF_Global_Form5::TF_Global_Form5(QWidget *owner) : QDialog(owner) {
    setObjectName(QStringLiteral("F_Global_Form5"));
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setFont(controls::DesignFont(8));
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    setFixedSize(398, 210);  // single border: not sizeable

    m_strip.build(this, true);
    Panel_ToolBar = m_strip.Panel_ToolBar;
    Panel_TopToolBar = m_strip.Panel_TopToolBar;
    ToolBar1 = m_strip.ToolBar1;
    Bevel_Panel = m_strip.Bevel_Panel;
    Panel_Separator_1 = m_strip.Panel_Separator_1;
}

TF_Global_Form5::~TF_Global_Form5() = default;

void TF_Global_Form5::FormCreate(QObject *) {}

void TF_Global_Form5::resizeEvent(QResizeEvent *e) {
    // The strip follows the new window width before QDialog handles the resize.
    m_strip.layout(e->size().width());
    QDialog::resizeEvent(e);
}

void TF_Global_Form5::showEvent(QShowEvent *e) {
    // m_placed limits the centring to the first show the program itself requests.
    if (!m_placed && !e->spontaneous()) {
        m_placed = true;
        framework::centreOnScreen(this);
    }
    QDialog::showEvent(e);
}
