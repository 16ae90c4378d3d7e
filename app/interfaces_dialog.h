#pragma once

// DanteInterfaceDlg (dialog 141, "Dante Interfaces"): the adapters the configuration manager
// offers, and the primary and secondary Dante interface chosen among them. A choice takes
// effect at once: the worker switches the configuration manager and restarts the ConMon link
// and the browse on its next turn; timer 3 shows the table again once the worker rebuilt it.

#include "ui/framework/dialog.h"
#include "ui/framework/window_timer_ids.h"

class DanteWorker;

class DanteInterfaceDlg : public Dialog {
public:
    static constexpr TimerId kRefreshTimer = 3;

    DanteInterfaceDlg(DanteWorker& worker, QWidget* parent = nullptr);
    bool OnInitDialog() override;
    void OnTimer(TimerId id) override;

private:
    void fillAdapterLists();
    void showAddresses();
    void onInterfaceSelChange();

    DanteWorker& worker_;
};
