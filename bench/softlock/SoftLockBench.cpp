// The soft-lock hunt's long run: many seeds a station of random touch and then the bot, in
// worker processes (the engine keeps one runtime per process). Prints progress, each seed the
// bot could not finish with where the station stood, and a summary per station.
//
//   bench_softlock [--seeds N] [--first S] [--station NAME]... [--jobs J] [--bot direct|touch]
//                  [--seed S [--trace] [--no-touch]]
//
// --seed S plays that one seed of each station named and prints how it went; --trace adds each
// press of the touch and where the station stands every 5 s of the bot's play.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "bot/SoftLockHunt.h"
#include "content/BuildOrder.h"
#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"

namespace {

// The station is borrowed, not owned, so whatever it points to must outlive the job. Runs with
// workers point at the shared station entries, while a single seed points at a local copy.
struct Job {
    const bot::HuntStation* station;
    std::uint64_t seed;
    bot::HuntBot bot = bot::HuntBot::Direct;
};

// The word returned becomes part of each result line's first field, and main builds the same text
// again to look up the tally. Both sides must go through this function.
const char* BotName(bot::HuntBot b) {
    return b == bot::HuntBot::Touch ? "touch" : "direct";
}

// Totals for one station and bot pair. seeds counts every line read, but the touch and bot frame
// figures grow on finished seeds alone, so a run that got stuck does not distort the means.
struct Tally {
    std::uint64_t seeds = 0;
    std::uint64_t finished = 0;
    std::uint64_t byTouch = 0;
    std::uint64_t touchFrames = 0;
    std::uint64_t botFrames = 0;
    int mostBotFrames = 0;
    std::vector<std::string> unfinished;
};

// Plays one seed on a fresh runtime in `dataDir`; errors are content errors logged meanwhile.
bot::HuntResult PlayOne(const std::string& dataDir, const Job& job, int* errors,
                        std::ostream* trace = nullptr) {
    engine::RuntimeOptions options;
    options.dataDir = dataDir;
    std::error_code ec;
    // Empties the directory first, so nothing saved by an earlier seed can change how this one
    // plays. The error_code overloads report a failure through ec instead of throwing.
    std::filesystem::remove_all(dataDir, ec);
    std::filesystem::create_directories(dataDir, ec);
    // A capture of its own for each seed, so a long run keeps no more than one seed's lines.
    engine::Log::StartCapture();
    bot::HuntResult r;
    {
        // The inner block destroys the runtime before the errors are counted, so errors logged
        // while it shuts down are included. It also leaves the process without a runtime before
        // the next seed starts.
        engine::Runtime rt(options);
        content::RegisterBuildOrder(rt);
        r = bot::HuntSeed(rt, *job.station, job.seed, trace, job.bot);
    }
    *errors = engine::Log::CountCaptured(engine::LogLevel::Error, "");
    return r;
}

// One line a seed, tab-separated: station and bot, seed, finished, by touch, touch frames, bot
// frames, content errors, hidden goal, state.
std::string Line(const Job& job, const bot::HuntResult& r, int errors) {
    std::ostringstream out;
    // The field order is a contract with main, which reads these by index 0 to 8. Flags print as 1
    // or 0 and are compared as text there. A bot failure is appended to the state, so the number
    // of tabs stays at eight.
    out << job.station->name << ' ' << BotName(job.bot) << '\t' << job.seed << '\t' << r.finished << '\t'
        << r.finishedByTouch << '\t' << r.touchFrames << '\t' << r.botFrames << '\t' << errors
        << '\t' << r.hiddenGoal << '\t' << r.state
        << (r.botFailure.empty() ? "" : "; the touch bot gave up: " + r.botFailure) << '\n';
    return out.str();
}

// Body of one worker process: it plays every step-th job from first and writes a line for each to
// the pipe. With 4 workers, worker 1 takes jobs 1, 5, 9 and so on, so no two workers share a job.
void Worker(const std::vector<Job>& jobs, std::size_t first, std::size_t step, int out) {
    // The process id in the name keeps workers from deleting each other's data, since PlayOne
    // wipes its directory before each seed.
    const std::string dataDir = (std::filesystem::temp_directory_path() /
                                 ("carfactory-softlock-" + std::to_string(::getpid())))
                                    .string();
    engine::Log::SetEchoToStderr(false);
    for (std::size_t i = first; i < jobs.size(); i += step) {
        int errors = 0;
        const bot::HuntResult r = PlayOne(dataDir, jobs[i], &errors);
        const std::string line = Line(jobs[i], r, errors);
        // Lines are shorter than a pipe's atomic write, so workers never interleave.
        std::size_t done = 0;
        // write may accept part of the line, so the loop carries on from what was taken. An error
        // ends this line, and the worker goes on to its next seed.
        while (done < line.size()) {
            const ssize_t n = ::write(out, line.data() + done, line.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
}

// Empty fields in the middle are kept, which the indexes in main rely on because the hidden goal
// is often empty. Nothing after a final tab adds no field.
std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t')) fields.push_back(field);
    return fields;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"soft-lock hunt: random touch, then the bot, many seeds a station"};
    std::uint64_t seeds = 10000;
    std::uint64_t first = 1;
    std::vector<std::string> names;
    int jobsCount = 4;
    std::optional<std::uint64_t> single;
    bool trace = false;
    bool noTouch = false;
    std::string botName = "both";
    app.add_option("--seeds", seeds, "seeds a station")->check(CLI::Range(1ull, 10000000ull));
    app.add_option("--first", first, "first seed")->check(CLI::Range(0ull, 1ull << 62));
    app.add_option("--station", names, "a station to play (default: all)");
    app.add_option("--jobs", jobsCount, "worker processes")->check(CLI::Range(1, 64));
    app.add_option("--seed", single, "play this one seed and say how it went");
    app.add_option("--bot", botName, "the bot that takes over: direct, touch or both (default)")
        ->check(CLI::IsMember({"direct", "touch", "both"}));
    app.add_flag("--no-touch", noTouch, "with --seed: the bot alone from the start (its baseline)");
    app.add_flag("--trace", trace, "with --seed: each press, and the station every 5 s of the bot");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // A request for help exits with 0 and a bad option with 2, which keeps 1 for seeds that
        // failed and for runs that broke down.
        return app.exit(e) == 0 ? 0 : 2;
    }

    std::vector<bot::HuntBot> bots;
    // "both" differs from either name, so it passes both tests and each seed is played twice,
    // direct first.
    if (botName != "touch") bots.push_back(bot::HuntBot::Direct);
    if (botName != "direct") bots.push_back(bot::HuntBot::Touch);
    std::vector<const bot::HuntStation*> stations;
    for (const std::string& n : names) {
        const bot::HuntStation* s = bot::FindHuntStation(n);
        if (s == nullptr) {
            std::cerr << "bench_softlock: no station named \"" << n << "\" (";
            for (const bot::HuntStation& h : bot::HuntStations()) std::cerr << ' ' << h.name;
            std::cerr << " )\n";
            return 2;
        }
        stations.push_back(s);
    }
    if (stations.empty()) {
        for (const bot::HuntStation& h : bot::HuntStations()) stations.push_back(&h);
    }

    // Plays in this process without forking, one station and bot after another, so the trace can
    // go straight to stdout.
    if (single) {
        engine::Log::SetEchoToStderr(false);
        bool all = true;
        for (const bot::HuntStation* station : stations) {
          for (bot::HuntBot b : bots) {
            // Works on a copy, so clearing the touch frames leaves the shared station entry as it
            // was for the next bot.
            bot::HuntStation plain = *station;
            if (noTouch) plain.randomFrames = plain.leadFrames = 0;
            const bot::HuntStation* s = &plain;
            int errors = 0;
            const bot::HuntResult r = PlayOne(
                (std::filesystem::temp_directory_path() / "carfactory-softlock-one").string(),
                {s, *single, b}, &errors, trace ? &std::cout : nullptr);
            std::cout << s->name << " seed " << *single << ", " << BotName(b) << " bot: "
                      << (r.finished ? (r.finishedByTouch ? "finished by touch" : "finished")
                                     : "NOT FINISHED")
                      << " after " << r.touchFrames << " frames of touch (" << r.presses
                      << " presses) and " << r.botFrames << " of the bot, " << errors
                      << " content errors\n  " << r.state << "\n";
            if (!r.botFailure.empty()) std::cout << "  the touch bot gave up: " << r.botFailure << "\n";
            if (!r.hiddenGoal.empty()) std::cout << "  stuck for a player: " << r.hiddenGoal << "\n";
            // Stricter than the finished flag: a content error or a hidden goal fails the seed
            // too, as in the tally of the long run.
            all &= r.finished && errors == 0 && r.hiddenGoal.empty();
          }
        }
        return all ? 0 : 1;
    }

    // The whole list is built before the forks, so each worker inherits a copy and needs just its
    // own index. One station with 10000 seeds and both bots makes 20000 jobs.
    std::vector<Job> jobs;
    for (const bot::HuntStation* s : stations) {
        for (std::uint64_t k = 0; k < seeds; ++k) {
            for (bot::HuntBot b : bots) jobs.push_back({s, first + k, b});
        }
    }
    // Interleaved, so that every worker gets its share of each station.
    int fds[2];
    if (::pipe(fds) != 0) {
        std::perror("bench_softlock: pipe");
        return 1;
    }
    std::vector<pid_t> workers;
    const auto workerCount = static_cast<std::size_t>(jobsCount);
    for (std::size_t w = 0; w < workerCount; ++w) {
        const pid_t pid = ::fork();
        if (pid < 0) {
            std::perror("bench_softlock: fork");
            return 1;
        }
        if (pid == 0) {
            ::close(fds[0]);
            Worker(jobs, w, workerCount, fds[1]);
            ::close(fds[1]);
            // Leaves without running exit handlers or flushing stdio buffers copied from the
            // parent, which could otherwise print the same text twice.
            std::_Exit(0);
        }
        workers.push_back(pid);
    }
    ::close(fds[1]);

    const auto start = std::chrono::steady_clock::now();
    auto lastReport = start;
    std::map<std::string, Tally> tallies;
    std::uint64_t done = 0;
    FILE* in = ::fdopen(fds[0], "r");
    char* buffer = nullptr;
    std::size_t capacity = 0;
    // Reading ends when every write end of the pipe is closed: the parent closed its own above,
    // and each worker's goes when it exits. With the parent's copy still open, this loop would
    // wait forever.
    while (::getline(&buffer, &capacity, in) > 0) {
        std::string line(buffer);
        if (!line.empty() && line.back() == '\n') line.pop_back();
        const std::vector<std::string> f = Split(line);
        // A short line is left out of done as well, so its seed shows up as never reported. The
        // check also guards the indexes up to 8 below.
        if (f.size() < 9) continue;
        Tally& t = tallies[f[0]];
        ++t.seeds;
        ++done;
        // A seed with f[2] "1" but f[6] "3" counts as unfinished here and is printed as finished
        // with 3 content errors.
        const bool finished = f[2] == "1" && f[6] == "0" && f[7].empty();
        if (finished) {
            ++t.finished;
            t.byTouch += f[3] == "1" ? 1 : 0;
            t.touchFrames += std::stoull(f[4]);
            t.botFrames += std::stoull(f[5]);
            t.mostBotFrames = std::max(t.mostBotFrames, std::stoi(f[5]));
        } else {
            const std::string what = f[0] + " seed " + f[1] + ": " +
                                     (!f[7].empty() ? "stuck for a player: " + f[7] + ", "
                                                    : std::string()) +
                                     (f[2] == "1" ? "finished with " + f[6] + " content errors"
                                                  : "not finished") +
                                     " (" + f[4] + " frames of touch, " + f[5] + " of the bot); " +
                                     f[8];
            std::cout << what << std::endl;
            t.unfinished.push_back(what);
        }
        const auto now = std::chrono::steady_clock::now();
        // Progress goes to stderr at most about every 2 s, plus once for the last job, and keeps
        // stdout for the results.
        if (now - lastReport > std::chrono::seconds(2) || done == jobs.size()) {
            lastReport = now;
            const double s = std::chrono::duration<double>(now - start).count();
            std::cerr << "\r" << done << " / " << jobs.size() << " seeds, " << s << " s"
                      << std::flush;
        }
    }
    std::free(buffer);
    // Closes the pipe's read end too, since fdopen took over the descriptor.
    std::fclose(in);
    std::cerr << "\n";
    // The workers are waited for after the pipe is drained, because one blocked on a full pipe
    // could not exit. Death by a signal counts as a failure, like a non-zero status.
    int failedWorkers = 0;
    for (pid_t pid : workers) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failedWorkers;
    }

    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cout << "\nstation, bot            seeds  finished  by touch  mean touch  mean bot  most bot\n";
    std::uint64_t unfinished = 0;
    for (const bot::HuntStation* s : stations) {
      for (bot::HuntBot b : bots) {
        const std::string key = std::string(s->name) + ' ' + BotName(b);
        // A pair that reported nothing gets an empty tally here, and so a row of zeros.
        const Tally& t = tallies[key];
        // Means are taken over finished seeds: 3 finished out of 4 with 300 bot frames between
        // them gives 100. The 1.0 avoids dividing by zero when none finished.
        const double n = t.finished > 0 ? static_cast<double>(t.finished) : 1.0;
        char row[160];
        std::snprintf(row, sizeof row, "%-22s %6llu  %8llu  %8llu  %10.0f  %8.0f  %8d\n",
                      key.c_str(),
                      static_cast<unsigned long long>(t.seeds),
                      static_cast<unsigned long long>(t.finished),
                      static_cast<unsigned long long>(t.byTouch),
                      static_cast<double>(t.touchFrames) / n, static_cast<double>(t.botFrames) / n,
                      t.mostBotFrames);
        std::cout << row;
        unfinished += t.seeds - t.finished;
      }
    }
    std::cout << done << " seeds in " << seconds << " s with " << workerCount << " workers; "
              << unfinished << " unfinished\n";
    // Lost seeds fail the run even if all those that reported had finished, since their outcome is
    // unknown.
    if (failedWorkers > 0 || done != jobs.size()) {
        std::cout << failedWorkers << " workers failed; " << jobs.size() - done
                  << " seeds never reported\n";
        return 1;
    }
    return unfinished == 0 ? 0 : 1;
}
