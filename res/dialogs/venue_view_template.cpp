/*
 * Supplies the venue window's menu and a pattern of two device panels, with two lists that turn a
 * template index into a control id. A lookup goes from index to id and from there to that
 * control's rectangle in the dialog template. In the first list, index 12 gives 1902, the lamp at
 * 49, 37, and index 22 gives 1904, its name "Main" at 60, 37. A lamp and its name are therefore 10
 * indexes apart, and the Tx and Rx rows are 22 apart: a caption, a line, ten lamps and ten names.
 * Both lists must keep this order.
 */
#include "res/dialogs/venue_view_template.h"

#include "res/dialogs/device_window_bars.h"
#include "ui/framework/bar_templates.h"
#include "ui/framework/template_registry.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;

// clang-format off
constexpr ControlTemplate kVenueViewControls[] = {
    {K::GroupBox, 1892, L"Device", 7, 7, 115, 190, S::None},
    {K::Label, 5000, L"", 7, 7, 80, 8, S::Notify},
    {K::Picture, 1948, L"", 106, 11, 16, 15, S::None},
    {K::Custom, 1899, L"", 29, 35, 10, 110, S::None},
    {K::Label, 1925, L"Channel 1", 14, 152, 40, 8, S::AlignCenter},
    {K::Label, 1950, L" 0", 15, 36, 12, 8, S::AlignRight},
    {K::Label, 1954, L"-20", 15, 73, 12, 8, S::AlignRight},
    {K::Label, 1956, L"-60", 15, 139, 12, 8, S::AlignRight},
    {K::Label, 1958, L"dBFS", 10, 46, 17, 8, S::AlignCenter},
    {K::Edit, 1952, L"", 19, 167, 30, 14, S::ReadOnly | S::AlignCenter},
    {K::Label, 1894, L"Tx", 49, 27, 10, 8, S::None},
    {K::EtchedLine, 1897, L"", 59, 31, 52, 1, S::None},
    {K::Picture, 1902, L"", 49, 37, 9, 8, S::None},
    {K::Picture, 1906, L"", 80, 37, 9, 8, S::None},
    {K::Picture, 1907, L"", 49, 47, 9, 8, S::None},
    {K::Picture, 1910, L"", 80, 47, 9, 8, S::None},
    {K::Picture, 1911, L"", 49, 57, 9, 8, S::None},
    {K::Picture, 1913, L"", 80, 57, 9, 8, S::None},
    {K::Picture, 1914, L"", 49, 67, 9, 8, S::None},
    {K::Picture, 1916, L"", 80, 67, 9, 8, S::None},
    {K::Picture, 1917, L"", 49, 77, 9, 8, S::None},
    {K::Picture, 1919, L"", 80, 77, 9, 8, S::None},
    {K::Label, 1904, L"Main", 60, 37, 20, 8, S::None},
    {K::Label, 1935, L"Main2", 91, 37, 20, 8, S::None},
    {K::Label, 1936, L"TB1", 60, 47, 20, 8, S::None},
    {K::Label, 1938, L"TB2", 91, 47, 20, 8, S::None},
    {K::Label, 1939, L"TB3", 60, 57, 20, 8, S::None},
    {K::Label, 1941, L"TB4", 91, 57, 20, 8, S::None},
    {K::Label, 1942, L"TB5", 60, 67, 20, 8, S::None},
    {K::Label, 1944, L"TB6", 91, 67, 20, 8, S::None},
    {K::Label, 1945, L"TB7", 60, 77, 20, 8, S::None},
    {K::Label, 1947, L"TB8", 91, 77, 20, 8, S::None},
    {K::Label, 1896, L"Rx", 49, 87, 10, 8, S::None},
    {K::EtchedLine, 1909, L"", 59, 91, 52, 1, S::None},
    {K::Picture, 1920, L"", 49, 97, 9, 8, S::None},
    {K::Picture, 1922, L"", 80, 97, 9, 8, S::None},
    {K::Picture, 1923, L"", 49, 107, 9, 8, S::None},
    {K::Picture, 1927, L"", 80, 107, 9, 8, S::None},
    {K::Picture, 1928, L"", 49, 117, 9, 8, S::None},
    {K::Picture, 1930, L"", 80, 117, 9, 8, S::None},
    {K::Picture, 1931, L"", 49, 127, 9, 8, S::None},
    {K::Picture, 1932, L"", 80, 127, 9, 8, S::None},
    {K::Picture, 1933, L"", 49, 137, 9, 8, S::None},
    {K::Picture, 1934, L"", 80, 137, 9, 8, S::None},
    {K::Label, 1960, L"M1L", 60, 97, 20, 8, S::None},
    {K::Label, 1962, L"M1R", 91, 97, 20, 8, S::None},
    {K::Label, 1963, L"M2L", 60, 107, 20, 8, S::None},
    {K::Label, 1965, L"M2R", 91, 107, 20, 8, S::None},
    {K::Label, 1966, L"TB1", 60, 117, 20, 8, S::None},
    {K::Label, 1968, L"TB2", 91, 117, 20, 8, S::None},
    {K::Label, 1969, L"TB3", 60, 127, 20, 8, S::None},
    {K::Label, 1970, L"TB4", 91, 127, 20, 8, S::None},
    {K::Label, 1971, L"TB5", 60, 137, 20, 8, S::None},
    {K::Label, 1972, L"TB6", 91, 137, 20, 8, S::None},
    {K::PushButton, 7050, L"Activate Main", 61, 167, 50, 14, S::None},
    {K::GroupBox, 1893, L"Device", 125, 7, 105, 190, S::None},
    {K::Label, 5050, L"", 125, 7, 80, 8, S::Notify},
    {K::Picture, 1949, L"", 214, 11, 16, 15, S::None},
    {K::Custom, 1901, L"", 147, 35, 10, 110, S::None},
    {K::Label, 1926, L"Channel 2", 132, 152, 40, 8, S::AlignCenter},
    {K::Label, 1951, L" 0", 133, 37, 12, 8, S::AlignRight},
    {K::Label, 1955, L"-20", 133, 73, 12, 8, S::AlignRight},
    {K::Label, 1957, L"-60", 133, 139, 12, 8, S::AlignRight},
    {K::Label, 1959, L"dBFS", 128, 46, 17, 8, S::AlignCenter},
    {K::Edit, 1953, L"", 137, 167, 30, 14, S::ReadOnly | S::AlignCenter},
    {K::Label, 1973, L"Rx", 182, 42, 10, 8, S::None},
    {K::EtchedLine, 1974, L"", 192, 46, 26, 1, S::None},
    {K::Picture, 1921, L"", 182, 52, 9, 8, S::None},
    {K::Picture, 1981, L"", 182, 62, 9, 8, S::None},
    {K::Picture, 1924, L"", 182, 72, 9, 8, S::None},
    {K::Picture, 1983, L"", 182, 82, 9, 8, S::None},
    {K::Picture, 1929, L"", 182, 92, 9, 8, S::None},
    {K::Picture, 1975, L"", 182, 102, 9, 8, S::None},
    {K::Picture, 1977, L"", 182, 112, 9, 8, S::None},
    {K::Picture, 1979, L"", 182, 122, 9, 8, S::None},
    {K::Label, 1961, L"CH1", 193, 52, 20, 8, S::None},
    {K::Label, 1982, L"CH2", 193, 62, 20, 8, S::None},
    {K::Label, 1964, L"CH3", 193, 72, 20, 8, S::None},
    {K::Label, 1984, L"CH4", 193, 82, 20, 8, S::None},
    {K::Label, 1967, L"CH5", 193, 92, 20, 8, S::None},
    {K::Label, 1976, L"CH6", 193, 102, 20, 8, S::None},
    {K::Label, 1978, L"CH7", 193, 112, 20, 8, S::None},
    {K::Label, 1980, L"CH8", 193, 122, 20, 8, S::None},
};
// clang-format on

