#pragma once

// Binding arrays of bound controls by list position: the k-th control of an array shows the
// setting at row first + k of a settings list (the list's getIdAt), or is hidden (setting id
// -1) where the list has fewer settings. The list is read again for every control.

#include <span>

#include "ui/controls/dialog_check_box.h"
#include "ui/controls/dialog_color_button.h"
#include "ui/controls/dialog_combo_box.h"
#include "ui/controls/dialog_picture.h"
#include "ui/controls/dialog_text_boxes.h"
#include "ui/devicewindow/hb_base_dlg.h"
#include "ui/framework/data_exchange.h"
#include "ui/framework/dialog_ids.h"

// The setting id at a row of the device's list of a type and key and the state it binds with:
// Enabled with the id, or Hidden with -1 past the list's end.
inline std::pair<int, ControlState> rowBinding(HarbrookDevice* device, SettingsListType type,
                                               const SettingsKey& key, int row) {
    const HBSettingsList* list = device != nullptr ? device->getSettingsList(type, key) : nullptr;
    if (list == nullptr || row < 0 || row >= list->getCount()) return {-1, ControlState::Hidden};
    return {list->getIdAt(row), ControlState::Enabled};
}

// Any kind, through attach.
template <class Control, std::size_t Extent>
void bindControlArray(HBBaseDlg* owner, HarbrookDevice* device, std::span<Control, Extent> controls,
                      SettingsListType type, const SettingsKey& key, int firstRow = 0) {
    for (std::size_t k = 0; k < controls.size(); ++k) {
        const auto [id, state] = rowBinding(device, type, key, firstRow + static_cast<int>(k));
        controls[k].attach(owner, device, type, id, state, key);
    }
}

// Status boxes over the status list (type 11) from row 0.
inline void bindControlArrayType11(HBBaseDlg* owner, HarbrookDevice* device,
                                   std::span<DialogStatusBox> controls, const SettingsKey& key) {
    bindControlArray<DialogStatusBox, std::dynamic_extent>(owner, device, controls,
                                                           SettingsListType::Status, key, 0);
}

// Check boxes through attachWithCaptionMode with the caption mode.
inline void bindControlArrayWithMode(HBBaseDlg* owner, HarbrookDevice* device,
                                     std::span<DialogCheckBox> controls, SettingsListType type,
                                     int captionMode, const SettingsKey& key, int firstRow = 0) {
    for (std::size_t k = 0; k < controls.size(); ++k) {
        const auto [id, state] = rowBinding(device, type, key, firstRow + static_cast<int>(k));
        controls[k].attachWithCaptionMode(owner, device, type, captionMode, id, state, key);
    }
}

// Colour buttons through attachColor (bound without a key; rows of the list of `key`).
inline void bindControlArrayWithMode(HBBaseDlg* owner, HarbrookDevice* device,
                                     std::span<DialogColorButton> controls, SettingsListType type,
                                     const SettingsKey& key, int firstRow = 0) {
    for (std::size_t k = 0; k < controls.size(); ++k) {
        const auto [id, state] = rowBinding(device, type, key, firstRow + static_cast<int>(k));
        controls[k].attachColor(owner, device, type, id, state);
    }
}

// A grid of rows x columns controls (row by row): row i shows the list of channel i
// ({-1, -1, i}), its column j the j-th setting of that list.
template <class Control, std::size_t Extent>
void bindControlGrid(HBBaseDlg* owner, HarbrookDevice* device, std::span<Control, Extent> controls,
                     SettingsListType type, int rows, int columns) {
    for (int i = 0; i < rows; ++i) {
        const SettingsKey key{-1, -1, i};
        for (int j = 0; j < columns; ++j) {
            const auto cell = static_cast<std::size_t>(i * columns + j);
            if (cell >= controls.size()) return;
            const auto [id, state] = rowBinding(device, type, key, j);
            controls[cell].attach(owner, device, type, id, state, key);
        }
    }
}

// The exchange of a grid of combo boxes: each cell's combo (id -1: none) and label window.
inline void exchangeControlGrid(DataExchange& exchange, std::span<DialogComboBox> controls,
                                std::span<const int> comboIds, std::span<const int> labelIds) {
    for (std::size_t k = 0; k < controls.size() && k < comboIds.size(); ++k) {
        if (comboIds[k] != IDC_STATIC) controls[k].exchange(exchange, comboIds[k]);
        if (k < labelIds.size() && labelIds[k] != IDC_STATIC) {
            controls[k].exchangeLabel(exchange, labelIds[k]);
        }
    }
}

// The one fixed grid of 2 rows of 4 combo boxes.
inline void exchangeControlGrid8(DataExchange& exchange, std::span<DialogComboBox, 8> controls) {
    static constexpr int kCombos[] = {2139, 2140, 2141, 2145, 2151, 2152, 2153, 2154};
    static constexpr int kLabels[] = {2138, 2142, 2143, 2144, 2147, 2148, 2149, 2150};
    exchangeControlGrid(exchange, controls, kCombos, kLabels);
}

// The kind's first own operation for each id: a picture's bitmaps, a box's bold positions.
inline void addEachId(DialogPicture& control, std::span<const int> ids) {
    for (const int id : ids)
        control.addBitmap(id);
}
inline void addEachId(DialogStatusBox& control, std::span<const int> ids) {
    for (const int id : ids)
        control.addBoldValue(id);
}
inline void addEachId(DialogDecimalBox& control, std::span<const int> ids) {
    for (const int id : ids)
        control.addBoldValue(id);
}
