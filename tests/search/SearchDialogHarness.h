#pragma once
// Drives a pick-list's modal loop from a test: the interaction runs inside the loop, and a
// dialog it leaves open is cancelled so a broken route cannot hang the run.

#include <QAbstractItemModel>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>
#include <ostream>
#include <gtest/gtest.h>

#include "app/ModuleApplication.h"
#include "db/Query.h"
#include "search/C_PesquisaGlobal.h"
#include "search/C_PesquisaGlobal2.h"
#include "search/C_PesquisaGlobal5.h"

// Readable texts in failure messages.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace searchtest {

struct Outcome {
    QVariant result;
    bool leftOpen = false;      // the interaction did not close the dialog
    QStringList errors;          // what reached the application's exception handling
};

// Exceptions of handlers are collected instead of shown.
inline QStringList &caughtErrors()
{
    static QStringList errors;
    return errors;
}

inline void installErrorSink()
{
    app::ModuleApplication::instance()->OnException = [](const std::exception &e) {
        caughtErrors() << QString::fromUtf8(e.what());
    };
}

// Waits until the dialog is the active window, so keys go where the focus is.
inline void waitActive(QWidget *f)
{
    if (!QTest::qWaitForWindowActive(f)) QApplication::setActiveWindow(f);
}

// Runs `call` (which shows the dialog modally) with `interact` inside the dialog's loop.
template <class F>
Outcome run(F *f, const std::function<QVariant()> &call, const std::function<void(F *)> &interact)
{
    Outcome out;
    caughtErrors().clear();
    QTimer::singleShot(0, f, [&] {
        waitActive(f);
        if (interact) interact(f);
        if (f->isVisible()) {
            out.leftOpen = true;
            f->reject();
        }
    });
    out.result = call();
    out.errors = caughtErrors();
    return out;
}

inline Outcome open(TF_PesquisaGlobal5 *f, const QString &sql, int resultField, int defaultField,
                int defaultOperator, pgStyle style, const QString &orderField,
                const std::function<void(TF_PesquisaGlobal5 *)> &interact)
{
    return run<TF_PesquisaGlobal5>(
        f, [&] { return f->Open(sql, resultField, defaultField, defaultOperator, style, orderField); }, interact);
}

inline Outcome open2(TF_PesquisaGlobal2 *f, const QString &sql, int resultField, int defaultField,
                     int defaultOperator, pgStyle style, const std::function<void(TF_PesquisaGlobal2 *)> &interact)
{
    return run<TF_PesquisaGlobal2>(
        f, [&] { return f->Open(sql, resultField, defaultField, defaultOperator, style); }, interact);
}

inline Outcome open1(TF_PesquisaGlobal *f, const std::function<void(TF_PesquisaGlobal *)> &interact)
{
    return run<TF_PesquisaGlobal>(f, [&] { return f->Open(); }, interact);
}

// Key to whatever control has the focus (the way a user's key arrives).
inline void keyToFocus(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget *w = QApplication::focusWidget();
    ASSERT_NE(w, nullptr) << "no control has the focus";
    QTest::keyClick(w, key, mods);
}

inline void clickTitle(TF_PesquisaLista *f, int column)
{
    QHeaderView *h = f->DBGrid1->horizontalHeader();
    const QPoint p(h->sectionViewportPosition(column) + 4, h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, p);
}

// Grid contents of one column, top to bottom.
inline QStringList column(TF_PesquisaLista *f, int c)
{
    QStringList out;
    QAbstractItemModel *m = f->DBGrid1->model();
    while (m->canFetchMore(QModelIndex())) m->fetchMore(QModelIndex());
    for (int r = 0; r < m->rowCount(); ++r) out << m->index(r, c).data().toString();
    return out;
}

inline int rows(TF_PesquisaLista *f)
{
    QAbstractItemModel *m = f->DBGrid1->model();
    while (m->canFetchMore(QModelIndex())) m->fetchMore(QModelIndex());
    return m->rowCount();
}

inline QString focusedName()
{
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}

// Answers the next message box that shows (within a few seconds) with OK and keeps its text.
inline void answerNextMessageBox(QString *text, int tries = 500)
{
    QTimer::singleShot(10, [text, tries] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                if (text) *text = box->text();
                box->accept();
                return;
            }
        }
        if (tries > 0) answerNextMessageBox(text, tries - 1);
    });
}

}  // namespace searchtest
