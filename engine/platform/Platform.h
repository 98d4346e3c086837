#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct RuntimeOptions;

/// What the game asks of the machine it runs on: the platform id, the package identifier, the
/// persistent data folder, opening addresses, quitting.
class Platform {
public:
    /// Scheme of the app store's own addresses ("store://details?id=<package>").
    static constexpr std::string_view kStoreScheme = "store";

    explicit Platform(const RuntimeOptions& options);
    ~Platform();

    /// The app's package identifier, a build setting.
    static std::string_view PackageIdentifier();
    /// The default data folder: $XDG_DATA_HOME (else ~/.local/share) / package identifier.
    static std::string DefaultDataPath();

    /// The persistent data folder (created when the runtime starts).
    const std::string& PersistentDataPath() const { return dataPath_; }
    const std::string& PlatformId() const { return platformId_; }
    void SetPlatformId(std::string id) { platformId_ = std::move(id); }

    /// The store page of this game.
    std::string StorePageAddress() const;

    /// Opens an http, https or store address in the system's opener, never through a shell.
    /// Other schemes, and addresses with blanks or control characters, are refused with an
    /// error line. Returns whether the address was accepted.
    bool OpenAddress(std::string_view address);
    /// Addresses accepted so far (tests and headless dumps).
    const std::vector<std::string>& OpenedAddresses() const { return opened_; }
    /// Whether an address would be accepted.
    static bool IsOpenableAddress(std::string_view address);

private:
    void ReapOpeners();

    std::string dataPath_;
    std::string platformId_;
    bool spawnOpener_ = false;
    std::vector<std::string> opened_;
    std::vector<int> openerPids_;
};

}  // namespace engine
