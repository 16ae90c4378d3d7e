#pragma once

// TablePage: a property page of a sheet device window stated as a ControlTable, like
// TableWindow: the page's constructor lists its controls and rules in `table`, the controls
// are owned by the parent window (their changes are sent through it), and the page's start-up
// binds them. Its metered strips go into the page's `strips`.

#include "ui/devicebase/device_base_page.h"
#include "ui/models/control_table.h"

class TablePage : public DeviceBasePage {
public:
    explicit TablePage(int templateId) : DeviceBasePage(templateId) {}

    void doDataExchange(DataExchange& exchange) override { table.exchange(exchange); }
    bool OnInitDialog() override { return startUp(); }
    void onSettingChanged(SettingsListType category, const SettingsKey& key) override;

protected:
    void bindControls() final;
    // What the page binds beyond its table.
    virtual void bindMore() {}

    ControlTable table{*this};
};
