#pragma once

// ToolTip: help texts on a window's controls, one text per control ("tool"), shown when the
// mouse rests on the control and hidden after the auto-pop delay. Texts may hold several
// lines, shown as pre-formatted text, and tab-separated columns: consecutive lines with tabs
// are shown as a table, one cell per column (a run of tabs, which lines texts up on fixed tab
// stops, parts two cells), whose rows never wrap, so columns stay aligned. A balloon tool tip looks
// the same here (Qt has one tool-tip style).
//
// Qt delivers the hover events itself, so nothing needs relaying from the window.

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <map>
#include <string>
#include <string_view>

class ToolTip : public QObject {
public:
    explicit ToolTip(QWidget* owner, bool balloon = false);
    ~ToolTip() override;

    bool isBalloon() const { return balloon_; }
    // Adds a control with its text; a later call replaces the text.
    void addTool(QWidget* tool, std::wstring_view text);
    void updateTipText(QWidget* tool, std::wstring_view text);
    void removeTool(QWidget* tool);
    // The text of a control; empty when it is no tool.
    std::wstring tipText(QWidget* tool) const;
    // An inactive tool tip shows nothing.
    void activate(bool active) { active_ = active; }
    bool isActive() const { return active_; }
    // How long a shown text stays, in milliseconds (-1: Qt's default by text length).
    void setAutoPopDelay(int ms) { autoPopMs_ = ms; }
    int autoPopDelay() const { return autoPopMs_; }
    // Lines without tabs wider than this many pixels are wrapped (0: no limit).
    void setMaxTipWidth(int pixels) { maxWidth_ = pixels; }
    // Shows the text of a tool now (as the hover would); false when it has none.
    bool showTip(QWidget* tool);

    // The rich text a tool's plain text is shown as.
    QString richText(std::wstring_view text) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool balloon_;
    bool active_ = true;
    int autoPopMs_ = -1;
    int maxWidth_ = 0;
    std::map<QWidget*, std::wstring> texts_;
};
