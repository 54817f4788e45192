#include "controls/EditMenu.h"

#include <QAction>
#include <QMenu>
#include <iterator>

#include "controls/BuiltInTexts.h"

namespace controls {

void translateEditMenu(QMenu *menu) {
    static const struct {
        const char *action;  // Qt's name of the standard item
        const char *resource;
    } kItems[] = {
        {"edit-undo", "Edit.Undo"},   {"edit-redo", "Edit.Redo"},     {"edit-cut", "Edit.Cut"},
        {"edit-copy", "Edit.Copy"},   {"edit-paste", "Edit.Paste"},   {"edit-delete", "Edit.Delete"},
        {"select-all", "Edit.SelectAll"},
    };
    // Older Qt leaves its items unnamed: they come in this order, separators apart.
    QList<QAction *> items;
    for (QAction *a : menu->actions())
        if (!a->isSeparator()) items << a;
    if (items.size() == qsizetype(std::size(kItems))) {
        for (qsizetype i = 0; i < items.size(); ++i)
            if (items[i]->objectName().isEmpty()) items[i]->setObjectName(QLatin1String(kItems[i].action));
    }
    for (QAction *a : menu->actions()) {
        for (const auto &item : kItems) {
            if (a->objectName() != QLatin1String(item.action)) continue;
            // Qt puts the shortcut behind a tab; it stays.
            const QString text = a->text();
            const qsizetype tab = text.indexOf(QLatin1Char('\t'));
            a->setText(builtInText(item.resource) + (tab >= 0 ? text.mid(tab) : QString()));
        }
    }
}

}  // namespace controls
