#include "ui/models/combo_group_window.h"

#include "ui/controls/control_binding.h"
#include "ui/framework/data_exchange.h"
#include "ui/models/flat_window.h"

namespace {

constexpr int kStripChannel = 0;
constexpr int kSecondStripChannel = 1;
constexpr int kTemplateCaption = 0;  // check boxes keep the template's caption

}  // namespace

ComboGroupWindow::ComboGroupWindow(int templateId, ComboWindowSpec spec, QWidget* parent)
    : DeviceBaseDlg(templateId, parent), spec_(std::move(spec)) {
    if (spec_.stripFlags != 0) routeStripParts(*this, strip, spec_.stripIds, spec_.stripFlags);
    if (spec_.secondStripFlags != 0) {
        routeStripParts(*this, secondStrip, spec_.secondStripIds, spec_.secondStripFlags);
    }
    for (std::size_t k = 0; k < spec_.groups.size(); ++k) {
        groups_.push_back(std::make_unique<DialogComboBox[]>(spec_.groups[k].ids.size()));
        commitOnNotify(*this, group(k), spec_.groups[k].ids, ControlNotify::SelectionChanged);
    }
    for (std::size_t k = 0; k < spec_.grids.size(); ++k) {
        grids_.push_back(std::make_unique<DialogComboBox[]>(spec_.grids[k].ids.size()));
        std::span<DialogComboBox> cells = grid(k);
        for (std::size_t cell = 0; cell < cells.size(); ++cell) {
            if (spec_.grids[k].ids[cell] == IDC_STATIC) continue;
            DialogComboBox* control = &cells[cell];
            setCommandHandler(spec_.grids[k].ids[cell], ControlNotify::SelectionChanged,
                              [control] { control->commitUserChange(); });
        }
    }
    for (const RadioByIdSpec& radio : spec_.radios) {
        DialogRadioGroup* control =
            radios_.emplace_back(std::make_unique<DialogRadioGroup>()).get();
        for (const int id : radio.ids) {
            setCommandHandler(id, [control] { control->commitUserChange(); });
        }
    }
    for (const CheckByRowSpec& check : spec_.checks) {
        DialogCheckBox* control = checks_.emplace_back(std::make_unique<DialogCheckBox>()).get();
        setCommandHandler(check.id, [control] { control->commitUserChange(); });
    }
}

std::span<DialogComboBox> ComboGroupWindow::group(std::size_t index) {
    return {groups_.at(index).get(), spec_.groups.at(index).ids.size()};
}

std::span<DialogComboBox> ComboGroupWindow::grid(std::size_t index) {
    return {grids_.at(index).get(), spec_.grids.at(index).ids.size()};
}

void ComboGroupWindow::doDataExchange(DataExchange& exchange) {
    if (spec_.stripFlags != 0) strip.exchange(exchange, spec_.stripIds);
    if (spec_.secondStripFlags != 0) secondStrip.exchange(exchange, spec_.secondStripIds);
    for (std::size_t k = 0; k < spec_.groups.size(); ++k) {
        const ComboGroupSpec& groupSpec = spec_.groups[k];
        std::span<DialogComboBox> controls = group(k);
        for (std::size_t row = 0; row < controls.size(); ++row) {
            controls[row].exchange(exchange, groupSpec.ids[row]);
            controls[row].exchangeLabel(exchange, groupSpec.labels[row],
                                        row == 0 ? groupSpec.groupBox : IDC_STATIC);
        }
    }
    for (std::size_t k = 0; k < spec_.grids.size(); ++k) {
        exchangeControlGrid(exchange, grid(k), spec_.grids[k].ids, spec_.grids[k].labels);
    }
    for (std::size_t k = 0; k < spec_.radios.size(); ++k) {
        radios_[k]->exchangeButtons(exchange, spec_.radios[k].ids);
        radios_[k]->exchangeLabel(exchange, IDC_STATIC, spec_.radios[k].groupBox);
    }
    for (std::size_t k = 0; k < spec_.checks.size(); ++k) {
        checks_[k]->exchange(exchange, spec_.checks[k].id);
    }
}

bool ComboGroupWindow::OnInitDialog() {
    Dialog::OnInitDialog();  // the first exchange binds the template's controls
    if (device == nullptr) return true;
    if (spec_.stripFlags != 0 &&
        attachStrip(strip, this, device, 0, kStripChannel, spec_.stripFlags)) {
        setStrips({&strip});
    }
    if (spec_.secondStripFlags != 0 && attachStrip(secondStrip, this, device, kSecondStripChannel,
                                                   kSecondStripChannel, spec_.secondStripFlags)) {
        addStrip(&secondStrip);
    }
    for (std::size_t k = 0; k < spec_.groups.size(); ++k) {
        bindControlArray(this, device, group(k), spec_.groups[k].type, {});
    }
    for (std::size_t k = 0; k < spec_.grids.size(); ++k) {
        bindControlGrid(this, device, grid(k), spec_.grids[k].type, spec_.grids[k].rows,
                        spec_.grids[k].columns);
    }
    for (std::size_t k = 0; k < spec_.radios.size(); ++k) {
        radios_[k]->attach(this, device, spec_.radios[k].type, spec_.radios[k].settingId,
                           ControlState::Enabled);
    }
    for (std::size_t k = 0; k < spec_.checks.size(); ++k) {
        bindControlArrayWithMode(this, device, std::span(checks_[k].get(), 1), spec_.checks[k].type,
                                 kTemplateCaption, {}, spec_.checks[k].row);
    }
    bindMore();
    DeviceBaseDlg::OnInitDialog();
    updateData(false);
    return true;
}

void ComboGroupWindow::onCategoryChanged(SettingsListType category, const SettingsKey& key) {
    if (category == SettingsListType::MicPre) {
        if (spec_.stripFlags != 0 && key.channel == kStripChannel) strip.refresh();
        if (spec_.secondStripFlags != 0 && key.channel == kSecondStripChannel)
            secondStrip.refresh();
    }
    for (std::size_t k = 0; k < spec_.groups.size(); ++k) {
        if (spec_.groups[k].type == category) refreshControlGroup(group(k), *device, category);
    }
    for (std::size_t k = 0; k < spec_.grids.size(); ++k) {
        const ComboGridSpec& gridSpec = spec_.grids[k];
        if (gridSpec.type != category || key.channel < 0 || key.channel >= gridSpec.rows) continue;
        std::span<DialogComboBox> row =
            grid(k).subspan(static_cast<std::size_t>(key.channel * gridSpec.columns),
                            static_cast<std::size_t>(gridSpec.columns));
        for (DialogComboBox& cell : row) {
            cell.refreshFromSetting();
        }
    }
    for (std::size_t k = 0; k < spec_.radios.size(); ++k) {
        if (spec_.radios[k].type == category) radios_[k]->refreshFromSetting();
    }
    for (std::size_t k = 0; k < spec_.checks.size(); ++k) {
        if (spec_.checks[k].type == category) checks_[k]->refreshFromSetting();
    }
    setRefreshPending();
}
