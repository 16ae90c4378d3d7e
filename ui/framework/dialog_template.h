#pragma once

// Dialog templates: what a window is made of, authored by the project in res/ as constant
// tables, one control per line, in dialog units (dialog_units.h). A window is built from its
// template by the template's numeric id (template_registry.h); its controls are then reached by
// their numeric control ids.

#include <cstdint>
#include <span>

// The kinds of template controls and the Qt widget each becomes.
enum class ControlKind {
    Label,          // static text (QLabel)
    Picture,        // bitmap static (QLabel showing a pixmap)
    EtchedLine,     // horizontal etched line (QFrame, sunken horizontal line)
    GroupBox,       // frame with a caption (QGroupBox), a sibling under the controls it frames
    PushButton,     // QPushButton
    DefPushButton,  // the default push button (Enter clicks it)
    CheckBox,       // QCheckBox, or a checkable QPushButton with ControlStyle::PushLike
    RadioButton,    // QRadioButton, exclusive within its group (ControlStyle::Group)
    ComboBox,       // drop-down list (QComboBox, not editable)
    Edit,           // QLineEdit, or a read-only QPlainTextEdit with ControlStyle::Multiline
    Slider,         // QSlider, horizontal, or vertical with ControlStyle::Vertical
    Progress,       // QProgressBar, range 0 to 100
    ListView,       // report-view list (QTreeWidget without root decoration)
    Custom,         // an empty QWidget the window fills or replaces (meters, sheets)
};

// Style bits of a template control.
namespace ControlStyle {
inline constexpr std::uint32_t None = 0;
inline constexpr std::uint32_t Disabled = 0x1;
inline constexpr std::uint32_t Hidden = 0x2;
// Starts a new group: radio buttons from one Group control up to the next are exclusive.
inline constexpr std::uint32_t Group = 0x4;
inline constexpr std::uint32_t AlignRight = 0x8;    // text right-aligned
inline constexpr std::uint32_t AlignCenter = 0x10;  // text centred
inline constexpr std::uint32_t VCenter = 0x20;      // text vertically centred
inline constexpr std::uint32_t Notify = 0x40;       // a label that reports double clicks
inline constexpr std::uint32_t ReadOnly = 0x80;     // edit
inline constexpr std::uint32_t Password = 0x100;    // edit
inline constexpr std::uint32_t Multiline = 0x200;   // edit: read-only multi-line pane
inline constexpr std::uint32_t PushLike = 0x400;    // check box drawn as a push button
inline constexpr std::uint32_t Vertical = 0x800;    // slider
}  // namespace ControlStyle

// One control of a template. Positions and sizes are dialog units. A combo box's height is
// the height of its closed box (the list drops below it).
struct ControlTemplate {
    ControlKind kind;
    int id;  // control id; IDC_STATIC (-1) for controls never reached by id
    const wchar_t* caption;
    int x, y, width, height;
    std::uint32_t style;  // ControlStyle bits
};

// One window template: its id, caption (the window title, or the tab text of a property page),
// client size in dialog units and its controls in creation order.
struct DialogTemplate {
    int id;
    const wchar_t* caption;
    int width, height;
    std::span<const ControlTemplate> controls;
};
