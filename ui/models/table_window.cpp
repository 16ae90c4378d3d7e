#include "ui/models/table_window.h"

void TableWindow::onCategoryChanged(SettingsListType category, const SettingsKey& key) {
    table.refresh(category, key);
    setRefreshPending(1);
}

void TableWindow::bindControls() {
    table.bind(this, device, strips);
    bindMore();
}
