#pragma once

// The venue views of a run: named arrangements of devices whose panels a venue-view window
// shows side by side. Two lists, one for normal mode and one for demo mode (a device's
// isVirtual flag chooses), each with one item per view in the main window's VenueView menu
// while its mode is current. User-interface thread only.

#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <vector>

#include "settings/device_identity.h"

class HarbrookDevice;

struct VenueViewChannel {
    bool visible = true;
    int number = 0;  // 0-based meter channel
    std::wstring name;
};

struct VenueViewDevice {
    std::wstring marker;   // "SPACER" marks a gap entry of the reorder dialog; else empty
    bool newRow = false;   // the device starts a new row of panels
    std::uint8_t row = 0;  // 1-based; 0: not placed yet
    std::uint8_t column = 0;
    bool channelStatusVisible = true;  // the Tx and Rx status rows of its panel are shown
    DeviceIdentity identity;
    // Bound while the view is open (taken from the device manager); not owned.
    HarbrookDevice* device = nullptr;
    std::vector<VenueViewChannel> channels;
};

struct VenueViewRecord {
    std::wstring name;
    int commandId = 0;
    bool open = false;  // a window shows the view
    std::vector<VenueViewDevice> devices;
};

// The views of one mode, in order of creation. A record keeps its address while views are
// added and removed around it: an open view's window holds it.
using VenueViewList = std::list<VenueViewRecord>;

// Gives back a venue view's use of a device object: its reference count one lower, never
// below 0. The device manager releases a device nobody uses at its thread's next pass.
void dropViewReference(HarbrookDevice* device);

// The limits of the venue views and the messages the editing dialogs show for them.
inline constexpr int kMaxVenueViews = 20;  // per list; a further view is dropped silently
inline constexpr int kMaxVenueViewDevices = 24;
inline constexpr int kMaxVenueViewRows = 4;
inline constexpr int kFirstVenueViewCommand = 34000;
inline constexpr int kLastVenueViewCommand = 34050;
inline constexpr const wchar_t* kVenueDeviceLimitTitle = L"Number of Devices";
inline constexpr const wchar_t* kVenueRowLimitTitle = L"Number Of Rows";
// "A maximum of 24 devices is allowed." and "A maximum of 4 rows is allowed."
std::wstring venueDeviceLimitMessage();
std::wstring venueRowLimitMessage();

// The VenueView menu as the registry sees it; the window layer adapts its menu to this.
class VenueViewMenu {
public:
    virtual ~VenueViewMenu() = default;
    virtual void appendSeparator() = 0;
    virtual void appendItem(int commandId, const std::wstring& name) = 0;
    virtual void removeItem(int commandId) = 0;
    // Removes the menu's entry at that position (the separator is at 2).
    virtual void removeAt(int position) = 0;
};

class VenueViewRegistry {
public:
    VenueViewRegistry() = default;
    VenueViewRegistry(const VenueViewRegistry&) = delete;
    VenueViewRegistry& operator=(const VenueViewRegistry&) = delete;

    static VenueViewRegistry& instance();

    VenueViewList& list(bool demo) { return demo ? demo_ : normal_; }
    const VenueViewList& list(bool demo) const { return demo ? demo_ : normal_; }
    // The list of the current mode.
    VenueViewList& currentList() { return list(demoMode_); }
    bool demoMode() const { return demoMode_; }

    VenueViewRecord* findView(std::wstring_view name, bool demo);
    // The current mode's list has the view and a window shows it.
    bool isViewActive(std::wstring_view name) const;
    // Whether the current mode's view of that name can take another device.
    bool hasRoomForDevice(std::wstring_view name) const;

    // Appends the device to the view of the list its isVirtual flag chooses, making the view
    // when it is missing (unless that list already holds kMaxVenueViews views: the device is
    // then dropped and false returned). A device without a row is placed behind the view's
    // last device, or at the start of the next row when it starts a new row.
    bool addDevice(std::wstring_view viewName, const VenueViewDevice& device);
    // Erases the device of that default name from the view; returns its device object (none
    // when it had none or was not found), whose use the caller gives back (dropViewReference).
    HarbrookDevice* removeDevice(std::wstring_view viewName, const DeviceIdentity& identity);
    void removeView(std::wstring_view name, bool demo);

    void attachMenu(VenueViewMenu* menu);
    void addMenuItem(std::wstring_view name);
    // Shows the other mode's views in the menu; called after the program's mode changed.
    void rebuildMenu(bool toDemo);

private:
    static constexpr int kSeparatorPosition = 2;

    int freeCommandId() const;

    VenueViewList normal_;
    VenueViewList demo_;
    bool demoMode_ = false;
    int menuItems_ = 0;  // view items in the menu; 0: no separator either
    VenueViewMenu* menu_ = nullptr;
};
