#pragma once

// CAboutDlg: the About box (dialog 100, "About Velmora"): the program icon, the version text,
// the years, the maker's name and a link to the maker's web site.

#include <string>

#include "ui/framework/dialog.h"

class CAboutDlg : public Dialog {
public:
    CAboutDlg(std::wstring versionText, std::wstring yearRangeText, QWidget* parent = nullptr);
    bool OnInitDialog() override;

private:
    std::wstring versionText_;
    std::wstring yearRangeText_;
};
