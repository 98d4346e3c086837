// Save-format benchmarks.
//
// RoundTrip/*: encode a record to bytes and decode them to a new record, in memory; the same
// records as NrbfBench.cs, so `compare` can set the two side by side.
// Save, Load: the whole WriteSaveFile and ReadSaveFile on a temporary folder; Bare*: the file
// steps alone on the same bytes (write, fsync, rename; open, read), to show what the format
// adds to the disk time.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>

#include "game/persistence/SaveFile.h"
#include "game/persistence/SaveFormat.h"

namespace {

game::PlayerData NewRecord() {
    return game::PlayerData{};
}

// 100 vehicles added one by one to a new list: capacity 128, change counter 100.
game::PlayerData HundredVehicles() {
    // Built in memory, with no file involved. Each vehicle's numbers follow from its index, so two
    // calls give equal records.
    game::PlayerData data;
    for (int i = 0; i < 100; ++i) {
        // For i = 3 this is "Car 3", true, 3 * 250 - 1000 = -250 and the list 3, 4, -3, INT32_MIN
        // + 3. The first four amounts are negative, and INT32_MIN + i cannot overflow because i is
        // never below 0.
        data.vehicles.items.push_back(
            game::VehicleData{"Car " + std::to_string(i), i % 3 == 0, i * 250 - 1000,
                              std::vector<std::int32_t>{i, i + 1, -i, INT32_MIN + i}});
    }
    // push_back only fills items, so the capacity and the change counter are set by hand to what a
    // hundred single adds would leave.
    data.vehicles.capacity = 128;
    data.vehicles.version = 100;
    data.unlockedLevels = 6;
    return data;
}

// Only 0 is told apart: any other argument gives the hundred vehicles, so Arg(50) would still
// measure 100.
game::PlayerData Record(std::int64_t which) {
    return which == 0 ? NewRecord() : HundredVehicles();
}

// The record is built before the loop, so the time covers encoding, decoding and the memory both
// take.
void RoundTrip(benchmark::State& state) {
    const game::PlayerData record = Record(state.range(0));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::vector<std::uint8_t> encoded = game::EncodePlayerData(record);
        game::PlayerData decoded = game::DecodePlayerData(encoded);
        benchmark::DoNotOptimize(decoded);
        bytes = encoded.size();
    }
    state.counters["file_bytes"] = static_cast<double>(bytes);
    state.SetLabel(state.range(0) == 0 ? "new record" : "100 vehicles");
}
BENCHMARK(RoundTrip)->ArgName("vehicles")->Arg(0)->Arg(100);

// Owns one fresh temporary directory and deletes it with its contents when the benchmark function
// returns. Keep a single owner per directory, since a copy would delete it too.
class Folder {
public:
    Folder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "carfactory-bench-XXXXXX").string();
        // mkdtemp writes the chosen name over the six X characters in place, so it needs a
        // writable buffer and path_ is taken only afterwards.
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~Folder() { std::filesystem::remove_all(path_); }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

void Save(benchmark::State& state) {
    const game::PlayerData record = Record(state.range(0));
    Folder folder;
    const std::filesystem::path file = folder.Path() / "io.carfactory.game.txt";
    for (auto _ : state) {
        if (!game::WriteSaveFile(file, record)) state.SkipWithError("save failed");
    }
}
// Wall time, because waiting for the disk uses hardly any CPU time.
BENCHMARK(Save)->ArgName("vehicles")->Arg(0)->Arg(100)->UseRealTime();

void BareWriteFsyncRename(benchmark::State& state) {
    // Encoded once outside the loop, which leaves only the file steps in the measurement.
    const std::vector<std::uint8_t> bytes = game::EncodePlayerData(Record(state.range(0)));
    Folder folder;
    const std::string file = (folder.Path() / "io.carfactory.game.txt").string();
    const std::string temporary = file + ".tmp";
    for (auto _ : state) {
        // The rename below takes the temporary name away, so each pass creates the file anew.
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        // The steps run left to right and stop at the first failure; a short write counts as one.
        // fsync comes before rename so that the final name never points to data not yet flushed.
        if (fd < 0 ||
            ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
            ::fsync(fd) != 0 || ::close(fd) != 0 ||
            ::rename(temporary.c_str(), file.c_str()) != 0) {
            state.SkipWithError("bare write failed");
        }
    }
}
BENCHMARK(BareWriteFsyncRename)->ArgName("vehicles")->Arg(0)->Arg(100)->UseRealTime();

void Load(benchmark::State& state) {
    Folder folder;
    const std::filesystem::path file = folder.Path() / "io.carfactory.game.txt";
    // One untimed save provides the file that every pass reads again.
    if (!game::WriteSaveFile(file, Record(state.range(0)))) state.SkipWithError("save failed");
    for (auto _ : state) {
        game::SaveReadResult loaded = game::ReadSaveFile(file);
        if (loaded.status != game::SaveReadStatus::Loaded) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(loaded);
    }
}
BENCHMARK(Load)->ArgName("vehicles")->Arg(0)->Arg(100)->UseRealTime();

void BareRead(benchmark::State& state) {
    Folder folder;
    const std::filesystem::path file = folder.Path() / "io.carfactory.game.txt";
    if (!game::WriteSaveFile(file, Record(state.range(0)))) state.SkipWithError("save failed");
    // Allocated once and reused, so no pass pays for it; a read asks for at most 65536 bytes.
    std::vector<std::uint8_t> buffer(1 << 16);
    for (auto _ : state) {
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        ::close(fd);
        benchmark::DoNotOptimize(got);
    }
}
BENCHMARK(BareRead)->ArgName("vehicles")->Arg(0)->Arg(100)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
