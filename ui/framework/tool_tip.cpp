/*
 * Catches the tool-tip events of registered controls with an event filter and shows their texts as
 * HTML. The map of texts ties it together: a control gets the filter with its first entry and
 * loses it with its removal, and a destroyed control takes its own entry out. The text is
 * converted anew at each showing, so a changed text or width applies from the next one.
 */
#include "ui/framework/tool_tip.h"

#include <QEvent>
#include <QHelpEvent>
#include <QToolTip>

#include "ui/framework/qt_text.h"

namespace {

// The space between two columns of a tab-separated table, in pixels.
constexpr int kColumnGap = 12;

}  // namespace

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
        // The signal comes from the control's base destructor, so the pointer serves only as a map
        // key here. It also keeps the destructor above from touching a control that is gone.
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

// Lines without tabs are collected into a paragraph, lines with tabs become table rows. "a\nb\tc"
// gives a paragraph with a, then a table of one row with the cells b and c.
QString ToolTip::richText(std::wstring_view text) const {
    const QString wrap = maxWidth_ > 0 ? QStringLiteral("pre-wrap; max-width:%1px").arg(maxWidth_)
                                       : QStringLiteral("pre");
    QStringList lines = toQString(text).split(QLatin1Char('\n'));
    // A final line end closes the last line instead of adding an empty one; "a\n" is one line.
    if (lines.size() > 1 && lines.back().isEmpty()) lines.removeLast();
    QString html;
    QStringList paragraph;  // the lines without tabs since the last table
    bool inTable = false;
    // Lines part with <br/>: a line end before the table would be dropped, a <br/> is kept.
    const auto endParagraph = [&] {
        if (paragraph.isEmpty()) return;
        for (QString& line : paragraph)
            line = line.toHtmlEscaped();
        // Both arguments go in at once, so a "%1" inside the text stays as it is.
        html += QStringLiteral("<p style=\"white-space:%1\">%2</p>")
                    .arg(wrap, paragraph.join(QStringLiteral("<br/>")));
        paragraph.clear();
    };
    for (const QString& line : lines) {
        if (!line.contains(QLatin1Char('\t'))) {
            if (inTable) html += QStringLiteral("</table>");
            inTable = false;
            paragraph.append(line);
            continue;
        }
        // Written before the table opens, to keep the order of the text; between two rows nothing
        // is collected and nothing is added.
        endParagraph();
        if (!inTable) html += QStringLiteral("<table cellspacing=\"0\" cellpadding=\"0\">");
        inTable = true;
        html += QStringLiteral("<tr>");
        for (const QString& cell : line.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
            html += QStringLiteral("<td style=\"white-space:pre; padding-right:%1px\">%2</td>")
                        .arg(kColumnGap)
                        .arg(cell.toHtmlEscaped());
        }
        html += QStringLiteral("</tr>");
    }
    endParagraph();
    if (inTable) html += QStringLiteral("</table>");
    return html;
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
        // A control without a text to show also hides a tip still open from another one. Returning
        // true ends the event here, so the control does not handle it itself.
        if (!showTip(tool)) QToolTip::hideText();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
