#pragma once

// DeviceBaseScrollDlg: a child dialog that a page embeds to scroll a grid of controls wider
// than the page horizontally. Its template's width is the scroll range; the scroll bar under
// it moves the contents by line (a twentieth of the scrollable width, at least 5 pixels), by
// page (a tenth, at least 5), by thumb and by mouse wheel (a twentieth, at least 5).

#include <QScrollBar>
#include <algorithm>

#include "settings/setting_record.h"
#include "ui/framework/dialog.h"

class HBBaseDlg;
class QWheelEvent;

// The scroll arithmetic, with max = scroll range - page width.
namespace scrolling {
int lineStep(int max);
int pageStep(int max);
// The position after a scroll code (ScrollCode 0 to 5; others leave it); `thumb` is the
// thumb's position for codes 4 and 5.
int afterScroll(int position, int max, int code, int thumb);
// The position after a wheel turn: negative delta (toward the user) moves right.
int afterWheel(int position, int max, int delta);
}  // namespace scrolling

class DeviceBaseScrollDlg : public Dialog {
public:
    DeviceBaseScrollDlg(int templateId, QWidget* parent);

    virtual void setOwnerDlg(HBBaseDlg* owner);
    // The scrolling child of a model refreshes its controls here and sets its owner's
    // refresh pending.
    virtual void onSettingChanged(SettingsListType category, const SettingsKey& key);

    bool OnInitDialog() override;

    HBBaseDlg* ownerDlg() const { return owner_; }
    int scrollPosition() const { return position_; }
    int scrollRange() const { return range_; }
    int pageWidth() const { return pageWidth_; }
    QScrollBar& scrollBar() { return bar_; }
    // A scroll notification (ScrollCode and thumb position), as the scroll bar reports it.
    void onHorizontalScroll(int code, int thumb);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void scrollTo(int position);
    int maxPosition() const { return std::max(0, range_ - pageWidth_); }

    HBBaseDlg* owner_ = nullptr;
    int range_ = 0;
    int position_ = 0;
    int pageWidth_ = 0;
    QScrollBar bar_;
};
