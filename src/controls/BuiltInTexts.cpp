#include "controls/BuiltInTexts.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <cstring>
#include <iterator>

#include "app/ModuleSettings.h"
#include "i18n/ControlsText.h"

namespace controls {

const std::vector<BuiltInText> &builtInTexts() {
    static const std::vector<BuiltInText> texts = {
        {"DateEdit.InvalidDate", "Data inválida", "Fecha inválida", "Invalid date"},
        {"DateEdit.Today", "&Hoje", "&Hoy", "&Today"},
        {"DateEdit.Clear", "&Limpar", "&Borrar", "&Clear"},
        {"Calendar.PreviousMonth", "Mês anterior", "Mes anterior", "Previous month"},
        {"Calendar.NextMonth", "Próximo mês", "Mes siguiente", "Next month"},
        {"Edit.Undo", "&Desfazer", "&Deshacer", "&Undo"},
        {"Edit.Redo", "&Refazer", "&Rehacer", "&Redo"},
        {"Edit.Cut", "Recor&tar", "Cor&tar", "Cu&t"},
        {"Edit.Copy", "&Copiar", "&Copiar", "&Copy"},
        {"Edit.Paste", "Co&lar", "&Pegar", "&Paste"},
        {"Edit.Delete", "E&xcluir", "&Eliminar", "&Delete"},
        {"Edit.SelectAll", "Selecionar &tudo", "Seleccionar &todo", "Select &All"},
        {"Grid.Blob", "(BLOB)", "(BLOB)", "(BLOB)"},
    };
    return texts;
}

QString builtInText(const char *resource) {
    for (const BuiltInText &t : builtInTexts()) {
        if (std::strcmp(t.resource, resource) != 0) continue;
        const int language = app::interfaceLanguage();
        const char *own = language == 2 ? t.spanish : language == 3 ? t.english : t.portuguese;
        return i18n::controlsText(QLatin1String(resource), QString::fromUtf8(own));
    }
    return QLatin1String(resource);
}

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
