/*
 * Keeps pages_ in the same order as the tabs, so a tab index also finds its page. Tab changes
 * arrive through currentChanged and activate the page only once create() has run.
 */
#include "ui/framework/property_sheet.h"

#include "ui/framework/dialog.h"
#include "ui/framework/property_page.h"
#include "ui/framework/qt_text.h"

PropertySheet::PropertySheet(Dialog& owner, QWidget* parent)
    : QTabWidget(parent != nullptr                 ? parent
                 : owner.clientWidget() != nullptr ? owner.clientWidget()
                                                   : static_cast<QWidget*>(&owner)),
      owner_(&owner) {
    owner.addPropertySheet(this);
    connect(this, &QTabWidget::currentChanged, this,
            [this](int index) { onCurrentChanged(index); });
}

PropertySheet::~PropertySheet() {
    if (owner_ != nullptr) owner_->removePropertySheet(this);
}

void PropertySheet::addPage(PropertyPage* page) {
    if (page == nullptr) return;
    // Stored before addTab, which emits currentChanged for the first tab; the handler looks the
    // page up in pages_.
    pages_.push_back(page);
    addTab(page, toQString(page->caption()));
}

PropertyPage* PropertySheet::page(int index) const {
    return index >= 0 && index < pageCount() ? pages_[static_cast<std::size_t>(index)] : nullptr;
}

void PropertySheet::create() {
    if (created_) return;
    created_ = true;
    if (PropertyPage* current = activePage()) current->activate();
}

void PropertySheet::setActivePage(int index) {
    // setCurrentIndex emits currentChanged, which does the activating; calling activate() here too
    // would run OnSetActive twice.
    if (page(index) == nullptr || index == currentIndex()) return;
    setCurrentIndex(index);
}

void PropertySheet::onCurrentChanged(int index) {
    if (!created_) return;
    if (PropertyPage* current = page(index)) current->activate();
}
