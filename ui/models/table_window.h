#pragma once

// TableWindow: a flat device window stated as a ControlTable. The window's constructor lists
// its controls and rules in `table`; the base's start-up binds them, the exchange and the
// settings-changed step follow the table. A window adds only what no table row states: the
// bindings of bindMore (after the table's, before the base's initialisation), the layout of
// afterStartUp and its own overrides (firmware, extra device reads).

#include "ui/devicebase/device_base_dlg.h"
#include "ui/models/control_table.h"

class TableWindow : public DeviceBaseDlg {
public:
    // `templateId` is registered before the call (the register function's result).
    TableWindow(int templateId, QWidget* parent) : DeviceBaseDlg(templateId, parent) {}

    void doDataExchange(DataExchange& exchange) override { table.exchange(exchange); }
    bool OnInitDialog() override { return startUp(); }
    // The table's refresh of the category, then the values into the windows on the next
    // 200-ms step.
    void onCategoryChanged(SettingsListType category, const SettingsKey& key) override;

protected:
    void bindControls() final;
    // What the window binds beyond its table; its strips are in `strips()` then.
    virtual void bindMore() {}

    ControlTable table{*this};
};
