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

// The program's version as "major.minor.patch", minor and patch in two digits ("0.01.00").
std::wstring versionNumberText();
