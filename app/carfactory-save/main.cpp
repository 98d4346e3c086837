// carfactory-save: shows a save file as JSON and writes one from JSON.
//
//   carfactory-save dump FILE          print the record of FILE as JSON
//   carfactory-save write JSON FILE    write FILE (atomically) from the JSON file JSON ("-": stdin)
//
// Exit codes: 0 done; 2 the input cannot be read (or the command line is wrong), nothing written;
// 1 the output could not be written.

#include <CLI/CLI.hpp>

#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string_view>
#include <vector>

#include "app/carfactory-save/SaveJson.h"
#include "engine/core/Printable.h"
#include "engine/files/AtomicFile.h"
#include "game/persistence/SaveFile.h"

namespace {

constexpr int kUnreadableInput = 2;
constexpr int kWriteFailed = 1;

// Names in a damaged file or in the JSON may hold control bytes; they are shown escaped.
int Fail(int code, const std::string& message) {
    std::cerr << "carfactory-save: " << engine::Printable(message) << "\n";
    return code;
}

// A record's JSON is a few kilobytes; this is far beyond any.
constexpr std::size_t kMaxJsonBytes = std::size_t{64} << 20;

int Dump(const std::string& file) {
    const game::SaveReadResult result = game::ReadSaveFile(file);
    switch (result.status) {
        case game::SaveReadStatus::Missing:
            return Fail(kUnreadableInput, "'" + file + "': no such file");
        case game::SaveReadStatus::Unreadable:
            return Fail(kUnreadableInput, result.error);
        case game::SaveReadStatus::Loaded:
            break;
    }
    // Names are kept as the file holds them; bytes that are not UTF-8 print as U+FFFD.
    std::cout << carfactory_save::PlayerDataToJson(result.data)
                     .dump(2, ' ', false, nlohmann::json::error_handler_t::replace)
              << "\n";
    return 0;
}

int Write(const std::string& jsonFile, const std::string& file) {
    std::vector<std::uint8_t> bytes;
    if (jsonFile == "-") {
        // Read a bounded amount, so that an endless input ends in an error, not in running out.
        char buffer[65536];
        while (std::cin.read(buffer, sizeof buffer) || std::cin.gcount() > 0) {
            bytes.insert(bytes.end(), buffer, buffer + std::cin.gcount());
            if (bytes.size() > kMaxJsonBytes) {
                return Fail(kUnreadableInput, "standard input: larger than " +
                                                  std::to_string(kMaxJsonBytes) + " bytes");
            }
        }
    } else {
        // A regular file only: a pipe or /dev/zero is refused at once.
        std::string error;
        switch (engine::ReadWholeFile(jsonFile, kMaxJsonBytes, bytes, error)) {
            case engine::FileReadStatus::Missing:
                return Fail(kUnreadableInput, "'" + jsonFile + "': cannot open: no such file");
            case engine::FileReadStatus::Failed:
                return Fail(kUnreadableInput, "'" + jsonFile + "': " + error);
            case engine::FileReadStatus::Read:
                break;
        }
    }
    // Parsed where it was read, without a copy.
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    game::PlayerData data;
    try {
        data = carfactory_save::JsonToPlayerData(carfactory_save::ParseRecordJson(text));
    } catch (const nlohmann::json::exception& error) {
        return Fail(kUnreadableInput, "'" + jsonFile + "': " + error.what());
    } catch (const carfactory_save::JsonRecordError& error) {
        return Fail(kUnreadableInput, "'" + jsonFile + "': " + error.what());
    }
    const game::SaveWriteResult written = game::WriteSaveFile(file, data);
    if (!written) return Fail(kWriteFailed, written.error);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Shows a save file as JSON and writes one from JSON."};
    app.require_subcommand(1);
    std::string dumpFile;
    CLI::App* dump = app.add_subcommand("dump", "print the record of a save file as JSON");
    dump->add_option("FILE", dumpFile, "the save file")->required();
    std::string jsonFile;
    std::string writeFile;
    CLI::App* write =
        app.add_subcommand("write", "write a save file from JSON, replacing it atomically");
    write->add_option("JSON", jsonFile, "the JSON file, or - for standard input")->required();
    write->add_option("FILE", writeFile, "the save file to write")->required();
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        const int code = app.exit(error);
        return code == 0 ? 0 : kUnreadableInput;
    }
    if (dump->parsed()) return Dump(dumpFile);
    return Write(jsonFile, writeFile);
}
