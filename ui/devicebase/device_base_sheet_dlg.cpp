/*
 * Fans the device window's events out to its property pages and merges their answers back into one
 * decision for the window. Start-up ties each page to the window, creates and sizes the sheet,
 * then activates the pages before the base class initialises. Version and settings events ask
 * every page first, and the base class applies its own rule only when pagesDecide says the pages
 * did not settle it.
 */
#include "ui/devicebase/device_base_sheet_dlg.h"

#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>
#include <algorithm>

#include "models/device_option.h"

DeviceBaseSheetDlg::DeviceBaseSheetDlg(int templateId, QWidget* parent)
    : DeviceBaseDlg(templateId, parent), sheet_(new PropertySheet(*this)) {}

void DeviceBaseSheetDlg::addPage(DeviceBasePage* page) {
    // Both lists grow together, so an index into pages_ is also the sheet's page index, which the
    // activation loop in OnInitDialog relies on.
    pages_.push_back(page);
    sheet_->addPage(page);
}

bool DeviceBaseSheetDlg::OnInitDialog() {
    // The parent must be set before any page's window is created: startUp() leaves a page without
    // a parent device unbound and empty.
    for (DeviceBasePage* page : pages_) {
        page->setParentDlg(this);
    }
    sheet_->setFocusPolicy(Qt::TabFocus);
    sheet_->move(-1, -1);
    sheet_->create();
    sheet_->resize(sheet_->sizeHint());
    // Equal margins around the first page: the window reaches as far right of and below it as
    // the page lies right of the window's edge. The sheet lays out its pages only once shown,
    // so the page's place is asked of the style.
    if (!pages_.empty()) {
        const QRect page = pageRect().translated(sheet_->pos());
        const int margin = std::max(0, page.left());
        // QRect::right() is the last pixel inside, hence the + 1: a page from 4 to 603 with a
        // margin of 4 makes the client area 608 wide.
        clientWidget()->resize(page.right() + 1 + margin, page.bottom() + 1 + margin);
        resize(clientWidget()->size());
    }
    // Every page is activated once, the first one last, so each page's window exists and
    // the first is the active page.
    for (int i = static_cast<int>(pages_.size()) - 1; i >= 0; --i) {
        sheet_->setActivePage(i);
    }
    sheet_->setActivePage(0);
    pageCount_ = static_cast<int>(pages_.size());
    return DeviceBaseDlg::OnInitDialog();
}

bool DeviceBaseSheetDlg::updateData(bool save) {
    const bool own = runDataExchange(save);
    updateControls(save);
    // The pages stand on the left of && so that they are exchanged even when the window's own
    // exchange failed.
    return exchangePages(save) && own;
}

QRect DeviceBaseSheetDlg::pageRect() const {
    QStyleOptionTabWidgetFrame option;
    option.initFrom(sheet_);
    option.shape = sheet_->tabBar()->shape();
    option.lineWidth = sheet_->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, sheet_);
    option.tabBarSize = sheet_->tabBar()->sizeHint();
    option.tabBarRect = QRect(QPoint(0, 0), option.tabBarSize);
    option.rect = sheet_->rect();
    return sheet_->style()->subElementRect(QStyle::SE_TabWidgetTabContents, &option, sheet_);
}

// Every page is asked, with no early stop, because a page applies its rules while answering. The
// call through the member pointer is virtual and reaches the page's override.
std::vector<PageAnswer> DeviceBaseSheetDlg::collect(PageAnswer (DeviceBasePage::*ask)()) {
    std::vector<PageAnswer> answers;
    for (DeviceBasePage* page : pages_) {
        answers.push_back((page->*ask)());
    }
    return answers;
}

// NoOpinion with Done gives true; Done with WindowRule gives false, and so do an empty list or
// nothing but NoOpinion.
bool DeviceBaseSheetDlg::pagesDecide(const std::vector<PageAnswer>& answers) {
    const bool answered =
        std::ranges::any_of(answers, [](PageAnswer a) { return a != PageAnswer::NoOpinion; });
    return answered && std::ranges::find(answers, PageAnswer::WindowRule) == answers.end();
}

bool DeviceBaseSheetDlg::onVersionInfo() {
    const std::vector<PageAnswer> answers = collect(&DeviceBasePage::versionFlags);
    if (!pagesDecide(answers)) return DeviceBaseDlg::onVersionInfo();
    // When the pages decide, the result tells whether one of them started further reads; otherwise
    // the base class's result is returned.
    return std::ranges::find(answers, PageAnswer::ReadsStarted) != answers.end();
}

void DeviceBaseSheetDlg::onSettingsRead() {
    if (!pagesDecide(collect(&DeviceBasePage::settingsReadFlags))) DeviceBaseDlg::onSettingsRead();
}

void DeviceBaseSheetDlg::updateVUMeterInfo(const std::wstring& deviceName,
                                           const ChannelStatusInfo& levelBlock) {
    for (DeviceBasePage* page : pages_) {
        page->updateVUMeterInfo(deviceName, levelBlock);
    }
}

void DeviceBaseSheetDlg::showMeterPacket(const MeterInfo& packet) {
    for (DeviceBasePage* page : pages_) {
        page->showMeterPacket(packet);
    }
}

void DeviceBaseSheetDlg::animateMeters(int tickMs) {
    for (DeviceBasePage* page : pages_) {
        page->animateMeters(tickMs);
    }
}

void DeviceBaseSheetDlg::onCategoryChanged(SettingsListType category, const SettingsKey& key) {
    for (DeviceBasePage* page : pages_) {
        page->onSettingChanged(category, key);
    }
    // A second pass, so that every page has taken the change before the first afterSettingChanged
    // runs.
    for (DeviceBasePage* page : pages_) {
        page->afterSettingChanged();
    }
}

void DeviceBaseSheetDlg::updateControls(bool save) {
    for (DeviceBasePage* page : pages_) {
        page->updateControls(save);
    }
}

void DeviceBaseSheetDlg::showCapabilities() {
    for (DeviceBasePage* page : pages_) {
        page->showPageCapabilities();
    }
}

void DeviceBaseSheetDlg::toggleAudioMeter() {
    for (DeviceBasePage* page : pages_) {
        page->toggleAudioMeter();
    }
}
