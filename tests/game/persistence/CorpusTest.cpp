// Runs every file of the fuzz corpus through the reader and the save decoder, so the corpus
// doubles as a test: no file may crash, hang or fail in any way but a clean read error. Files
// named valid-* must decode as a save, files named graph-* must read as a graph.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/nrbf/Reader.h"
#include "engine/nrbf/Writer.h"
#include "game/persistence/SaveFormat.h"

namespace game {
namespace {

TEST(FuzzCorpus, EveryFileReadsOrFailsCleanly) {
    const std::filesystem::path folder = NRBF_CORPUS_DIR;
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    for (const std::filesystem::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        std::ifstream in(file, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                              std::istreambuf_iterator<char>()};
        const bool valid = file.filename().string().starts_with("valid-");
        const bool graph = valid || file.filename().string().starts_with("graph-");
        try {
            engine::nrbf::Read(engine::nrbf::Write(engine::nrbf::Read(bytes)));
        } catch (const engine::nrbf::ReadError& error) {
            EXPECT_FALSE(graph) << error.what();
        }
        try {
            const PlayerData data = DecodePlayerData(bytes);
            EXPECT_EQ(DecodePlayerData(EncodePlayerData(data)), data);
        } catch (const SaveFormatError& error) {
            EXPECT_FALSE(valid) << error.what();
        }
    }
}

}  // namespace
}  // namespace game
