#pragma once

// GetTextBaseDlg (dialog 219): asks for one line of text under a prompt. After the modal run
// the caller reads `text`; Cancel leaves it empty, also when something was typed.

#include <string>

#include "ui/framework/dialog.h"

class GetTextBaseDlg : public Dialog {
public:
    explicit GetTextBaseDlg(QWidget* parent = nullptr);

    std::wstring text;     // the entered text
    std::wstring caption;  // the window title, when not empty
    std::wstring prompt;   // the prompt, when not empty

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void doDataExchange(DataExchange& exchange) override;
};
