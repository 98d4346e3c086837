#pragma once

// Test helper: builds NrbfReference.cs with the C# compiler, as an assembly whose full name is
// the game library name, and runs it under the C# runtime. Builds are kept in a cache folder
// keyed by the source and the name, so each test process reuses them.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "tests/tools/RunProcess.h"

namespace test {

class ReferenceProgram {
public:
    /// Builds (or finds the build of) the program for `libraryName`. None, with the reason in
    /// `whyNot`, when the C# compiler or runtime is missing or the build fails.
    static std::optional<ReferenceProgram> Build(const std::string& source,
                                                 const std::string& cacheRoot,
                                                 const std::string& libraryName,
                                                 std::string& whyNot) {
        const std::optional<std::filesystem::path> mcs = FindProgram("mcs");
        const std::optional<std::filesystem::path> mono = FindProgram("mono");
        if (!mcs || !mono) {
            whyNot =
                "the C# compiler (mcs) or runtime (mono) is not installed; install mono-mcs and "
                "mono-runtime";
            return std::nullopt;
        }
        // "Name, Version=a.b.c.d, Culture=neutral, PublicKeyToken=null" is what a plain compiled
        // assembly is called; the name is its file name, the version an attribute.
        static const std::regex pattern(
            R"(^([A-Za-z0-9_.\-]+), Version=(\d+\.\d+\.\d+\.\d+), Culture=neutral, PublicKeyToken=null$)");
        std::smatch match;
        if (!std::regex_match(libraryName, match, pattern)) {
            whyNot = "the game library name '" + libraryName +
                     "' is not one a C# assembly built here can carry";
            return std::nullopt;
        }
        const std::string assembly = match[1];
        const std::string version = match[2];
        std::ifstream in(source, std::ios::binary);
        if (!in) {
            whyNot = "cannot read " + source;
            return std::nullopt;
        }
        std::ostringstream text;
        text << in.rdbuf();
        const std::size_t key = std::hash<std::string>{}(text.str() + '\n' + libraryName);
        const std::filesystem::path folder = std::filesystem::path(cacheRoot) / std::to_string(key);
        ReferenceProgram program(*mono, folder / (assembly + ".exe"));
        if (std::filesystem::exists(program.exe_)) return program;

        // Built in a private folder and renamed into place, so test processes running at the
        // same time never see half a build.
        std::filesystem::create_directories(cacheRoot);
        const std::filesystem::path building =
            std::filesystem::path(cacheRoot) / ("building-" + std::to_string(::getpid()));
        std::filesystem::remove_all(building);
        std::filesystem::create_directories(building);
        {
            std::ofstream info(building / "AssemblyVersion.cs");
            info << "[assembly: System.Reflection.AssemblyVersion(\"" << version << "\")]\n";
        }
        ProcessResult built = RunProcess({mcs->string(), "-nologo", "-optimize+",
                                          "-out:" + (building / (assembly + ".exe")).string(),
                                          source, (building / "AssemblyVersion.cs").string()});
        if (built.exitCode != 0) {
            whyNot = "mcs failed: " + built.out + built.err;
            std::filesystem::remove_all(building);
            return std::nullopt;
        }
        std::error_code error;
        std::filesystem::rename(building, folder, error);
        if (error) std::filesystem::remove_all(building);  // another process got there first
        if (!std::filesystem::exists(program.exe_)) {
            whyNot = "the build of the reference program vanished from " + folder.string();
            return std::nullopt;
        }
        return program;
    }

    /// Runs the program with these arguments.
    ProcessResult Run(const std::vector<std::string>& args) const {
        std::vector<std::string> argv = {mono_.string(), exe_.string()};
        argv.insert(argv.end(), args.begin(), args.end());
        return RunProcess(argv);
    }

private:
    ReferenceProgram(std::filesystem::path mono, std::filesystem::path exe)
        : mono_(std::move(mono)), exe_(std::move(exe)) {}

    std::filesystem::path mono_;
    std::filesystem::path exe_;
};

}  // namespace test
