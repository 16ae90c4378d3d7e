#include "ui/models/strip_groups_page.h"

#include "ui/controls/control_binding.h"
#include "ui/devicewindow/device_base_dlg.h"
#include "ui/framework/data_exchange.h"
#include "ui/models/flat_window.h"

StripGroupsPage::StripGroupsPage(int templateId, int stripLayout, const MicPreStripIds& stripIds,
                                 std::array<Group, 3> groups)
    : DeviceBasePage(templateId),
      stripLayout_(stripLayout),
      stripIds_(stripIds),
      groupIds_(groups) {
    routeStripParts(*this, strip, stripIds_, stripLayout_);
    for (std::size_t g = 0; g < groups.size(); ++g) {
        this->groups[g] = std::vector<DialogComboBox>(groups[g].combos.size());
        commitOnNotify(*this, std::span(this->groups[g]), groups[g].combos,
                       ControlNotify::SelectionChanged);
    }
}

void StripGroupsPage::doDataExchange(DataExchange& exchange) {
    strip.exchange(exchange, stripIds_);
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const Group& group = groupIds_[g];
        for (std::size_t k = 0; k < groups[g].size(); ++k) {
            groups[g][k].exchange(exchange, group.combos[k]);
            groups[g][k].exchangeLabel(exchange, group.labels[k],
                                       k == 0 ? group.groupBox : IDC_STATIC);
        }
    }
}

bool StripGroupsPage::OnInitDialog() {
    PropertyPage::OnInitDialog();  // the first exchange binds the template's controls
    DeviceBaseDlg* window = parentDlg();
    HarbrookDevice* device = window != nullptr ? window->device : nullptr;
    if (device == nullptr) return true;
    attachStrip(strip, window, device, 0, 0, stripLayout_);
    for (std::size_t g = 0; g < groups.size(); ++g) {
        bindControlArray(window, device, std::span(groups[g]), groupIds_[g].type, {});
    }
    updateData(false);
    return true;
}

void StripGroupsPage::onSettingChanged(SettingsListType category, const SettingsKey& key) {
    DeviceBaseDlg* window = parentDlg();
    if (window == nullptr || window->device == nullptr) return;
    if (category == SettingsListType::MicPre && key.channel == 0) strip.refresh();
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (groupIds_[g].type == category) {
            refreshControlGroup(std::span(groups[g]), *window->device, category);
        }
    }
    window->setRefreshPending();
}
