#include "ui/models/table_window.h"

void TableWindow::onCategoryChanged(SettingsListType category, const SettingsKey& key) {
    table.refresh(category, key);
    setRefreshPending();
}

void TableWindow::bindControls() {
    std::vector<DialogMicPreStrip*> metered;
    table.bind(this, device, metered);
    setStrips(std::move(metered));
    bindMore();
}
