/*
 * Ties a page's start-up to its sheet: the constructor builds the controls, while activate() runs
 * OnInitDialog once and then OnSetActive on each call.
 */
#include "ui/framework/property_page.h"

#include "ui/framework/qt_text.h"
#include "ui/framework/template_registry.h"

PropertyPage::PropertyPage(int templateId, QWidget* parent)
    : QWidget(parent), DialogCore(static_cast<QWidget&>(*this), templateId) {
    // If the build fails, templateSize_ stays an invalid QSize and sizeHint() recommends nothing.
    if (buildControls(this)) templateSize_ = size();
}

PropertyPage::~PropertyPage() {
    releaseWindow();
}

std::wstring PropertyPage::caption() const {
    const DialogTemplate* t = findDialogTemplate(templateId());
    return t != nullptr && t->caption != nullptr ? std::wstring(t->caption) : std::wstring();
}

bool PropertyPage::OnInitDialog() {
    updateData(false);
    return true;
}

bool PropertyPage::OnSetActive() {
    return true;
}

QSize PropertyPage::sizeHint() const {
    return templateSize_;
}

void PropertyPage::activate() {
    if (!initialized_) {
        // Set first, so an activate() reached from OnInitDialog cannot initialise twice.
        initialized_ = true;
        OnInitDialog();
    }
    OnSetActive();
}
