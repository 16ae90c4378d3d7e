/*
 * Keeps the process's dialog templates in one registry that is built on first use; the functions
 * here all work on it.
 */
#include "ui/framework/template_registry.h"

#include "ui/framework/id_registry.h"

namespace {

IdRegistry<DialogTemplate>& registry() {
    static IdRegistry<DialogTemplate> instance;
    return instance;
}

}  // namespace

bool registerDialogTemplate(const DialogTemplate& dialogTemplate) {
    return registry().add(dialogTemplate.id, dialogTemplate);
}

bool registerDialogTemplates(std::span<const DialogTemplate* const> templates) {
    bool ok = true;
    for (const DialogTemplate* t : templates) {
        // A taken id only turns the result false; the templates after it are still registered.
        // Null entries are skipped without counting as failures.
        if (t != nullptr && !registerDialogTemplate(*t)) ok = false;
    }
    return ok;
}

const DialogTemplate* findDialogTemplate(int templateId) {
    return registry().find(templateId);
}

std::vector<const DialogTemplate*> registeredDialogTemplates() {
    return registry().all();
}
