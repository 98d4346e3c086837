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

#include "app/carfactory-save/SaveJson.h"
#include "game/persistence/SaveFile.h"

namespace {

constexpr int kUnreadableInput = 2;
constexpr int kWriteFailed = 1;

int Fail(int code, const std::string& message) {
    std::cerr << "carfactory-save: " << message << "\n";
    return code;
}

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
    std::string text;
    if (jsonFile == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else {
        std::ifstream in(jsonFile, std::ios::binary);
        if (!in) return Fail(kUnreadableInput, "'" + jsonFile + "': cannot open");
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    game::PlayerData data;
    try {
        data = carfactory_save::JsonToPlayerData(nlohmann::json::parse(text));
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
