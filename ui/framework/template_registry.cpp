#include "ui/framework/template_registry.h"

#include <map>
#include <mutex>

namespace {

struct Registry {
    std::mutex mutex;
    std::map<int, const DialogTemplate*> templates;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

}  // namespace

bool registerDialogTemplate(const DialogTemplate& dialogTemplate) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    const auto [it, inserted] = r.templates.emplace(dialogTemplate.id, &dialogTemplate);
    return inserted || it->second == &dialogTemplate;
}

bool registerDialogTemplates(std::span<const DialogTemplate* const> templates) {
    bool ok = true;
    for (const DialogTemplate* t : templates) {
        if (t != nullptr && !registerDialogTemplate(*t)) ok = false;
    }
    return ok;
}

const DialogTemplate* findDialogTemplate(int templateId) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    const auto it = r.templates.find(templateId);
    return it == r.templates.end() ? nullptr : it->second;
}
