/*
 * Finds the by-id link of a device node by comparing the device and inode numbers of what each
 * link in the folder leads to, and returns its name without the root prefix.
 */
#include "devices/device_alias.h"

#include <sys/stat.h>

#include <algorithm>
#include <system_error>
#include <vector>

namespace {
namespace fs = std::filesystem;

// path as it lies below root.
fs::path Below(const fs::path& root, const fs::path& path) {
    // An absolute right-hand side would replace root, so its leading slash goes first: /t and
    // /dev/ttyUSB0 give /t/dev/ttyUSB0.
    return root == "/" ? path : root / path.relative_path();
}
}  // namespace

std::string FindStableDeviceAlias(const std::string& path, const fs::path& root) {
    if (path.empty() || path.front() != '/') return {};
    const fs::path device = Below(root, path);
    struct stat node {};
    if (::lstat(device.c_str(), &node) != 0 || S_ISLNK(node.st_mode)) return {};
    const fs::path folder = Below(root, kStableDeviceFolder);
    std::vector<std::string> names;
    std::error_code ec;
    // A missing or unreadable folder sets ec, which ends the loop instead of throwing; names found
    // before that still count.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        struct stat link {};
        struct stat target {};
        // The link followed must be the device node itself.
        if (::lstat(it->path().c_str(), &link) == 0 && S_ISLNK(link.st_mode) &&
            ::stat(it->path().c_str(), &target) == 0 && target.st_dev == node.st_dev &&
            target.st_ino == node.st_ino)
            names.push_back(it->path().filename().string());
    }
    if (names.empty()) return {};
    // Directory order is arbitrary: the same answer every time.
    return std::string(kStableDeviceFolder) + "/" + *std::min_element(names.begin(), names.end());
}
