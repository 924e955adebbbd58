/*
 * Prints each CM15A and CM19A found on the USB bus, with the -source spec that selects it and a
 * one-line verdict from readiness. readiness opens the device only briefly and leaves it as it
 * found it. The header line appears only before the first interface, and the return value tells
 * whether any interface was listed.
 */
#include "x10_usb_list.h"

#include "x10_usb_device.h"

#include <libusb.h>

#include <cctype>
#include <string>

namespace telvorin {
namespace {

constexpr int kInterface = 0;

// Whether norrik could read the device now, and if not, why.
std::string readiness(libusb_device* device) {
    libusb_device_handle* handle = nullptr;
    // Opened only to probe it: each path that gets a handle closes it again before returning.
    const int opened = libusb_open(device, &handle);
    if (opened == LIBUSB_ERROR_ACCESS)
        return "no permission: norrik's udev rule gives it to the user at the screen (see "
               "man norrik)";
    if (opened != LIBUSB_SUCCESS)
        return std::string("cannot be opened: ") + libusb_strerror(opened);
    std::string state;
    if (libusb_kernel_driver_active(handle, kInterface) == 1) {
        state = "ready; a kernel driver (most often ati_remote) holds it, which norrik "
                "detaches while it reads and gives back after";
    } else {
        // Claimed and released at once, only to learn whether another program holds the interface.
        const int claimed = libusb_claim_interface(handle, kInterface);
        if (claimed == LIBUSB_SUCCESS) {
            libusb_release_interface(handle, kInterface);
            state = "ready";
        } else if (claimed == LIBUSB_ERROR_BUSY) {
            state = "in use by another program (mochad, or a norrik running already)";
        } else {
            state = std::string("cannot be taken: ") + libusb_strerror(claimed);
        }
    }
    libusb_close(handle);
    return state;
}

} // namespace

int listX10UsbDevices(std::FILE* out) {
    libusb_context* usb = nullptr;
    if (libusb_init(&usb) != LIBUSB_SUCCESS)
        return 1;
    libusb_device** devices = nullptr;
    // A negative count is a libusb error: the loop does not run, and there is no list to free.
    const ssize_t count = libusb_get_device_list(usb, &devices);
    int listed = 0;
    for (ssize_t i = 0; i < count; ++i) {
        libusb_device_descriptor descriptor{};
        if (libusb_get_device_descriptor(devices[i], &descriptor) != LIBUSB_SUCCESS)
            continue;
        const auto model = x10UsbModelOf(descriptor.idVendor, descriptor.idProduct);
        if (!model)
            continue;
        if (listed++ == 0)
            std::fprintf(out, "X10 USB interfaces (give one to norrik as -source, or let "
                              "x10usb read them all):\n");
        const char* name = x10UsbModelName(*model);
        const std::string place =
            usbPlace(libusb_get_bus_number(devices[i]), libusb_get_device_address(devices[i]));
        // Lower-cases the model name, so "CM19A" becomes "cm19a", the form parseX10UsbChoice
        // accepts.
        std::string spec = name;
        for (auto& c : spec)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // From the place "001:004", %.3s takes the bus "001", and the text four characters on
        // gives the device "004".
        std::fprintf(out, "  %s:%s\n      %s, bus %.3s device %.3s: %s\n", spec.c_str(),
                     place.c_str(), name, place.c_str(), place.c_str() + 4,
                     readiness(devices[i]).c_str());
    }
    if (count >= 0)
        libusb_free_device_list(devices, 1);
    libusb_exit(usb);
    // Also returns 1 when libusb cannot start.
    return listed > 0 ? 0 : 1;
}

} // namespace telvorin
