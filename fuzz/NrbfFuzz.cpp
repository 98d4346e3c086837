// Fuzz target for the binary-format reader and the save decoder. Besides crashes and sanitizer
// reports it checks three properties, by aborting when they fail:
// - whatever the reader accepts, the writer can write and the reader can read again;
// - whatever the decoder accepts encodes to a file that decodes to an equal record;
// - whatever the decoder's direct path accepts, its graph path reads to the same record.
// Read and decode errors are the expected outcome for most inputs.

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "engine/nrbf/Reader.h"
#include "engine/nrbf/Writer.h"
#include "game/persistence/CanonicalCodec.h"
#include "game/persistence/SaveFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    try {
        const engine::nrbf::Graph graph = engine::nrbf::Read(bytes);
        engine::nrbf::Read(engine::nrbf::Write(graph));
    } catch (const engine::nrbf::ReadError&) {
    }
    static std::unique_ptr<game::save_format::Schema> other;
    static const game::save_format::Schema& schema =
        game::save_format::SchemaFor(game::GameLibraryName(), other);
    game::PlayerData direct;
    if (game::save_format::ReadCanonical(bytes, schema, direct)) {
        // Throws (and so fails the run) if the graph path refuses what the direct path took.
        if (!(game::GraphToPlayerData(engine::nrbf::Read(bytes)) == direct)) std::abort();
    }
    try {
        const game::PlayerData record = game::DecodePlayerData(bytes);
        if (!(game::DecodePlayerData(game::EncodePlayerData(record)) == record)) std::abort();
    } catch (const game::SaveFormatError&) {
    }
    return 0;
}
