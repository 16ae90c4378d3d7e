/*
 * Keeps menus and toolbars in separate registries, so a menu and a toolbar may share an id.
 */
#include "ui/framework/bar_templates.h"

#include "ui/framework/id_registry.h"

namespace {

// Built at the first call, so registrations made during static initialization of other source
// files find it ready.
IdRegistry<MenuTemplate>& menus() {
    static IdRegistry<MenuTemplate> instance;
    return instance;
}

IdRegistry<ToolBarTemplate>& toolbars() {
    static IdRegistry<ToolBarTemplate> instance;
    return instance;
}

}  // namespace

bool registerMenuTemplate(const MenuTemplate& menu) {
    return menus().add(menu.id, menu);
}

const MenuTemplate* findMenuTemplate(int id) {
    return menus().find(id);
}

bool registerToolBarTemplate(const ToolBarTemplate& toolbar) {
    return toolbars().add(toolbar.id, toolbar);
}

const ToolBarTemplate* findToolBarTemplate(int id) {
    return toolbars().find(id);
}
