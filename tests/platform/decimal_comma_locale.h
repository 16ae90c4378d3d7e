#pragma once

// DecimalCommaLocale: switches the C locale to one whose decimal separator is a comma, as the
// GUI toolkit may do at run time, so a test can show that the project's number texts do not
// depend on it. Uses an installed German or French locale, else compiles one with localedef in
// a temporary folder (localedef and the locale sources come with the "locales" package, which
// scripts/install-deps.sh installs). Restores the previous locale (and removes the folder) on
// destruction.
//
// A test without the locale skips itself, with VELMORA_SKIP_WITHOUT_DECIMAL_COMMA(locale); where
// the locale must be there (VELMORA_REQUIRE_LOCALE set, as scripts/test.sh does), it fails
// instead, so CI never passes with the test silently skipped.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

class DecimalCommaLocale {
public:
    DecimalCommaLocale() : previous_(std::setlocale(LC_ALL, nullptr)) {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
            if (std::setlocale(LC_ALL, name) != nullptr) return;
        }
        char folder[] = "/tmp/velmora_locale_XXXXXX";
        if (::mkdtemp(folder) == nullptr) return;
        folder_ = folder;
        const std::string command =
            "localedef -i de_DE -f UTF-8 '" + folder_ + "/de_DE.UTF-8' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) return;
        ::setenv("LOCPATH", folder_.c_str(), 1);
        std::setlocale(LC_ALL, "de_DE.UTF-8");
    }
    ~DecimalCommaLocale() {
        std::setlocale(LC_ALL, previous_.c_str());
        if (!folder_.empty()) {
            ::unsetenv("LOCPATH");
            std::error_code ignored;
            std::filesystem::remove_all(folder_, ignored);
        }
    }
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

    bool active() const { return *std::localeconv()->decimal_point == ','; }

    static bool required() { return std::getenv("VELMORA_REQUIRE_LOCALE") != nullptr; }

private:
    std::string previous_;
    std::string folder_;
};

#define VELMORA_SKIP_WITHOUT_DECIMAL_COMMA(locale)                                      \
    if (!(locale).active()) {                                                           \
        if (DecimalCommaLocale::required()) FAIL() << "no locale with a decimal comma"; \
        GTEST_SKIP() << "no locale with a decimal comma available";                     \
    }
