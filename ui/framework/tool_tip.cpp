#include "ui/framework/tool_tip.h"

#include <QEvent>
#include <QHelpEvent>
#include <QToolTip>

#include "ui/framework/qt_text.h"

ToolTip::ToolTip(QWidget* owner, bool balloon) : QObject(owner), balloon_(balloon) {}

ToolTip::~ToolTip() {
    for (auto& [tool, text] : texts_) {
        tool->removeEventFilter(this);
    }
}

void ToolTip::addTool(QWidget* tool, std::wstring_view text) {
    if (tool == nullptr) return;
    if (texts_.find(tool) == texts_.end()) {
        tool->installEventFilter(this);
        connect(tool, &QObject::destroyed, this, [this, tool] { texts_.erase(tool); });
    }
    texts_[tool] = std::wstring(text);
}

void ToolTip::updateTipText(QWidget* tool, std::wstring_view text) {
    const auto it = texts_.find(tool);
    if (it != texts_.end()) it->second = std::wstring(text);
}

void ToolTip::removeTool(QWidget* tool) {
    if (texts_.erase(tool) != 0) tool->removeEventFilter(this);
}

std::wstring ToolTip::tipText(QWidget* tool) const {
    const auto it = texts_.find(tool);
    return it != texts_.end() ? it->second : std::wstring();
}

QString ToolTip::richText(std::wstring_view text) const {
    const QString escaped = toQString(text).toHtmlEscaped();
    const QString wrap = maxWidth_ > 0 ? QStringLiteral("pre-wrap; max-width:%1px").arg(maxWidth_)
                                       : QStringLiteral("pre");
    return QStringLiteral("<p style=\"white-space:%1\">%2</p>").arg(wrap, escaped);
}

bool ToolTip::showTip(QWidget* tool) {
    const auto it = texts_.find(tool);
    if (!active_ || it == texts_.end() || it->second.empty()) return false;
    QToolTip::showText(tool->mapToGlobal(QPoint(tool->width() / 2, tool->height())),
                       richText(it->second), tool, tool->rect(), autoPopMs_);
    return true;
}

bool ToolTip::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* tool = static_cast<QWidget*>(watched);
        if (!showTip(tool)) QToolTip::hideText();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
