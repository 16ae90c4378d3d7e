#include "ui/models/table_window.h"

void TableWindow::onCategoryChanged(SettingsListType category, const SettingsKey& key) {
    table.refresh(category, key);
    setRefreshPending();
}

void TableWindow::bindControls() {
    // The table's strips follow those its units meter (eight-strip windows).
    setStrips({});
    std::vector<DialogMicPreStrip*> metered;
    table.bind(this, device, metered);
    for (DialogMicPreStrip* strip : metered)
        addStrip(strip);
    bindMore();
}
