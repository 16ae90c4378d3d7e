/*
 * Makes a help balloon for a window and then adds marks to it one by one; the maker can return
 * null, so check its result before passing it on by reference.
 */
#include "ui/models/help_tool_tip.h"

#include <QFont>
#include <QWidget>

#include "ui/framework/tool_tip.h"

namespace {

constexpr int kMaxTipWidth = 500;
constexpr int kAutoPopMs = 8000;

}  // namespace

ToolTip* makeHelpToolTip(QWidget* window) {
    if (window == nullptr) return nullptr;
    auto* toolTip = new ToolTip(window, true);
    toolTip->activate(true);
    toolTip->setMaxTipWidth(kMaxTipWidth);
    toolTip->setAutoPopDelay(kAutoPopMs);
    return toolTip;
}

void addHelpMark(ToolTip& toolTip, QWidget* mark, std::wstring_view text) {
    if (mark == nullptr) return;
    QFont bold = mark->font();
    bold.setWeight(QFont::Bold);
    mark->setFont(bold);
    toolTip.addTool(mark, text);
}
