/*
 * Settles where the game keeps its data and hands web and store addresses to the desktop or the
 * browser. The constructor picks and creates the data folder. After that the main path is
 * OpenAddress, which checks an address, records it and, if launching is on, passes it out. On the
 * desktop that starts a child process, whose id is kept until ReapOpeners finds it finished, at
 * the next launch or at destruction.
 */
#include "engine/platform/Platform.h"

#include <spawn.h>
#include <sys/wait.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <cstdlib>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"

extern char** environ;

#ifndef CARFACTORY_PACKAGE_ID
#define CARFACTORY_PACKAGE_ID "io.carfactory.game"
#endif

namespace engine {

Platform::Platform(const RuntimeOptions& options)
    : dataPath_(options.dataDir.empty() ? DefaultDataPath() : options.dataDir),
      platformId_(options.platformId),
      spawnOpener_(options.openAddresses) {
    // With an error_code a failure is reported instead of thrown, so construction still completes
    // without the folder.
    std::error_code ec;
    std::filesystem::create_directories(dataPath_, ec);
    if (ec) Log::Error("cannot create the data folder " + dataPath_ + ": " + ec.message());
}

Platform::~Platform() {
    ReapOpeners();
}

std::string_view Platform::PackageIdentifier() {
    return CARFACTORY_PACKAGE_ID;
}

std::string Platform::DefaultDataPath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::string base;
    // A relative or empty value is passed over just like an unset one.
    if (xdg != nullptr && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home != nullptr ? home : ".") + "/.local/share";
    }
    return base + "/" + std::string(PackageIdentifier());
}

std::string Platform::StorePageAddress() const {
    return std::string(kStoreScheme) + "://details?id=" + std::string(PackageIdentifier());
}

bool Platform::IsOpenableAddress(std::string_view address) {
    const std::size_t colon = address.find("://");
    // Something must follow the separator: for a bare http scheme the colon is at 4 and the size
    // is 7, so 4 + 3 >= 7 refuses it.
    if (colon == std::string_view::npos || colon + 3 >= address.size()) return false;
    const std::string_view scheme = address.substr(0, colon);
    if (scheme != "http" && scheme != "https" && scheme != kStoreScheme) return false;
    // Unsigned, so that UTF-8 bytes from 0x80 up cannot turn negative and fail the blank test.
    for (unsigned char ch : address) {
        if (ch <= 0x20 || ch == 0x7f) return false;
    }
    return address.front() != '-';
}

bool Platform::OpenAddress(std::string_view address) {
    if (!IsOpenableAddress(address)) {
        Log::Error("refused to open \"" + std::string(address) +
                   "\": only http, https and store addresses are opened");
        return false;
    }
    // Recorded before any launch, so the list also holds addresses whose opener was switched off
    // or failed to start.
    opened_.emplace_back(address);
    Log::Info("open address " + std::string(address));
    if (!spawnOpener_) return true;
#ifdef __EMSCRIPTEN__
    // A new tab, which gets no handle on the game's page.
    EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener,noreferrer"); },
           std::string(address).c_str());
    return true;
#endif
    ReapOpeners();
    // The address is one argument of the opener; no shell ever sees it.
    std::string arg(address);
    char opener[] = "xdg-open";
    char* argv[] = {opener, arg.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, opener, nullptr, nullptr, argv, environ) != 0) {
        Log::Error("cannot start xdg-open for " + arg);
        return true;
    }
    openerPids_.push_back(pid);
    return true;
}

void Platform::ReapOpeners() {
    std::erase_if(openerPids_, [](int pid) {
        int status = 0;
        // With WNOHANG, 0 means the child still runs and its pid stays listed; its own pid (now
        // collected) or -1 (the wait failed) drops it.
        return waitpid(pid, &status, WNOHANG) != 0;
    });
}

}  // namespace engine
