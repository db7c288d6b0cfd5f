// Gadgets through the kernel's USB gadget configfs (libcomposite): one gadget directory per
// bound device, with an f_hid function (interrupt IN and OUT through /dev/hidgN) or a
// FunctionFS function whose ep0 this process answers itself.
#include <dirent.h>
#include <fcntl.h>
#include <linux/usb/functionfs.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "sim/gadget/FunctionFsDescriptors.h"
#include "sim/gadget/GadgetFunction.h"
#include "sim/gadget/HidFunctionAttributes.h"

namespace orvanta::sim::gadget {
namespace {

const std::string kGadgetRoot = "/sys/kernel/config/usb_gadget";
constexpr std::size_t kLargestOutputReport = 4096;

// Passes the value in a single write, as configfs takes each write to an attribute as a whole
// value. A short write counts as a failure.
bool writeFile(const std::string& path, const void* data, std::size_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const ssize_t n = ::write(fd, data, size);
    // close may change errno, and bindConfigfsGadget's caller is to find the error of the write
    // itself.
    const int error = errno;
    ::close(fd);
    errno = error;
    return n == static_cast<ssize_t>(size);
}

bool writeText(const std::string& path, const std::string& text) {
    return writeFile(path, text.data(), text.size());
}

std::string hex4(uint16_t v) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04x", v);
    return text;
}

// Returns at most 63 bytes, and an empty string when the file cannot be read.
std::string readText(const std::string& path) {
    char buffer[64] = {};
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    const ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

// A gadget's name: this process, its port and its ids. A port holds one gadget at a time, and
// each is removed before the next is made.
std::string gadgetName(const GadgetSetup& setup) {
    std::string name = "orvanta" + std::to_string(::getpid()) + "_";
    for (char c : setup.udc) {
        // Other characters become '_' so that the name can serve as a directory name. Process 4242
        // with port "dummy_udc.0" and ids 0x1234 and 0xabcd gives
        // "orvanta4242_dummy_udc_0_1234abcd".
        name += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
    }
    char ids[16];
    std::snprintf(ids, sizeof ids, "_%04x%04x", setup.vendorId, setup.productId);
    return name + ids;
}

bool readyForWrite(int fd) {
    // The time-out of 0 makes this a question about the present moment; it never waits.
    pollfd p{fd, POLLOUT, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLOUT) != 0;
}

// Owns one gadget directory from make() to destruction, together with the descriptor the bridge
// polls: the hidg node for an f_hid function, ep0 for a FunctionFS one. Both descriptors are
// non-blocking, so reading events ends when nothing is waiting.
class ConfigfsGadget final : public GadgetFunction {
  public:
    explicit ConfigfsGadget(const GadgetSetup& setup)
        : setup_(setup), name_(gadgetName(setup)), root_(kGadgetRoot + "/" + name_) {}

    // Takes everything down in the reverse order of make(), because configfs refuses to remove a
    // directory that is still linked or has children made by the user. Results are ignored, so it
    // also cleans up after a make() that stopped halfway.
    ~ConfigfsGadget() override {
        if (bound_) {
            // Writing an empty line to UDC unbinds the gadget from its port, which has to come
            // before its parts are removed.
            writeText(root_ + "/UDC", "\n");
        }
        // An open ep0 would keep the FunctionFS mount busy, so it is closed before the unmount.
        if (fd_ >= 0) {
            ::close(fd_);
        }
        if (!mountPoint_.empty()) {
            ::umount(mountPoint_.c_str());
            ::rmdir(mountPoint_.c_str());
        }
        ::unlink((root_ + "/configs/c.1/" + functionName()).c_str());
        ::rmdir((root_ + "/configs/c.1/strings/0x409").c_str());
        ::rmdir((root_ + "/configs/c.1").c_str());
        ::rmdir((root_ + "/functions/" + functionName()).c_str());
        ::rmdir((root_ + "/strings/0x409").c_str());
        ::rmdir(root_.c_str());
    }

    // On false the parts made so far stay until the destructor removes them, and errno is left for
    // the caller to report.
    bool make() {
        if (::mkdir(root_.c_str(), 0755) != 0) {
            return false;
        }
        // The chain's order matters: a strings or configuration directory must be made before the
        // attributes inside it can be written, and the first failure ends it.
        const bool described =
            writeText(root_ + "/idVendor", hex4(setup_.vendorId)) &&
            writeText(root_ + "/idProduct", hex4(setup_.productId)) &&
            writeText(root_ + "/bcdDevice", "0x0100") && writeText(root_ + "/bcdUSB", "0x0200") &&
            ::mkdir((root_ + "/strings/0x409").c_str(), 0755) == 0 &&
            writeText(root_ + "/strings/0x409/serialnumber", setup_.serialNumber) &&
            writeText(root_ + "/strings/0x409/manufacturer", setup_.manufacturer) &&
            writeText(root_ + "/strings/0x409/product", setup_.product) &&
            ::mkdir((root_ + "/configs/c.1").c_str(), 0755) == 0 &&
            writeText(root_ + "/configs/c.1/MaxPower", "100") &&
            ::mkdir((root_ + "/configs/c.1/strings/0x409").c_str(), 0755) == 0 &&
            writeText(root_ + "/configs/c.1/strings/0x409/configuration", "HID");
        if (!described) {
            return false;
        }
        const std::string function = root_ + "/functions/" + functionName();
        if (::mkdir(function.c_str(), 0755) != 0) {
            return false;
        }
        // The function is set up before it is linked and bound: f_hid refuses changes to its
        // attributes once linked, and a FunctionFS function cannot be bound before its descriptors
        // are written.
        if (usesFunctionFs() ? !prepareFunctionFs() : !prepareHid(function)) {
            return false;
        }
        // Writing the port's name to UDC binds the gadget, and from then on the host can see it.
        // This comes last because the configuration must already hold its function.
        if (::symlink(function.c_str(), (root_ + "/configs/c.1/" + functionName()).c_str()) != 0 ||
            !writeText(root_ + "/UDC", setup_.udc)) {
            return false;
        }
        // Set before the node is opened, so that a failure there still unbinds the gadget in the
        // destructor.
        bound_ = true;
        return usesFunctionFs() || openHidNode(function);
    }

    int pollFd() const override { return fd_; }

    bool nextEvent(GadgetEvent& event) override {
        return usesFunctionFs() ? nextControlEvent(event) : nextInterruptReport(event);
    }

    // Fetches the data stage of the SET_REPORT that nextEvent announced, and with that lets the
    // transfer complete. Without a pending request it returns an empty vector and reads nothing.
    std::vector<uint8_t> acceptSetReport() override {
        if (!setupPending_) {
            return {};
        }
        setupPending_ = false;
        std::vector<uint8_t> data(pendingLength_);
        const ssize_t n = ::read(fd_, data.data(), data.size());
        if (n <= 0) {
            return {};  // the host gave up on the transfer
        }
        // The host may have sent fewer bytes than the request announced, so the vector is cut to
        // what arrived.
        data.resize(static_cast<std::size_t>(n));
        return data;
    }

    void refuseSetReport() override {
        if (setupPending_) {
            setupPending_ = false;
            // SET_REPORT carries data from the host, so the stall has to be provoked by a write,
            // hence false.
            stall(false);
        }
    }

    bool readyForInput() const override { return usesFunctionFs() || readyForWrite(fd_); }

    // Input reports go out only through the hidg node; with FunctionFS there is just ep0 here, and
    // every report is refused.
    bool sendInput(std::span<const uint8_t> report) override {
        if (usesFunctionFs()) {
            return false;
        }
        return ::write(fd_, report.data(), report.size()) == static_cast<ssize_t>(report.size());
    }

  private:
    bool usesFunctionFs() const { return setup_.layout == uhid::ReportLayout::HalfKay; }
    std::string functionName() const { return (usesFunctionFs() ? "ffs." : "hid.") + name_; }

    bool prepareHid(const std::string& function) {
        for (const auto& attribute : hidFunctionAttributes(setup_)) {
            if (!writeFile(function + "/" + attribute.name, attribute.value.data(),
                           attribute.value.size())) {
                return false;
            }
        }
        return true;
    }

    // The function's device node appears once the gadget is bound: /dev/hidg<minor>.
    bool openHidNode(const std::string& function) {
        // The attribute reads as "major:minor". From "236:1" the text after the colon gives 1, and
        // so the node /dev/hidg1.
        const std::string dev = readText(function + "/dev");
        const auto colon = dev.find(':');
        if (colon == std::string::npos) {
            return false;
        }
        const std::string node = "/dev/hidg" + std::to_string(std::atoi(dev.c_str() + colon + 1));
        // The node may show up a little after the binding, so opening is tried up to 200 times
        // with 5 ms between tries, about one second in all.
        for (int tries = 0; tries < 200 && fd_ < 0; ++tries) {
            fd_ = ::open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            if (fd_ < 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        return fd_ >= 0;
    }

    bool prepareFunctionFs() {
        char dir[] = "/tmp/orvanta-ffs-XXXXXX";
        if (::mkdtemp(dir) == nullptr) {
            return false;
        }
        // The mount's source name selects the FunctionFS instance, so it must be the name used in
        // "ffs." + name_, and that function directory must already exist.
        if (::mount(name_.c_str(), dir, "functionfs", 0, nullptr) != 0) {
            ::rmdir(dir);
            return false;
        }
        // Set only once the mount stands, so the destructor never unmounts a directory that was
        // not mounted; the failure above removes its directory itself.
        mountPoint_ = dir;
        fd_ = ::open((mountPoint_ + "/ep0").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0) {
            return false;
        }
        // FunctionFS expects the descriptors first and the strings second, each whole in one
        // write.
        const auto descriptors = functionFsDescriptors(setup_.descriptor.size());
        const auto strings = functionFsStrings();
        return ::write(fd_, descriptors.data(), descriptors.size()) ==
                   static_cast<ssize_t>(descriptors.size()) &&
               ::write(fd_, strings.data(), strings.size()) == static_cast<ssize_t>(strings.size());
    }

    // Each read takes one output report. No data and an error both end in false, leaving the event
    // untouched.
    bool nextInterruptReport(GadgetEvent& event) {
        std::vector<uint8_t> buffer(kLargestOutputReport);
        const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
        if (n <= 0) {
            return false;
        }
        buffer.resize(static_cast<std::size_t>(n));
        event.type = GadgetEvent::Type::Output;
        event.data = std::move(buffer);
        return true;
    }

    // Answers ep0's requests until one waits for the bridge's decision.
    bool nextControlEvent(GadgetEvent& event) {
        // While a SET_REPORT waits for acceptSetReport or refuseSetReport, no further event is
        // read, since using ep0 for anything else would disturb that transfer.
        while (!setupPending_) {
            usb_functionfs_event e{};
            if (::read(fd_, &e, sizeof e) != static_cast<ssize_t>(sizeof e)) {
                return false;
            }
            // The other events, such as binding and enabling, ask for no answer.
            if (e.type != FUNCTIONFS_SETUP) {
                continue;
            }
            const ControlRequest request{e.u.setup.bRequestType, e.u.setup.bRequest,
                                         e.u.setup.wValue, e.u.setup.wIndex, e.u.setup.wLength};
            switch (answerFor(request)) {
                case ControlAnswer::ReportDescriptor:
                    answerIn(setup_.descriptor, request.length);
                    break;
                case ControlAnswer::ClassDescriptor:
                    answerIn(hidClassDescriptor(setup_.descriptor.size()), request.length);
                    break;
                case ControlAnswer::Acknowledge:
                    acknowledge();
                    break;
                case ControlAnswer::OutputReport:
                    // The data stage is not read here: the bridge decides first whether to accept
                    // or refuse it, and the announced length is kept for that.
                    setupPending_ = true;
                    pendingLength_ = request.length;
                    event.type = GadgetEvent::Type::SetReport;
                    event.data.clear();
                    return true;
                case ControlAnswer::Stall:
                    // Bit 7 of the request type is its direction. 0xA1 has it set, so the host
                    // reads; 0x21 does not, so the host writes.
                    stall((request.requestType & 0x80) != 0);
                    break;
            }
        }
        return false;
    }

    // A failed answer leaves nothing to do: the host sees its request fail.
    void answerIn(const std::vector<uint8_t>& bytes, std::size_t length) {
        [[maybe_unused]] const ssize_t n =
            ::write(fd_, bytes.data(), std::min(bytes.size(), length));
    }

    // A read of zero bytes completes the status stage of a request that carries no data.
    void acknowledge() { [[maybe_unused]] const ssize_t n = ::read(fd_, nullptr, 0); }

    // FunctionFS stalls a request when ep0 is used against its direction.
    void stall(bool hostReads) {
        [[maybe_unused]] const ssize_t n =
            hostReads ? ::read(fd_, nullptr, 0) : ::write(fd_, nullptr, 0);
    }

    const GadgetSetup setup_;
    const std::string name_;
    const std::string root_;
    std::string mountPoint_;
    int fd_ = -1;
    bool bound_ = false;
    // True from the announcement of a SET_REPORT until it is accepted or refused; pendingLength_
    // means something only in that time.
    bool setupPending_ = false;
    std::size_t pendingLength_ = 0;
};

}  // namespace

// Returns null with errno set to what stopped make().
std::unique_ptr<GadgetFunction> bindConfigfsGadget(const GadgetSetup& setup) {
    auto gadget = std::make_unique<ConfigfsGadget>(setup);
    if (!gadget->make()) {
        // The destructor's own calls run in reset() and mostly overwrite errno, so the first error
        // is saved around it.
        const int error = errno;
        gadget.reset();
        errno = error;
        return nullptr;
    }
    return gadget;
}

std::vector<std::string> availableUdcs() {
    std::vector<std::string> names;
    DIR* dir = ::opendir("/sys/class/udc");
    if (dir == nullptr) {
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        // Skips "." and "..", which readdir lists along with the ports.
        if (entry->d_name[0] != '.') {
            names.emplace_back(entry->d_name);
        }
    }
    ::closedir(dir);
    // readdir gives no fixed order; sorting makes the list the same from call to call.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace orvanta::sim::gadget
