/*
 * Turns a ComboWindowSpec into entries in the inherited table: strips first, then groups, grids,
 * radio groups and check boxes, in the order of the spec's vectors. The constructor only creates
 * and registers the controls; exchange, binding and refresh happen later, when the table runs the
 * functions it stored. Those functions hold references and spans to controls and ids, so both must
 * stay at their addresses while the table is in use.
 */
#include "ui/models/combo_group_window.h"

namespace {

constexpr int kFirstStripChannel = 0;
constexpr int kSecondStripChannel = 1;

}  // namespace

ComboGroupWindow::ComboGroupWindow(int templateId, ComboWindowSpec spec, QWidget* parent)
    : TableWindow(templateId, parent), spec_(std::move(spec)) {
    if (spec_.stripFlags != 0) {
        table.strip(strip, spec_.stripIds, spec_.stripFlags,
                    {kFirstStripChannel, kFirstStripChannel});
    }
    if (spec_.secondStripFlags != 0) {
        table.strip(secondStrip, spec_.secondStripIds, spec_.secondStripFlags,
                    {kSecondStripChannel, kSecondStripChannel});
    }
    for (std::size_t k = 0; k < spec_.groups.size(); ++k) {
        const ComboGroupSpec& group = spec_.groups[k];
        // A heap array per group keeps its boxes in place when groups_ grows. It is pushed first
        // because this->group(k) reads groups_.at(k).
        groups_.push_back(std::make_unique<DialogComboBox[]>(group.ids.size()));
        table.group(this->group(k), group.type, group.ids, group.labels, group.groupBox);
    }
    for (std::size_t k = 0; k < spec_.grids.size(); ++k) {
        const ComboGridSpec& grid = spec_.grids[k];
        grids_.push_back(std::make_unique<DialogComboBox[]>(grid.ids.size()));
        table.grid(this->grid(k), grid.type, grid.rows, grid.columns, grid.ids, grid.labels);
    }
    for (const RadioByIdSpec& radio : spec_.radios) {
        DialogRadioGroup& control = *radios_.emplace_back(std::make_unique<DialogRadioGroup>());
        table.radios(control, radio.type, radio.settingId, radio.ids, IDC_STATIC, radio.groupBox);
    }
    for (const CheckByRowSpec& check : spec_.checks) {
        DialogCheckBox& control = *checks_.emplace_back(std::make_unique<DialogCheckBox>());
        // The id span points into spec_.checks, so the loop must take check by reference. The row
        // is passed as firstRow, which the single control k = 0 then shows.
        table.group(std::span(&control, 1), check.type, std::span(&check.id, 1), {}, IDC_STATIC,
                    {{}, check.row});
    }
}

std::span<DialogComboBox> ComboGroupWindow::group(std::size_t index) {
    return {groups_.at(index).get(), spec_.groups.at(index).ids.size()};
}

std::span<DialogComboBox> ComboGroupWindow::grid(std::size_t index) {
    return {grids_.at(index).get(), spec_.grids.at(index).ids.size()};
}