constexpr DialogTemplate kVenueViewTemplate{kVenueViewDialog, L"VenueView", 240, 205,
                                            kVenueViewControls};

using M = MenuEntryKind;

// clang-format off
constexpr MenuEntry kVenueViewMenuEntries[] = {
    {M::Popup, 0, L"&File"},
    {M::Item, kCmdExit, L"E&xit"},
    {M::End, 0, nullptr},
    {M::Popup, 0, L"&Venue"},
    {M::Item, kCommandVenueAddDevice, L"Add Device"},
    {M::Item, kCommandVenueRemoveDevice, L"Remove Device"},
    {M::Item, kCommandVenueReorder, L"Reorder"},
    {M::End, 0, nullptr},
    {M::Popup, 0, L"&Help"},
    {M::Item, kCommandOnlineHelp, L"Online Help"},
    {M::Item, kCommandAbout, L"&About"},
    {M::End, 0, nullptr},
};
// clang-format on

constexpr MenuTemplate kVenueViewMenuTemplate{kVenueViewMenu, kVenueViewMenuEntries};

}  // namespace

// clang-format off
const std::array<int, kVenueTemplateItems> g_venueFirstList = {
    1892, 5000, 1948, 1899, 1925, 1950, 1954, 1956, 1958, 1952,
    1894, 1897, 1902, 1906, 1907, 1910, 1911, 1913, 1914, 1916,
    1917, 1919, 1904, 1935, 1936, 1938, 1939, 1941, 1942, 1944,
    1945, 1947, 1896, 1909, 1920, 1922, 1923, 1927, 1928, 1930,
    1931, 1932, 1933, 1934, 1960, 1962, 1963, 1965, 1966, 1968,
    1969, 1970, 1971, 1972, 7050,
};

// This panel has one column of eight channels, so the Tx row (from index 10) and the Rx row (from
// index 32) lead to the same controls: indexes 12 and 34 both give 1921, the lamp at 182, 52. An
// id here therefore does not identify a single index. The ninth and tenth lamps and names of each
// row (20, 21, 30, 31, 42, 43, 52 and 53) and the button (54) repeat the first list's ids, whose
// rectangles lie in the left panel. The array must be filled completely, because the compiler
// would silently set missing entries at the end to 0.
const std::array<int, kVenueTemplateItems> g_venueSecondList = {
    1893, 5050, 1949, 1901, 1926, 1951, 1955, 1957, 1959, 1953,
    1973, 1974, 1921, 1981, 1924, 1983, 1929, 1975, 1977, 1979,
    1917, 1919, 1961, 1982, 1964, 1984, 1967, 1976, 1978, 1980,
    1945, 1947, 1973, 1974, 1921, 1981, 1924, 1983, 1929, 1975,
    1977, 1979, 1933, 1934, 1961, 1982, 1964, 1984, 1967, 1976,
    1978, 1980, 1971, 1972, 7050,
};
// clang-format on

void registerVenueViewTemplates() {
    // The id lists and the control table share plain numbers, and nothing checks them against each
    // other at compile time. Whoever renumbers a control in the template must change it in the
    // lists too: the meters, for example, are 1899 and 1901 in the table and stand at index 3 of
    // the first and second list.
    registerDialogTemplate(kVenueViewTemplate);
    // Online Help and About have the same command values as in the main window's menu (32785 and
    // 32772), although the constants have other names. The End entries here carry a null text
    // where the main window's menus carry an empty one, so code that walks menu entries meets both
    // forms.
    registerMenuTemplate(kVenueViewMenuTemplate);
}
