/*
 * Holds the controls' own texts in one static table, each with a Portuguese, Spanish and English
 * version. builtInText looks a text up by resource name and hands the version for the current
 * interface language to controlsText, together with the resource name.
 */
#include "controls/BuiltInTexts.h"

#include <cstring>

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
        // Language 2 picks Spanish and 3 English; any other value, 0 and 1 included, picks
        // Portuguese.
        const char *own = language == 2 ? t.spanish : language == 3 ? t.english : t.portuguese;
        return i18n::controlsText(QLatin1String(resource), QString::fromUtf8(own));
    }
    // An unknown resource comes back as its own name, untranslated.
    return QLatin1String(resource);
}

}  // namespace controls
