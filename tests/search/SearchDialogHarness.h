#pragma once
// Drives TF_PesquisaGlobal5's modal loop from a test: the interaction runs inside the loop,
// and a dialog it leaves open is cancelled so a broken route cannot hang the run.

#include <QAbstractItemModel>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>
#include <ostream>
#include <gtest/gtest.h>

#include "app/ModuleApplication.h"
#include "db/Query.h"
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
inline void waitActive(TF_PesquisaGlobal5 *f)
{
    if (!QTest::qWaitForWindowActive(f)) QApplication::setActiveWindow(f);
}

inline Outcome open(TF_PesquisaGlobal5 *f, const QString &sql, int resultField, int defaultField,
                int defaultOperator, pgStyle style, const QString &orderField,
                const std::function<void(TF_PesquisaGlobal5 *)> &interact)
{
    Outcome run;
    caughtErrors().clear();
    QTimer::singleShot(0, f, [&] {
        waitActive(f);
        if (interact) interact(f);
        if (f->isVisible()) {
            run.leftOpen = true;
            f->reject();
        }
    });
    run.result = f->Open(sql, resultField, defaultField, defaultOperator, style, orderField);
    run.errors = caughtErrors();
    return run;
}

// Key to whatever control has the focus (the way a user's key arrives).
inline void keyToFocus(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget *w = QApplication::focusWidget();
    ASSERT_NE(w, nullptr) << "no control has the focus";
    QTest::keyClick(w, key, mods);
}

inline void clickTitle(TF_PesquisaGlobal5 *f, int column)
{
    QHeaderView *h = f->DBGrid1->horizontalHeader();
    const QPoint p(h->sectionViewportPosition(column) + 4, h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, p);
}

// Grid contents of one column, top to bottom.
inline QStringList column(TF_PesquisaGlobal5 *f, int c)
{
    QStringList out;
    QAbstractItemModel *m = f->DBGrid1->model();
    while (m->canFetchMore(QModelIndex())) m->fetchMore(QModelIndex());
    for (int r = 0; r < m->rowCount(); ++r) out << m->index(r, c).data().toString();
    return out;
}

inline int rows(TF_PesquisaGlobal5 *f)
{
    QAbstractItemModel *m = f->DBGrid1->model();
    while (m->canFetchMore(QModelIndex())) m->fetchMore(QModelIndex());
    return m->rowCount();
}

}  // namespace searchtest
