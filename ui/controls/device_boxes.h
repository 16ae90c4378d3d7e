#pragma once

// The three small modal boxes of a device window:
// - DeviceCapabilitiesDlg (template 177): up to three lines of what the device can do;
// - DeviceCapabilitiesCheckDlg (178): two switch settings of the device as check boxes,
//   sent when clicked;
// - DeviceVersionDlg (132): the device's names and version texts.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/controls/dialog_check_box.h"
#include "ui/framework/dialog.h"

class HBBaseDlg;

class DeviceBaseCapabilitiesDlg : public Dialog {
public:
    using Dialog::Dialog;
};

class DeviceCapabilitiesDlg : public DeviceBaseCapabilitiesDlg {
public:
    explicit DeviceCapabilitiesDlg(QWidget* parent = nullptr);

    // The first empty line takes the text; with all three used it is dropped.
    void addLine(std::wstring_view text);
    const std::array<std::wstring, 3>& lines() const { return lines_; }

    bool OnInitDialog() override;
    void doDataExchange(DataExchange& exchange) override;

private:
    std::array<std::wstring, 3> lines_;
};

class DeviceCapabilitiesCheckDlg : public DeviceBaseCapabilitiesDlg {
public:
    // Either check box may be null: its button is hidden.
    DeviceCapabilitiesCheckDlg(DialogCheckBox* first, DialogCheckBox* second,
                               QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void doDataExchange(DataExchange& exchange) override;

private:
    DialogCheckBox* first_;
    DialogCheckBox* second_;
};

class DeviceVersionDlg : public Dialog {
public:
    explicit DeviceVersionDlg(QWidget* parent = nullptr);

    // model = "Model: " + text.
    void setModelLine(std::wstring_view text);

    bool OnInitDialog() override;
    void doDataExchange(DataExchange& exchange) override;

    std::wstring name;
    std::wstring product;
    std::wstring firmware;
    std::wstring model;
    std::wstring productVersion;
    std::wstring softwareVersion;            // the line is hidden when empty
    std::wstring groupCaption;               // "Dante Information" when empty
    std::array<std::wstring, 4> extraLines;  // each hidden when empty
};

// The lines of a device's capability box, in order, from the model's options, the device's
// capability bits and texts, and the window's meter-state text (at most the first three are
// shown).
struct CapabilityFacts {
    std::uint32_t options = 0;
    std::uint32_t capabilities = 0;
    std::wstring meterStateText;
    std::wstring primaryAddress;     // empty when not set
    std::wstring managementAddress;  // empty when not set
    std::wstring buildText;
};
std::vector<std::wstring> capabilityLines(const CapabilityFacts& facts);

// The facts of a window's device: the model options, the capability bits, the device
// information texts (primary address 9, management address 10, build 8) and the window's
// meter state.
CapabilityFacts capabilityFactsOf(const HBBaseDlg& window);

// Builds and runs the capability box of the window's device modally; the window knows the
// box while it is open (setCapabilitiesBox), so a close request can end it first.
void showCapabilitiesBox(HBBaseDlg& window);
